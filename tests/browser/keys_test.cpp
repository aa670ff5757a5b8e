#include "browser/keys.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/keyboard_decoder.hpp"

namespace {

using loncalc::browser::BrowserKeyEvent;
using loncalc::browser::pc_key_of_event;
using loncalc::pc::Key;

// "scan/character" in hexadecimal, or "none".
std::string text_of(std::optional<Key> k) {
  // A missing key cannot be confused with the key 00h/00h, which prints as "00/00"; Pause alone
  // and Ctrl-Pause differ in just this.
  if (!k) return "none";
  // Two bytes in hexadecimal, the slash and the closing null take six places: Key{0x1E, 'a'}
  // becomes "1E/61".
  char item[8];
  std::snprintf(item, sizeof item, "%02X/%02X", k->scan, k->character);
  return item;
}

// The constants below fill the flags by position, so the order shift, ctrl, alt must stay as it
// is.
struct Mods {
  bool shift = false, ctrl = false, alt = false;
};
constexpr Mods kPlain{};
constexpr Mods kShift{true, false, false};
constexpr Mods kCtrl{false, true, false};
constexpr Mods kAlt{false, false, true};
constexpr Mods kCtrlShift{true, true, false};

// Character 0 stands for an event that carries no text, as for the arrows or Enter.
BrowserKeyEvent event(std::string_view code, char32_t character, Mods m) {
  return BrowserKeyEvent{code, character, m.shift, m.ctrl, m.alt};
}

// One event and the key it must give; std::nullopt in `key` means that the event must give no key
// at all.
struct Row {
  std::string_view code;
  char32_t character;
  Mods mods;
  std::optional<Key> key;
  const char* what;
};

// Rows that share a code show which part of the event decides. Numpad7 with '7' gives 47h/37h, but
// with character 0 it gives 47h/00h. KeyE with a small 'e' and the Shift flag keeps 65h, since the
// character is taken as typed. Digit5 with a pound sign gets scan 00h, since the character belongs
// to no US key.
const std::vector<Row> kRows = {
    // Typing keys: the character and the US-layout key that types it.
    {"KeyA", U'a', kPlain, Key{0x1E, 'a'}, "a"},
    {"KeyA", U'A', kShift, Key{0x1E, 'A'}, "Shift-A"},
    {"Digit1", U'1', kPlain, Key{0x02, '1'}, "1"},
    {"Digit1", U'!', kShift, Key{0x02, '!'}, "Shift-1"},
    {"Period", U'.', kPlain, Key{0x34, '.'}, "full stop"},
    {"Minus", U'-', kPlain, Key{0x0C, '-'}, "minus"},
    {"Space", U' ', kPlain, Key{0x39, ' '}, "space"},
    {"KeyE", U'e', kShift, Key{0x12, 'e'}, "the typed character decides, not Shift"},
    // Text of another layout: its code page 437 character, on no US key.
    {"Semicolon", U'\u00E9', kPlain, Key{0x00, 0x82}, "e acute"},
    {"Digit5", U'\u00A3', kShift, Key{0x00, 0x9C}, "pound sign"},
    {"KeyQ", U'\u20AC', kPlain, std::nullopt, "euro sign: not in code page 437"},
    // Text that no key event carries (a dead key's composition, an input
    // method, a paste): the character alone.
    {"", U'\u00E9', kPlain, Key{0x00, 0x82}, "e acute composed"},
    {"", U'7', kPlain, Key{0x08, '7'}, "a digit typed as text"},
    {"", U'\u01F9', kPlain, std::nullopt, "n grave composed: not in code page 437"},
    {"KeyQ", U'\u263A', kPlain, std::nullopt, "a glyph of a control code never acts as one"},
    // Ctrl with a typing key: the control character, or nothing.
    {"KeyC", U'c', kCtrl, Key{0x2E, 0x03}, "Ctrl-C, the PC's own key"},
    {"KeyT", U't', kCtrl, Key{0x14, 0x14}, "Ctrl-T"},
    {"KeyT", U'T', kCtrlShift, Key{0x14, 0x14}, "Ctrl-Shift-T"},
    {"Digit2", U'2', kCtrl, Key{0x03, 0x00}, "Ctrl-2"},
    {"Digit2", U'@', kCtrlShift, Key{0x03, 0x00}, "Ctrl-@, the shifted 2"},
    {"Digit6", U'6', kCtrl, Key{0x07, 0x1E}, "Ctrl-6"},
    {"Digit6", U'^', kCtrlShift, Key{0x07, 0x1E}, "Ctrl-^, the shifted 6"},
    {"Minus", U'_', kCtrlShift, Key{0x0C, 0x1F}, "Ctrl-_, the shifted minus"},
    {"BracketRight", U']', kCtrl, Key{0x1B, 0x1D}, "Ctrl-]"},
    {"Minus", U'-', kCtrl, Key{0x0C, 0x1F}, "Ctrl-minus"},
    {"Backslash", U'\\', kCtrl, Key{0x2B, 0x1C}, "Ctrl-backslash"},
    {"Digit1", U'1', kCtrl, std::nullopt, "Ctrl-1 types nothing"},
    {"Period", U'.', kCtrl, std::nullopt, "Ctrl-full stop types nothing"},
    // Alt: the key with character 00h.
    {"KeyX", U'x', kAlt, Key{0x2D, 0x00}, "Alt-X"},
    {"Digit1", U'1', kAlt, Key{0x78, 0x00}, "Alt-1"},
    {"Equal", U'=', kAlt, Key{0x83, 0x00}, "Alt-="},
    {"Space", U' ', kAlt, Key{0x39, 0x20}, "Alt-Space keeps its blank"},
    // Enter, Backspace, Esc, Tab.
    {"Enter", 0, kPlain, Key{0x1C, 0x0D}, "Enter"},
    {"Enter", 0, kCtrl, Key{0x1C, 0x0A}, "Ctrl-Enter"},
    {"Enter", 0, kAlt, Key{0x1C, 0x00}, "Alt-Enter"},
    {"Backspace", 0, kPlain, Key{0x0E, 0x08}, "Backspace"},
    {"Backspace", 0, kCtrl, Key{0x0E, 0x7F}, "Ctrl-Backspace"},
    {"Escape", 0, kPlain, Key{0x01, 0x1B}, "Esc, at once"},
    {"Tab", 0, kPlain, Key{0x0F, 0x09}, "Tab"},
    {"Tab", 0, kShift, Key{0x0F, 0x00}, "Shift-Tab"},
    {"Tab", 0, kCtrl, Key{0x94, 0x00}, "Ctrl-Tab"},
    // The grey block and the arrows: character E0h; Alt forms 00h.
    {"Insert", 0, kPlain, Key{0x52, 0xE0}, "Ins"},
    {"Delete", 0, kPlain, Key{0x53, 0xE0}, "Del"},
    {"Home", 0, kPlain, Key{0x47, 0xE0}, "Home"},
    {"End", 0, kPlain, Key{0x4F, 0xE0}, "End"},
    {"End", 0, kCtrl, Key{0x75, 0xE0}, "Ctrl-End"},
    {"ArrowLeft", 0, kPlain, Key{0x4B, 0xE0}, "Left"},
    {"ArrowLeft", 0, kCtrl, Key{0x73, 0xE0}, "Ctrl-Left"},
    {"ArrowRight", 0, kCtrl, Key{0x74, 0xE0}, "Ctrl-Right"},
    {"ArrowUp", 0, kShift, Key{0x48, 0xE0}, "Shift-Up"},
    {"ArrowDown", 0, kAlt, Key{0xA0, 0x00}, "Alt-Down"},
    {"PageDown", 0, kCtrl, Key{0x76, 0xE0}, "Ctrl-PgDn"},
    // The function keys.
    {"F1", 0, kPlain, Key{0x3B, 0x00}, "F1"},
    {"F10", 0, kShift, Key{0x5D, 0x00}, "Shift-F10"},
    {"F11", 0, kPlain, Key{0x85, 0x00}, "F11"},
    {"F12", 0, kAlt, Key{0x8C, 0x00}, "Alt-F12"},
    // The keypad, with NumLock on and off.
    {"Numpad7", U'7', kPlain, Key{0x47, '7'}, "keypad 7 with NumLock"},
    {"Numpad7", 0, kPlain, Key{0x47, 0x00}, "keypad Home"},
    {"Numpad0", U'0', kPlain, Key{0x52, '0'}, "keypad 0"},
    {"Numpad1", U'1', kPlain, Key{0x4F, '1'}, "keypad 1"},
    {"Numpad2", U'2', kPlain, Key{0x50, '2'}, "keypad 2"},
    {"Numpad3", U'3', kPlain, Key{0x51, '3'}, "keypad 3"},
    {"Numpad4", U'4', kPlain, Key{0x4B, '4'}, "keypad 4"},
    {"Numpad5", U'5', kPlain, Key{0x4C, '5'}, "keypad 5"},
    {"Numpad6", U'6', kPlain, Key{0x4D, '6'}, "keypad 6"},
    {"Numpad8", U'8', kPlain, Key{0x48, '8'}, "keypad 8"},
    {"Numpad9", U'9', kPlain, Key{0x49, '9'}, "keypad 9"},
    {"Numpad0", 0, kPlain, Key{0x52, 0x00}, "keypad Ins"},
    {"Numpad1", 0, kPlain, Key{0x4F, 0x00}, "keypad End"},
    {"Numpad2", 0, kPlain, Key{0x50, 0x00}, "keypad Down"},
    {"Numpad3", 0, kPlain, Key{0x51, 0x00}, "keypad PgDn"},
    {"Numpad4", 0, kPlain, Key{0x4B, 0x00}, "keypad Left"},
    {"Numpad6", 0, kPlain, Key{0x4D, 0x00}, "keypad Right"},
    {"Numpad8", 0, kPlain, Key{0x48, 0x00}, "keypad Up"},
    {"Numpad9", 0, kPlain, Key{0x49, 0x00}, "keypad PgUp"},
    {"Numpad5", 0, kPlain, std::nullopt, "keypad 5 without NumLock"},
    {"NumpadDecimal", U'.', kPlain, Key{0x53, '.'}, "keypad full stop"},
    {"NumpadDecimal", 0, kPlain, Key{0x53, 0x00}, "keypad Del"},
    {"NumpadDecimal", U',', kPlain, Key{0x53, ','}, "keypad decimal comma of a German layout"},
    {"NumpadEnter", 0, kPlain, Key{0xE0, 0x0D}, "keypad Enter"},
    {"NumpadDivide", U'/', kPlain, Key{0xE0, '/'}, "keypad /"},
    {"NumpadSubtract", U'-', kPlain, Key{0x4A, '-'}, "keypad -"},
    // The break key, and keys the PC does not deliver.
    {"Pause", 0, kCtrl, Key{0x00, 0x00}, "Ctrl-Pause is Ctrl-Break"},
    {"Pause", 0, kPlain, std::nullopt, "Pause alone"},
    {"ShiftLeft", 0, kShift, std::nullopt, "a modifier alone"},
    {"CapsLock", 0, kPlain, std::nullopt, "Caps Lock"},
};

TEST(BrowserKeys, EachEventIsThePcKeyItStandsFor) {
  // EXPECT_EQ does not end the test, so one run reports every row that differs, each by its `what`
  // text.
  for (const Row& row : kRows) {
    const auto got = pc_key_of_event(event(row.code, row.character, row.mods));
    EXPECT_EQ(text_of(got), text_of(row.key)) << row.what;
  }
}

// The two keyboards deliver the same PC key for the same keystroke: every
// printable ASCII character typed, and every Ctrl-letter, against the
// terminal's decoding of the bytes a terminal sends for them.
std::optional<Key> terminal_key(std::string_view bytes) {
  loncalc::terminal::KeyboardDecoder decoder;
  decoder.feed(bytes);
  decoder.timeout();
  return decoder.next();
}

TEST(BrowserKeys, TypedCharactersAreTheTerminalsKeys) {
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    const std::string byte(1, static_cast<char>(c));
    const auto got = pc_key_of_event(event("Unidentified", c, kPlain));
    EXPECT_EQ(text_of(got), text_of(terminal_key(byte))) << "character " << byte;
  }
  for (char32_t c = U'a'; c <= U'z'; ++c) {
    // Except Ctrl-J: a terminal's LF may be a keypad's Enter (alacritty), and
    // is taken as that; the browser tells the two apart.
    if (c == U'j') continue;
    const std::string byte(1, static_cast<char>(c - U'a' + 1));
    const auto got = pc_key_of_event(event("Unidentified", c, kCtrl));
    EXPECT_EQ(text_of(got), text_of(terminal_key(byte))) << "Ctrl-" << static_cast<char>(c);
  }
}

