#include "pc/key_forms.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "pc/control_codes.hpp"
#include "pc/scan_codes.hpp"

namespace loncalc::pc {
namespace {

// The letter keys of the US layout, a..z.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// The other keys of the US layout that type printable characters, with the
// character typed unshifted and shifted.
struct CharacterKey {
  std::string_view characters;
  std::uint8_t scan;
};
constexpr std::array<CharacterKey, 22> kCharacterKeys = {{
    {"1!", 0x02}, {"2@", 0x03}, {"3#", 0x04}, {"4$", 0x05},       {"5%", 0x06}, {"6^", 0x07},
    {"7&", 0x08}, {"8*", 0x09}, {"9(", 0x0A}, {"0)", 0x0B},       {"-_", 0x0C}, {"=+", 0x0D},
    {"[{", 0x1A}, {"]}", 0x1B}, {";:", 0x27}, {"'\"", 0x28},      {"`~", 0x29}, {"\\|", 0x2B},
    {",<", 0x33}, {".>", 0x34}, {"/?", 0x35}, {" ", scan::space},
}};

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;

struct Forms {
  Key plain, shift, ctrl, alt;
};

// A grey cursor key: Shift gives the plain key.
constexpr Forms grey(std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt) {
  return {{plain, scan::grey_character},
          {plain, scan::grey_character},
          {ctrl, scan::grey_character},
          {alt, 0x00}};
}

constexpr Forms function_key(std::uint8_t plain, std::uint8_t shift, std::uint8_t ctrl,
                             std::uint8_t alt) {
  return {{plain, 0x00}, {shift, 0x00}, {ctrl, 0x00}, {alt, 0x00}};
}

constexpr Forms function_key(int n) {  // F1..F10
  const auto i = static_cast<std::uint8_t>(n - 1);
  return function_key(
      static_cast<std::uint8_t>(scan::f1 + i), static_cast<std::uint8_t>(scan::shift_f1 + i),
      static_cast<std::uint8_t>(scan::ctrl_f1 + i), static_cast<std::uint8_t>(scan::alt_f1 + i));
}

// In the order of Named.
constexpr std::array<Forms, 23> kForms = {
    grey(scan::up, scan::ctrl_up, scan::alt_up),
    grey(scan::down, scan::ctrl_down, scan::alt_down),
    grey(scan::right, scan::ctrl_right, scan::alt_right),
    grey(scan::left, scan::ctrl_left, scan::alt_left),
    grey(scan::home, scan::ctrl_home, scan::alt_home),
    grey(scan::end, scan::ctrl_end, scan::alt_end),
    grey(scan::insert, scan::ctrl_insert, scan::alt_insert),
    grey(scan::del, scan::ctrl_del, scan::alt_del),
    grey(scan::page_up, scan::ctrl_page_up, scan::alt_page_up),
    grey(scan::page_down, scan::ctrl_page_down, scan::alt_page_down),
    function_key(1),
    function_key(2),
    function_key(3),
    function_key(4),
    function_key(5),
    function_key(6),
    function_key(7),
    function_key(8),
    function_key(9),
    function_key(10),
    function_key(scan::f11, scan::shift_f11, scan::ctrl_f11, scan::alt_f11),
    function_key(scan::f12, scan::shift_f12, scan::ctrl_f12, scan::alt_f12),
    function_key(scan::tab, scan::tab, scan::ctrl_tab, scan::alt_tab),  // Shift-Tab
};

}  // namespace

// The US-layout key on which a printable ASCII character is typed.
std::uint8_t printable_scan(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
  for (const CharacterKey& k : kCharacterKeys) {
    if (k.characters.find(static_cast<char>(c)) != std::string_view::npos) return k.scan;
  }
  return 0x00;
}

// A control byte as the PC key that types it.
Key control_key(std::uint8_t c) {
  switch (c) {
    case 0x00:
      return {scan::key_2, 0x00};  // Ctrl-2 (terminals send it for Ctrl-Space too)
    case 0x09:
      return {scan::tab, 0x09};
    case 0x0D:
      return {scan::enter, 0x0D};
    case kEsc:
      return {scan::esc, kEsc};
    case 0x1C:
      return {0x2B, 0x1C};  // Ctrl-Backslash
    case 0x1D:
      return {0x1B, 0x1D};  // Ctrl-]
    case 0x1E:
      return {0x07, 0x1E};  // Ctrl-6 (Ctrl-^)
    case 0x1F:
      return {0x0C, 0x1F};  // Ctrl-- (Ctrl-_)
    case kDel:
      return {scan::backspace, kDel};  // Ctrl-Backspace, when DEL is not the erase key
    default:
      return {kLetterScan[c - 1], c};  // Ctrl-A..Ctrl-Z
  }
}

std::optional<Key> ctrl_form(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return control_key(static_cast<std::uint8_t>(c - 'a' + 1));
  if (c >= 'A' && c <= 'Z') return control_key(static_cast<std::uint8_t>(c - 'A' + 1));
  switch (c) {
    case '2':
    case '@':
      return control_key(0x00);
    case '[':
      return control_key(kEsc);
    case '\\':
      return control_key(0x1C);
    case ']':
      return control_key(0x1D);
    case '6':
    case '^':
      return control_key(0x1E);
    case '-':
    case '_':
      return control_key(0x1F);
    default:
      return std::nullopt;
  }
}

// The key as the PC delivers it with Alt held. Alt overrides Ctrl and Shift,
// so Esc followed by a control byte or a shifted character is still the Alt
// form of the key it was typed on.
std::optional<Key> alt_form(Key k) {
  if (k.scan >= 0x02 && k.scan <= 0x0D) {  // the digit row, - and =
    return Key{static_cast<std::uint8_t>(scan::alt_1 + (k.scan - 0x02)), 0x00};
  }
  switch (k.scan) {
    case 0x00:
      return std::nullopt;  // a character without a key
    case scan::space:
      return Key{scan::space, 0x20};  // Alt-Space keeps its blank
    case scan::tab:
      return Key{scan::alt_tab, 0x00};
    default:
      return Key{k.scan, 0x00};  // letters, punctuation, Enter, Backspace
  }
}

// With several modifiers held the PC keyboard gives Alt precedence, then Ctrl.
Key pc_key(Named k, std::uint8_t modifiers) {
  const Forms& f = kForms[static_cast<std::size_t>(k)];
  if (modifiers & kAlt) return f.alt;
  if (modifiers & kCtrl) return f.ctrl;
  if (modifiers & kShift) return f.shift;
  return f.plain;
}

Named function_named(int n) {
  return static_cast<Named>(static_cast<int>(Named::f1) + n - 1);
}

std::uint8_t keypad_digit_scan(int digit) {
  constexpr std::array<std::uint8_t, 10> kDigitScan = {
      scan::insert,   scan::end,   scan::down, scan::page_down, scan::left,
      scan::keypad_5, scan::right, scan::home, scan::up,        scan::page_up,
  };
  return kDigitScan[static_cast<std::size_t>(digit)];
}

std::optional<Key> keypad_typing_key(std::uint8_t c) {
  if (c >= '0' && c <= '9') return Key{keypad_digit_scan(c - '0'), c};
  switch (c) {
    case '.':
    case ',':  // the decimal key of a layout whose decimal separator is a comma
      return Key{scan::del, c};
    case control::carriage_return:
      return Key{scan::keypad_extended, c};
    case '/':
      return Key{scan::keypad_extended, c};
    case '*':
      return Key{scan::keypad_star, c};
    case '-':
      return Key{scan::keypad_minus, c};
    case '+':
      return Key{scan::keypad_plus, c};
    default:
      return std::nullopt;
  }
}

std::optional<Key> keypad_cursor_key(std::uint8_t c) {
  if (c == '.') return Key{scan::del, 0x00};
  if (c < '0' || c > '9' || c == '5') return std::nullopt;
  return Key{keypad_digit_scan(c - '0'), 0x00};
}

}  // namespace loncalc::pc
