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

// The factors by which the decimal conversion scales for the decimal
// exponent e (-346..314): one for each nonzero octal digit d of |e|, lowest
// digit first, nearest to 10^(d·8^k) (or to its reciprocal when e < 0).
// Calls multiply(factor) for each, in that order.
template <typename Multiply>
void for_each_pow10_factor(int e, Multiply multiply) {
  const bool reciprocal = e < 0;
  unsigned magnitude = reciprocal ? static_cast<unsigned>(-e) : static_cast<unsigned>(e);
  for (int k = 0; k < 3; ++k, magnitude >>= 3) {
    const int d = static_cast<int>(magnitude & 7u);
    if (d != 0) multiply(pow10_factor(reciprocal, k, d));
  }
}

}  // namespace loncalc::runtime
