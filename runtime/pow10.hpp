#pragma once
// The extended-precision power-of-ten factors of the decimal conversion,
// computed exactly at build time by tools/gen_pow10.cpp.
#include <cstdint>

namespace loncalc::runtime {

// value = significand × 2^exponent, the significand's top bit set; a zero
// significand marks a factor the conversion never needs.
struct Pow10Factor {
  std::uint64_t significand;
  int exponent;
};

// [reciprocal][k][d]: nearest to 10^(d·8^k), or to 10^-(d·8^k) when reciprocal.
inline constexpr Pow10Factor pow10_factors[2][3][8] = {
#include "pow10_table.inc"
};

// The factor for octal digit d (1..7) at position k (0..2) of the decimal
// exponent's magnitude.
inline const Pow10Factor& pow10_factor(bool reciprocal, int k, int d) {
  return pow10_factors[reciprocal ? 1 : 0][k][d];
}

}  // namespace loncalc::runtime
