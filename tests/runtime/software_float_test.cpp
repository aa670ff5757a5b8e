#include "runtime/software_float.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace loncalc::runtime::soft {
namespace {

// A small format, 4 bits wide, whose last bit may go down to 2^-8: the
// rounding of a few bits below its width shows every case.
constexpr Format kFourBits{4, -8};

// Rounding to nearest, ties to even, of exact values given as a significand
// of whole units of 2^exponent plus, when sticky, a part of a unit. Results
// are compared as (significand, exponent) after bringing both to the same
// last bit, so that 0b1000 x 2^0 and 0b1 x 2^3 are the same value.
TEST(SoftwareRounding, ToNearestTiesToEvenWithTheStickyRest) {
  const struct {
    const char* what;
    Exact in;
    Value want;
  } cases[] = {
      {"fits already", {false, 0b1011, 0, false}, {false, 0b1011, 0}},
      {"below half a unit", {false, 0b10110, 0, false}, {false, 0b1011, 1}},
      {"above half a unit", {false, 0b101101, 0, false}, {false, 0b1011, 2}},
      {"a tie goes to the even neighbour, down", {false, 0b10001, 0, false}, {false, 0b1000, 1}},
      {"a tie goes to the even neighbour, up", {false, 0b10011, 0, false}, {false, 0b1010, 1}},
      {"half and a sticky rest is above half", {false, 0b10001, 0, true}, {false, 0b1001, 1}},
      {"below half with a sticky rest stays below", {false, 0b100001, 0, true}, {false, 0b1000, 2}},
      {"the carry of a round up makes a new top bit", {false, 0b11111, 0, false}, {false, 0b1, 5}},
      {"the sign is kept", {true, 0b101101, 0, false}, {true, 0b1011, 2}},
      {"below the lowest exponent the result is subnormal",
       {false, 0b1011, -10, false},
       {false, 0b11, -8}},
      {"half of the lowest unit alone is a tie with zero", {false, 0b1, -9, false}, {false, 0, 0}},
      {"half of the lowest unit and a sticky rest rounds up",
       {false, 0b1, -9, true},
       {false, 0b1, -8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Value got = round_to(c.in, kFourBits);
    EXPECT_EQ(got.negative, c.want.negative);
    if (c.want.significand == 0) {
      EXPECT_EQ(got.significand, 0u);
      continue;
    }
    ASSERT_NE(got.significand, 0u);
    const int low = std::min(got.exponent, c.want.exponent);
    EXPECT_EQ(got.significand << (got.exponent - low),
              c.want.significand << (c.want.exponent - low))
        << "got " << got.significand << " x 2^" << got.exponent;
  }
}

}  // namespace
}  // namespace loncalc::runtime::soft
