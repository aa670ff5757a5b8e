/*
 * Turns a keyboard key or a byte of redirected input into the KeyMeaning that LineEditor::handle
 * acts on. Keys are judged by character first, and by scan code only when the character marks an
 * extended key; bytes have no scan code. Both paths share control_character, so a control code
 * means the same from either source. Nothing is remembered between calls: insert mode and the
 * pending run belong to the editor.
 */
#include "console/entry_keys.hpp"

#include "pc/control_codes.hpp"
#include "pc/scan_codes.hpp"

namespace loncalc::console {
namespace {

namespace scan = pc::scan;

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

constexpr std::uint8_t kDroppedCharacter = 0xFD;
// A redirected 00h enters the line as FEh, so a redirected FEh is refused to keep the two apart.
constexpr std::uint8_t kNulStandIn = 0xFE;

// Control characters 01h to 1Fh: most are editing codes of the same value;
// Esc erases the line; the rest are typed and show as their glyphs.
KeyMeaning control_character(std::uint8_t c) {
  // Callers have already taken out 00h. 1Ah has to be listed as typed: the default would return it
  // as edit::ctrl_page_down, which has the same value.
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
    case pc::control::escape:
      return editing(edit::erase_line);
    default:
      return editing(c);
  }
}

bool is_alt_letter(std::uint8_t code) {
  // Scan codes follow the keyboard's rows, not the alphabet, hence one range per row.
  return (code >= scan::alt_q && code <= scan::alt_p) ||
         (code >= scan::alt_a && code <= scan::alt_l) ||
         (code >= scan::alt_z && code <= scan::alt_m);
}

bool is_beep_scan(std::uint8_t code) {
  switch (code) {
    case scan::key_2:  // Ctrl-2
    case scan::tab:    // Shift-Tab
    case scan::page_up:
    case scan::page_down:
    case scan::ctrl_print_screen:
    case scan::ctrl_page_up:
      return true;
    default:
      return (code >= scan::shift_f1 && code <= scan::alt_f10) ||  // Shift-, Ctrl-, Alt-F1 to F10
             (code >= scan::alt_1 && code <= scan::alt_equals) ||
             (code >= scan::shift_f11 &&
              code <= scan::alt_f12) ||  // Shift-, Ctrl-, Alt-F11 and F12
             is_alt_letter(code);
  }
}

KeyMeaning extended_key(std::uint8_t code) {
  switch (code) {
    case scan::ctrl_left:
      return editing(edit::previous_word);
    case scan::ctrl_end:
      return editing(edit::erase_to_end);
    case scan::ctrl_right:
      return editing(edit::next_word);
    case scan::home:
      return editing(edit::home);
    case scan::ctrl_home:
      return editing(edit::ctrl_home);
    case scan::end:
      return editing(edit::end);
    case scan::insert:
      return editing(edit::insert);
    case scan::ctrl_page_down:
      return editing(edit::ctrl_page_down);
    case scan::right:
      return editing(edit::right);
    case scan::left:
      return editing(edit::left);
    case scan::up:
      return editing(edit::up);
    case scan::down:
      return editing(edit::down);
    case scan::del:
      return editing(edit::delete_here);
    case scan::f11:
      return {Kind::function_key, 11};
    case scan::f12:
      return {Kind::function_key, 12};
    default:
      break;
  }
  // F1 to F10 have consecutive codes, so scan::f1 + 2 gives 3; F11 and F12 lie elsewhere and are
  // matched above.
  if (code >= scan::f1 && code <= scan::f10)
    return {Kind::function_key, static_cast<std::uint8_t>(code - scan::f1 + 1)};
  if (is_beep_scan(code)) return beep();
  return dropped();
}

// Character codes that stand for an extended key on the enhanced keyboard.
bool marks_extended_key(std::uint8_t c) {
  return c == 0x00 || c == pc::scan::grey_character || c == pc::scan::extended_f0_character;
}

}  // namespace

KeyMeaning classify_key(pc::Key key) {
  // Must come first, or the tests on the character alone would decide the break key.
  if (key == pc::ctrl_break_key) return editing(edit::break_key);
  if (marks_extended_key(key.character)) return extended_key(key.scan);
  if (key.character == kDroppedCharacter) return dropped();
  if (key.character < 0x20) return control_character(key.character);
  // 7Fh also ends here as a typed character; edit::delete_here comes only from scan::del.
  return typed(key.character);
}

KeyMeaning classify_input_byte(std::uint8_t byte) {
  // Tested before the control range, whose default would make 00h an editing code that beeps.
  if (byte == 0x00) return typed(kNulStandIn);
  if (byte == kNulStandIn) return {Kind::refused, 0};
  if (byte < 0x20) return control_character(byte);
  return typed(byte);
}

// LineEditor::handle asks this after placing the pending run, which therefore still goes in under
// the old mode, and before act. edit::insert must stay out: act toggles the mode, so clearing it
// first would always switch it on.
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
