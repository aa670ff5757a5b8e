#include "browser/keys.hpp"

#include <array>
#include <cstddef>

#include "pc/control_codes.hpp"
#include "pc/cp437.hpp"
#include "pc/key_forms.hpp"
#include "pc/scan_codes.hpp"

namespace loncalc::browser {
using pc::alt_form;
using pc::ctrl_break_key;
using pc::ctrl_form;
using pc::kAlt;
using pc::kCtrl;
using pc::Key;
using pc::keypad_digit_scan;
using pc::keypad_typing_key;
using pc::kShift;
using pc::Named;
using pc::pc_key;
using pc::printable_scan;
using pc::unicode_to_cp437;
namespace control = pc::control;
namespace scan = pc::scan;

namespace {

std::uint8_t modifiers_of(const BrowserKeyEvent& e) {
  return static_cast<std::uint8_t>((e.shift ? kShift : 0) | (e.ctrl ? kCtrl : 0) |
                                   (e.alt ? kAlt : 0));
}

struct NamedCode {
  std::string_view code;
  Named key;
};
// clang-format off
constexpr std::array<NamedCode, 22> kNamedCodes = {{
    {"ArrowUp", Named::up}, {"ArrowDown", Named::down}, {"ArrowRight", Named::right},
    {"ArrowLeft", Named::left}, {"Home", Named::home}, {"End", Named::end},
    {"Insert", Named::insert}, {"Delete", Named::del}, {"PageUp", Named::page_up},
    {"PageDown", Named::page_down},
    {"F1", Named::f1}, {"F2", Named::f2}, {"F3", Named::f3}, {"F4", Named::f4},
    {"F5", Named::f5}, {"F6", Named::f6}, {"F7", Named::f7}, {"F8", Named::f8},
    {"F9", Named::f9}, {"F10", Named::f10}, {"F11", Named::f11}, {"F12", Named::f12},
}};
// clang-format on

std::optional<Key> named_key(const BrowserKeyEvent& e) {
  for (const NamedCode& n : kNamedCodes) {
    if (n.code == e.code) return pc_key(n.key, modifiers_of(e));
  }
  return std::nullopt;
}

// Enter, Backspace, Tab and Esc, whose Ctrl and Alt forms the PC keeps on
// their own keys.
std::optional<Key> editing_key(const BrowserKeyEvent& e) {
  struct Forms {
    std::uint8_t scan, plain, ctrl;
  };
  std::optional<Forms> f;
  if (e.code == "Enter") f = Forms{scan::enter, 0x0D, 0x0A};
  if (e.code == "Backspace") f = Forms{scan::backspace, 0x08, 0x7F};
  if (e.code == "Escape") f = Forms{scan::esc, 0x1B, 0x1B};
  if (e.code == "Tab") {
    if (e.shift || e.ctrl || e.alt) return pc_key(Named::back_tab, modifiers_of(e));
    return Key{scan::tab, 0x09};
  }
  if (!f) return std::nullopt;
  if (e.alt) return Key{f->scan, 0x00};
  return Key{f->scan, e.ctrl ? f->ctrl : f->plain};
}

// The numeric keypad: with NumLock on its keys type their characters, with
// it off the digit keys are the cursor keys of the keypad (character 00h).
std::optional<Key> keypad_key(const BrowserKeyEvent& e) {
  constexpr std::string_view prefix = "Numpad";
  if (!e.code.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = e.code.substr(prefix.size());
  const auto typed = static_cast<std::uint8_t>(e.character < 0x80 ? e.character : 0);
  if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') {
    if (typed >= '0' && typed <= '9') return keypad_typing_key(typed);
    if (rest[0] == '5') return std::nullopt;  // keypad 5 without NumLock types nothing
    return Key{keypad_digit_scan(rest[0] - '0'), 0x00};
  }
  // The decimal key types what the layout gives it with NumLock on (a comma
  // on a German keyboard), and is Del with it off.
  if (rest == "Decimal") return Key{scan::del, typed >= 0x20 ? typed : std::uint8_t{0x00}};
  constexpr std::pair<std::string_view, std::uint8_t> kTyping[] = {
      {"Enter", control::carriage_return},
      {"Divide", '/'},
      {"Multiply", '*'},
      {"Subtract", '-'},
      {"Add", '+'},
  };
  for (const auto& [name, c] : kTyping)
    if (rest == name) return keypad_typing_key(c);
  return std::nullopt;
}

// A key that types a character: the character in code page 437, on the
// US-layout key that types it, as the terminal's keyboard delivers it too.
std::optional<Key> typing_key(const BrowserKeyEvent& e) {
  if (e.character < 0x20 || e.character == 0x7F) return std::nullopt;
  if (e.ctrl && !e.alt) {
    if (e.character >= 0x80) return std::nullopt;
    return ctrl_form(static_cast<std::uint8_t>(e.character));
  }
  const auto code = unicode_to_cp437(e.character);
  if (!code) return std::nullopt;
  const Key key{*code < 0x80 ? printable_scan(*code) : std::uint8_t{0x00}, *code};
  if (e.alt) return alt_form(key);
  return key;
}

}  // namespace

std::optional<Key> pc_key_of_event(const BrowserKeyEvent& event) {
  if (event.code == "Pause" || event.code == "Cancel") {
    if (event.ctrl) return ctrl_break_key;
    return std::nullopt;
  }
  if (auto k = named_key(event)) return k;
  if (auto k = editing_key(event)) return k;
  if (auto k = keypad_key(event)) return k;
  return typing_key(event);
}

}  // namespace loncalc::browser
