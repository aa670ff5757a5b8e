#pragma once
// The scan codes of the PC keyboard as the BIOS delivers them from an
// enhanced keyboard (F11 and F12 exist), and the character codes that go with
// the extended keys.
#include <cstdint>

namespace loncalc::pc::scan {

// Character code of an extended key from the grey cursor block (and of their
// Ctrl forms); the function keys, Alt forms and Shift-Tab have 00h.
inline constexpr std::uint8_t grey_character = 0xE0;
// A character code that also marks an extended key on the enhanced keyboard,
// so it cannot be typed there.
inline constexpr std::uint8_t extended_f0_character = 0xF0;

inline constexpr std::uint8_t esc = 0x01;
inline constexpr std::uint8_t key_2 = 0x03;  // Ctrl-2 delivers character 00h on it
inline constexpr std::uint8_t backspace = 0x0E;
inline constexpr std::uint8_t tab = 0x0F;
inline constexpr std::uint8_t alt_q = 0x10;  // Alt-Q..Alt-P are 10h..19h (the top letter row)
inline constexpr std::uint8_t alt_p = 0x19;
inline constexpr std::uint8_t enter = 0x1C;
inline constexpr std::uint8_t alt_a = 0x1E;  // Alt-A..Alt-L are 1Eh..26h
inline constexpr std::uint8_t alt_l = 0x26;
inline constexpr std::uint8_t alt_z = 0x2C;  // Alt-Z..Alt-M are 2Ch..32h
inline constexpr std::uint8_t alt_m = 0x32;
inline constexpr std::uint8_t space = 0x39;

inline constexpr std::uint8_t f1 = 0x3B;  // F1..F10 are 3Bh..44h
inline constexpr std::uint8_t f10 = 0x44;
inline constexpr std::uint8_t shift_f1 = 0x54;  // 54h..5Dh
inline constexpr std::uint8_t ctrl_f1 = 0x5E;   // 5Eh..67h
inline constexpr std::uint8_t alt_f1 = 0x68;    // 68h..71h
inline constexpr std::uint8_t alt_f10 = 0x71;
inline constexpr std::uint8_t f11 = 0x85;
inline constexpr std::uint8_t f12 = 0x86;
inline constexpr std::uint8_t shift_f11 = 0x87;
inline constexpr std::uint8_t shift_f12 = 0x88;
inline constexpr std::uint8_t ctrl_f11 = 0x89;
inline constexpr std::uint8_t ctrl_f12 = 0x8A;
inline constexpr std::uint8_t alt_f11 = 0x8B;
inline constexpr std::uint8_t alt_f12 = 0x8C;

inline constexpr std::uint8_t home = 0x47;
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t page_up = 0x49;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t end = 0x4F;
inline constexpr std::uint8_t down = 0x50;
inline constexpr std::uint8_t page_down = 0x51;
inline constexpr std::uint8_t insert = 0x52;
inline constexpr std::uint8_t del = 0x53;

inline constexpr std::uint8_t ctrl_print_screen = 0x72;
inline constexpr std::uint8_t ctrl_left = 0x73;
inline constexpr std::uint8_t ctrl_right = 0x74;
inline constexpr std::uint8_t ctrl_end = 0x75;
inline constexpr std::uint8_t ctrl_page_down = 0x76;
inline constexpr std::uint8_t ctrl_home = 0x77;
inline constexpr std::uint8_t alt_1 = 0x78;  // Alt-1..Alt-9, Alt-0, Alt--, Alt-= are 78h..83h
inline constexpr std::uint8_t alt_equals = 0x83;
inline constexpr std::uint8_t ctrl_page_up = 0x84;
inline constexpr std::uint8_t ctrl_up = 0x8D;
inline constexpr std::uint8_t ctrl_down = 0x91;
inline constexpr std::uint8_t ctrl_insert = 0x92;
inline constexpr std::uint8_t ctrl_del = 0x93;
inline constexpr std::uint8_t ctrl_tab = 0x94;
inline constexpr std::uint8_t alt_home = 0x97;
inline constexpr std::uint8_t alt_up = 0x98;
inline constexpr std::uint8_t alt_page_up = 0x99;
inline constexpr std::uint8_t alt_left = 0x9B;
inline constexpr std::uint8_t alt_right = 0x9D;
inline constexpr std::uint8_t alt_end = 0x9F;
inline constexpr std::uint8_t alt_down = 0xA0;
inline constexpr std::uint8_t alt_page_down = 0xA1;
inline constexpr std::uint8_t alt_insert = 0xA2;
inline constexpr std::uint8_t alt_del = 0xA3;
inline constexpr std::uint8_t alt_tab = 0xA5;

// The numeric keypad (the digits with NumLock on share the grey block's
// scan codes 47h..53h); keypad / and Enter come with scan code E0h.
inline constexpr std::uint8_t keypad_star = 0x37;
inline constexpr std::uint8_t keypad_minus = 0x4A;
inline constexpr std::uint8_t keypad_5 = 0x4C;
inline constexpr std::uint8_t keypad_plus = 0x4E;
inline constexpr std::uint8_t keypad_extended = 0xE0;

}  // namespace loncalc::pc::scan
