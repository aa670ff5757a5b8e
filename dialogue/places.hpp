#pragma once
// The offsets, within the program's code segment (runtime::code_segment), that
// identify each statement that can fail, for the place in an error report.
#include <cstdint>

namespace loncalc::dialogue::place {

inline constexpr std::uint16_t title_colour = 0x0024;
inline constexpr std::uint16_t head_in_colour = 0x0041;
inline constexpr std::uint16_t entries_colour = 0x0056;
inline constexpr std::uint16_t hours_entry = 0x0062;
inline constexpr std::uint16_t minutes_entry = 0x0079;
inline constexpr std::uint16_t seconds_entry = 0x0090;
inline constexpr std::uint16_t degrees_product = 0x00A3;
inline constexpr std::uint16_t arcminutes_product = 0x00B4;
inline constexpr std::uint16_t arcseconds_product = 0x00C5;
inline constexpr std::uint16_t head_out_colour = 0x00D2;
inline constexpr std::uint16_t results_colour = 0x00E7;
inline constexpr std::uint16_t finish_colour = 0x0166;
inline constexpr std::uint16_t finish_entry = 0x017E;

}  // namespace loncalc::dialogue::place
