#pragma once
// The places of failure that the reports show, typed here again from the
// program's documented table (doc/decisions.md, "Places of failure") rather than
// taken from the program, so that a wrong place in the program fails a test.
#include <cstdint>

namespace loncalc::test::place {

inline constexpr std::uint16_t code_segment = 0x1A2F;

inline constexpr std::uint16_t hours_entry = 0x0062;
inline constexpr std::uint16_t minutes_entry = 0x0079;
inline constexpr std::uint16_t seconds_entry = 0x0090;
inline constexpr std::uint16_t degrees_product = 0x00A3;
inline constexpr std::uint16_t arcminutes_product = 0x00B4;
inline constexpr std::uint16_t arcseconds_product = 0x00C5;
inline constexpr std::uint16_t finish_entry = 0x017E;

}  // namespace loncalc::test::place
