#pragma once
// The PC keys that the keys of a US-layout keyboard deliver: the key that
// types a printable character, the Ctrl and Alt forms of the typing keys, and
// the named keys (arrows, the grey block, F1..F12) with Shift, Ctrl and Alt.
// Shared by every source of keys, whatever it receives (terminal bytes or a
// browser's key events).
#include <cstdint>
#include <optional>

#include "pc/key.hpp"

namespace loncalc::pc {

// The scan code of the US-layout key on which a printable ASCII character is
// typed (00h for a character of no key).
std::uint8_t printable_scan(std::uint8_t c);

// A control character (00h..1Fh, 7Fh) as the PC key that types it: Ctrl-A..
// Ctrl-Z, Tab, Enter, Esc, Ctrl-2 and the Ctrl forms of the punctuation keys.
Key control_key(std::uint8_t c);

// The key as the PC delivers it with Ctrl held on the US-layout key of a
// printable character: Ctrl-A..Ctrl-Z, Ctrl-2 (character 00h) and the Ctrl
// forms of [ \ ] 6 -; nullopt where Ctrl with that key types nothing.
std::optional<Key> ctrl_form(std::uint8_t c);

// The key as the PC delivers it with Alt held; nullopt for a character of no
// key.
std::optional<Key> alt_form(Key k);

// clang-format off
enum class Named : std::uint8_t {
  up, down, right, left, home, end, insert, del, page_up, page_down,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  back_tab
};
// clang-format on

// The modifiers held, as bits.
constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kAlt = 2;
constexpr std::uint8_t kCtrl = 4;

// The scan code of a digit key of the numeric keypad, 0..9 (the grey
// block's scan codes, and 4Ch for 5).
std::uint8_t keypad_digit_scan(int digit);
// The keypad key that types c with NumLock on (a digit, the decimal key's
// '.' or ',', Enter's CR, / * - +); nullopt for a character of no keypad key.
std::optional<Key> keypad_typing_key(std::uint8_t c);
// The keypad key with NumLock off, named by what it types with NumLock on
// ('0'..'9', '.'): the digits' cursor functions (7 Home, 1 End, 0 Ins, ...)
// and the decimal key's Del, with character 00h as the keypad delivers them;
// nullopt for the 5, which delivers no key then.
std::optional<Key> keypad_cursor_key(std::uint8_t c);

// The named key as the PC delivers it with the modifiers held.
Key pc_key(Named k, std::uint8_t modifiers);
// F1..F12 by number.
Named function_named(int n);

}  // namespace loncalc::pc
