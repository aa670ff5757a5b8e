#pragma once
// Keys as an xterm sends them (normal cursor-key mode; the modifier parameter
// of CSI 1;m is 1 + 4 for Ctrl).
#include <string_view>

namespace loncalc::test::key {

inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view backspace = "\x7f";  // the terminal's erase character
inline constexpr std::string_view ctrl_h = "\x08";
inline constexpr std::string_view tab = "\t";
inline constexpr std::string_view esc = "\x1b";
inline constexpr std::string_view ctrl_c = "\x03";
inline constexpr std::string_view ctrl_t = "\x14";
inline constexpr std::string_view left = "\x1b[D";
inline constexpr std::string_view right = "\x1b[C";
inline constexpr std::string_view home = "\x1b[H";
inline constexpr std::string_view end = "\x1b[F";
inline constexpr std::string_view insert = "\x1b[2~";
inline constexpr std::string_view del = "\x1b[3~";
inline constexpr std::string_view ctrl_left = "\x1b[1;5D";
inline constexpr std::string_view ctrl_right = "\x1b[1;5C";
inline constexpr std::string_view ctrl_end = "\x1b[1;5F";
// Application cursor-key mode and VT220 forms, also in use.
inline constexpr std::string_view left_ss3 = "\x1bOD";
inline constexpr std::string_view home_vt220 = "\x1b[1~";
inline constexpr std::string_view end_vt220 = "\x1b[4~";

}  // namespace loncalc::test::key
