#pragma once
// The PC's control codes. The text output treats the first ones as controls
// rather than glyphs: the teletype output acts on the bell, backspace, line
// feed and carriage return; the console's character output acts on all of
// them up to cursor_down. Escape and delete are the characters of the Esc key
// and of Ctrl-Backspace, which the text output shows as glyphs.
#include <cstdint>

namespace loncalc::pc::control {

inline constexpr std::uint8_t bell = 0x07;
inline constexpr std::uint8_t backspace = 0x08;
inline constexpr std::uint8_t tab = 0x09;
inline constexpr std::uint8_t line_feed = 0x0A;
inline constexpr std::uint8_t home = 0x0B;       // to the top left
inline constexpr std::uint8_t form_feed = 0x0C;  // clears the screen
inline constexpr std::uint8_t carriage_return = 0x0D;
inline constexpr std::uint8_t cursor_right = 0x1C;
inline constexpr std::uint8_t cursor_left = 0x1D;
inline constexpr std::uint8_t cursor_up = 0x1E;
inline constexpr std::uint8_t cursor_down = 0x1F;
inline constexpr std::uint8_t escape = 0x1B;
inline constexpr std::uint8_t del = 0x7F;

}  // namespace loncalc::pc::control
