#include "windows/keys.hpp"

#include <array>
#include <cstdint>

#include "pc/cp437.hpp"
#include "pc/key_forms.hpp"
#include "pc/scan_codes.hpp"

namespace loncalc::windows {
using pc::alt_form;
using pc::control_key;
using pc::ctrl_form;
using pc::function_named;
using pc::kAlt;
using pc::kCtrl;
using pc::Key;
using pc::keypad_digit_scan;
using pc::kShift;
using pc::Named;
using pc::pc_key;
using pc::printable_scan;
using pc::unicode_to_cp437;
namespace scan = pc::scan;

namespace {

// The console's virtual-key codes and control-key states that the mapping
// looks at (winuser.h, wincon.h).
namespace vk {
constexpr std::uint16_t cancel = 0x03;  // Ctrl-Break
constexpr std::uint16_t back = 0x08;
constexpr std::uint16_t tab = 0x09;
constexpr std::uint16_t clear = 0x0C;  // keypad 5 without NumLock
constexpr std::uint16_t enter = 0x0D;
constexpr std::uint16_t menu = 0x12;  // Alt
constexpr std::uint16_t escape = 0x1B;
constexpr std::uint16_t space = 0x20;
constexpr std::uint16_t numpad0 = 0x60;
constexpr std::uint16_t numpad9 = 0x69;
constexpr std::uint16_t multiply = 0x6A;
constexpr std::uint16_t add = 0x6B;
constexpr std::uint16_t subtract = 0x6D;
constexpr std::uint16_t decimal = 0x6E;
constexpr std::uint16_t divide = 0x6F;
constexpr std::uint16_t f1 = 0x70;
constexpr std::uint16_t f12 = 0x7B;
}  // namespace vk

namespace state {
constexpr std::uint32_t right_alt = 0x0001;
constexpr std::uint32_t left_alt = 0x0002;
constexpr std::uint32_t right_ctrl = 0x0004;
constexpr std::uint32_t left_ctrl = 0x0008;
constexpr std::uint32_t shift = 0x0010;
constexpr std::uint32_t enhanced = 0x0100;  // a key of the grey blocks
}  // namespace state

bool held(const ConsoleKeyEvent& e, std::uint32_t states) {
  return (e.control_state & states) != 0;
}
bool alt_held(const ConsoleKeyEvent& e) {
  return held(e, state::left_alt | state::right_alt);
}
bool ctrl_held(const ConsoleKeyEvent& e) {
  return held(e, state::left_ctrl | state::right_ctrl);
}
bool grey(const ConsoleKeyEvent& e) {
  return held(e, state::enhanced);
}

std::uint8_t modifiers_of(const ConsoleKeyEvent& e) {
  return static_cast<std::uint8_t>((held(e, state::shift) ? kShift : 0) |
                                   (ctrl_held(e) ? kCtrl : 0) | (alt_held(e) ? kAlt : 0));
}

// The cursor block's keys by their virtual-key codes (VK_PRIOR..VK_DOWN,
// VK_INSERT, VK_DELETE).
struct NamedVirtualKey {
  std::uint16_t code;
  Named key;
};
constexpr std::array<NamedVirtualKey, 10> kCursorKeys = {{
    {0x21, Named::page_up},
    {0x22, Named::page_down},
    {0x23, Named::end},
    {0x24, Named::home},
    {0x25, Named::left},
    {0x26, Named::up},
    {0x27, Named::right},
    {0x28, Named::down},
    {0x2D, Named::insert},
    {0x2E, Named::del},
}};

std::optional<Named> cursor_key(std::uint16_t code) {
  for (const NamedVirtualKey& k : kCursorKeys)
    if (k.code == code) return k.key;
  return std::nullopt;
}

// F1..F12, and the grey cursor keys (the enhanced keyboard's own block).
std::optional<Key> named_key(const ConsoleKeyEvent& e) {
  if (e.virtual_key >= vk::f1 && e.virtual_key <= vk::f12)
    return pc_key(function_named(e.virtual_key - vk::f1 + 1), modifiers_of(e));
  if (!grey(e)) return std::nullopt;
  if (const auto named = cursor_key(e.virtual_key)) return pc_key(*named, modifiers_of(e));
  return std::nullopt;
}

// Enter, Backspace, Tab and Esc, whose Ctrl and Alt forms the PC keeps on
// their own keys.
std::optional<Key> editing_key(const ConsoleKeyEvent& e) {
  struct Forms {
    std::uint8_t scan, plain, ctrl;
  };
  std::optional<Forms> f;
  if (e.virtual_key == vk::enter) {
    if (grey(e)) return Key{scan::keypad_extended, 0x0D};  // the keypad's Enter
    f = Forms{scan::enter, 0x0D, 0x0A};
  }
  if (e.virtual_key == vk::back) f = Forms{scan::backspace, 0x08, 0x7F};
  if (e.virtual_key == vk::escape) f = Forms{scan::esc, 0x1B, 0x1B};
  if (e.virtual_key == vk::tab) {
    if (held(e, state::shift) || ctrl_held(e) || alt_held(e))
      return pc_key(Named::back_tab, modifiers_of(e));
    return Key{scan::tab, 0x09};
  }
  if (!f) return std::nullopt;
  if (alt_held(e)) return Key{f->scan, 0x00};
  return Key{f->scan, ctrl_held(e) ? f->ctrl : f->plain};
}

// The numeric keypad. With NumLock on its digit keys type their digits;
// with NumLock off they are the keypad's cursor keys, which the console
// reports as the cursor block's virtual keys without the grey flag: the same
// scan codes as the grey block, with character 00h.
std::optional<Key> keypad_key(const ConsoleKeyEvent& e) {
  const auto typed = static_cast<std::uint8_t>(e.character < 0x80 ? e.character : 0);
  const bool digit_key = (e.virtual_key >= vk::numpad0 && e.virtual_key <= vk::numpad9) ||
                         (!grey(e) && cursor_key(e.virtual_key)) || e.virtual_key == vk::clear;
  // Alt with the keypad's digits composes a character, delivered at the end.
  if (digit_key && alt_held(e)) return std::nullopt;
  if (e.virtual_key >= vk::numpad0 && e.virtual_key <= vk::numpad9) {
    const std::uint8_t scan_code = keypad_digit_scan(e.virtual_key - vk::numpad0);
    return Key{scan_code, typed};
  }
  if (!grey(e)) {
    if (const auto named = cursor_key(e.virtual_key)) return Key{pc_key(*named, 0).scan, 0x00};
  }
  if (e.virtual_key == vk::clear) return std::nullopt;  // keypad 5 without NumLock types nothing
  switch (e.virtual_key) {
    case vk::decimal:
      return Key{scan::del, typed};
    case vk::divide:
      return Key{scan::keypad_extended, '/'};
    case vk::multiply:
      return Key{scan::keypad_star, '*'};
    case vk::subtract:
      return Key{scan::keypad_minus, '-'};
    case vk::add:
      return Key{scan::keypad_plus, '+'};
    default:
      return std::nullopt;
  }
}

// A key that types a character: the character in code page 437, on the
// US-layout key that types it, as the other hosts' keyboards deliver it.
// AltGr (Ctrl and Alt together) is how many layouts type a character: that
// character is typed as it is.
std::optional<Key> typing_key(const ConsoleKeyEvent& e) {
  const bool alt_gr = ctrl_held(e) && alt_held(e);
  if (ctrl_held(e) && !alt_gr) {
    if (e.character != 0 && e.character < 0x20)
      return control_key(static_cast<std::uint8_t>(e.character));
    if (e.character == 0x7F) return control_key(0x7F);
    if (e.character == 0 && (e.virtual_key == '2' || e.virtual_key == vk::space))
      return control_key(0x00);
    if (e.character > 0x20 && e.character < 0x7F)
      return ctrl_form(static_cast<std::uint8_t>(e.character));
    return std::nullopt;
  }
  if (e.character < 0x20 || e.character == 0x7F) return std::nullopt;
  const auto code = unicode_to_cp437(e.character);
  if (!code) return std::nullopt;
  const Key key{*code < 0x80 ? printable_scan(*code) : std::uint8_t{0x00}, *code};
  if (alt_held(e) && !alt_gr) return alt_form(key);
  return key;
}

// A character composed with Alt on the numeric keypad: the console hands it
// over with Alt's release.
std::optional<Key> composed_key(const ConsoleKeyEvent& e) {
  if (e.key_down || e.virtual_key != vk::menu || e.character == 0) return std::nullopt;
  const auto code = unicode_to_cp437(e.character);
  if (!code) return std::nullopt;
  return Key{0x00, *code};
}

}  // namespace

std::optional<Key> pc_key_of_console_event(const ConsoleKeyEvent& event) {
  if (!event.key_down) return composed_key(event);
  if (event.virtual_key == vk::cancel) return std::nullopt;
  if (auto k = named_key(event)) return k;
  if (auto k = editing_key(event)) return k;
  if (auto k = keypad_key(event)) return k;
  return typing_key(event);
}

}  // namespace loncalc::windows
