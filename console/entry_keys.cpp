#include "console/entry_keys.hpp"

namespace loncalc::console {
namespace {

using Kind = KeyMeaning::Kind;

constexpr KeyMeaning typed(std::uint8_t c) {
  return {Kind::typed, c};
}
constexpr KeyMeaning editing(std::uint8_t c) {
  return {Kind::editing, c};
}
constexpr KeyMeaning beep() {
  return {Kind::beep, 0};
}
constexpr KeyMeaning dropped() {
  return {Kind::dropped, 0};
}

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kDroppedCharacter = 0xFD;
constexpr std::uint8_t kNulStandIn = 0xFE;

// Control characters 01h to 1Fh: most are editing codes of the same value;
// Esc erases the line; the rest are typed and show as their glyphs.
KeyMeaning control_character(std::uint8_t c) {
  switch (c) {
    case 0x01:
    case 0x04:
    case 0x0F:
    case 0x10:
    case 0x11:
    case 0x13:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1A:
      return typed(c);
    case kEscape:
      return editing(edit::erase_line);
    default:
      return editing(c);
  }
}

bool is_alt_letter(std::uint8_t scan) {
  return (scan >= 0x10 && scan <= 0x19) ||  // Alt-Q to Alt-P
         (scan >= 0x1E && scan <= 0x26) ||  // Alt-A to Alt-L
         (scan >= 0x2C && scan <= 0x32);    // Alt-Z to Alt-M
}

bool is_beep_scan(std::uint8_t scan) {
  switch (scan) {
    case 0x03:  // Ctrl-2
    case 0x0F:  // Shift-Tab
    case 0x49:  // PgUp
    case 0x51:  // PgDn
    case 0x72:  // Ctrl-PrtSc
    case 0x84:  // Ctrl-PgUp
      return true;
    default:
      return (scan >= 0x54 && scan <= 0x71) ||  // Shift-, Ctrl-, Alt-F1 to F10
             (scan >= 0x78 && scan <= 0x83) ||  // Alt-1 to Alt-=
             (scan >= 0x87 && scan <= 0x8C) ||  // Shift-, Ctrl-, Alt-F11 and F12
             is_alt_letter(scan);
  }
}

KeyMeaning extended_key(std::uint8_t scan) {
  switch (scan) {
    case 0x73:
      return editing(edit::previous_word);  // Ctrl-Left
    case 0x75:
      return editing(edit::erase_to_end);  // Ctrl-End
    case 0x74:
      return editing(edit::next_word);  // Ctrl-Right
    case 0x47:
      return editing(edit::home);  // Home
    case 0x77:
      return editing(edit::ctrl_home);  // Ctrl-Home
    case 0x4F:
      return editing(edit::end);  // End
    case 0x52:
      return editing(edit::insert);  // Ins
    case 0x76:
      return editing(edit::ctrl_page_down);  // Ctrl-PgDn
    case 0x4D:
      return editing(edit::right);  // Right
    case 0x4B:
      return editing(edit::left);  // Left
    case 0x48:
      return editing(edit::up);  // Up
    case 0x50:
      return editing(edit::down);  // Down
    case 0x53:
      return editing(edit::delete_here);  // Del
    case 0x85:
      return {Kind::function_key, 11};
    case 0x86:
      return {Kind::function_key, 12};
    default:
      break;
  }
  if (scan >= 0x3B && scan <= 0x44)
    return {Kind::function_key, static_cast<std::uint8_t>(scan - 0x3B + 1)};
  if (is_beep_scan(scan)) return beep();
  return dropped();
}

// Character codes that stand for an extended key on the enhanced keyboard.
bool marks_extended_key(std::uint8_t c) {
  return c == 0x00 || c == 0xE0 || c == 0xF0;
}

}  // namespace

KeyMeaning classify_key(pc::Key key) {
  if (key == pc::ctrl_break_key) return editing(edit::break_key);
  if (marks_extended_key(key.character)) return extended_key(key.scan);
  if (key.character == kDroppedCharacter) return dropped();
  if (key.character < 0x20) return control_character(key.character);
  return typed(key.character);
}

KeyMeaning classify_input_byte(std::uint8_t byte) {
  if (byte == 0x00) return typed(kNulStandIn);
  if (byte == kNulStandIn) return {Kind::refused, 0};
  if (byte < 0x20) return control_character(byte);
  return typed(byte);
}

bool switches_insert_off(std::uint8_t editing_code) {
  switch (editing_code) {
    case edit::accept:
    case edit::home:
    case edit::end:
    case edit::left:
    case edit::right:
    case edit::previous_word:
    case edit::next_word:
    case edit::erase_to_end:
    case edit::erase_line:
    case edit::nothing:
      return true;
    default:
      return false;
  }
}

}  // namespace loncalc::console