// Twelve named keys under five sets of modifiers make 60 comparisons. The expected key is not
// written down here: a change to either side alone shows up as a difference.
TEST(BrowserKeys, NamedKeysWithModifiersAreTheTerminalsKeys) {
  // The xterm form: CSI 1 ; modifier final, or CSI number ; modifier ~.
  struct Named {
    std::string_view code;
    std::string_view csi;  // "1;%dD" style, %d the modifier parameter
  };
  // Each text must hold exactly one %d, as it is used as a snprintf format with a single argument.
  const std::vector<Named> named = {
      {"ArrowUp", "1;%dA"}, {"ArrowDown", "1;%dB"}, {"ArrowRight", "1;%dC"}, {"ArrowLeft", "1;%dD"},
      {"Home", "1;%dH"},    {"End", "1;%dF"},       {"Insert", "2;%d~"},     {"Delete", "3;%d~"},
      {"PageUp", "5;%d~"},  {"PageDown", "6;%d~"},  {"F5", "15;%d~"},        {"F12", "24;%d~"},
  };
  // Alt is tried only by itself; Ctrl with Shift is the one combination.
  const std::vector<Mods> mods = {kPlain, kShift, kCtrl, kAlt, kCtrlShift};
  for (const Named& n : named) {
    for (const Mods& m : mods) {
      // The xterm parameter is one more than the sum of Shift 1, Alt 2 and Ctrl 4. Ctrl-Shift
      // gives 1 + 1 + 4 = 6, and no modifier gives 1, which is sent in full here, as in "1;1A".
      const int parameter = 1 + (m.shift ? 1 : 0) + (m.alt ? 2 : 0) + (m.ctrl ? 4 : 0);
      char body[16];
      // The copy into a std::string supplies the closing null that a string_view does not promise;
      // the temporary lives until snprintf has returned. The longest result, such as "24;6~", has
      // five characters and fits easily.
      std::snprintf(body, sizeof body, std::string(n.csi).c_str(), parameter);
      // For Ctrl-Shift-Left the bytes are ESC, then "[1;6D".
      const std::string bytes = "\x1b[" + std::string(body);
      const auto got = pc_key_of_event(event(n.code, 0, m));
      EXPECT_EQ(text_of(got), text_of(terminal_key(bytes))) << n.code << " as " << body;
    }
  }
}

}  // namespace
