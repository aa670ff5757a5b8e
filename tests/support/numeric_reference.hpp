#pragma once
// A slow, exact reference of reading a typed number, on GMP integers: the
// text scanned by a method of its own (the blanks of a decimal form removed
// first), the powers of ten and every rounding computed exactly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/numeric_item.hpp"

namespace loncalc::test {

// The value with a 64-bit significand nearest to 10^n (n > 0) or to 10^n for
// n < 0 (ties to even): significand × 2^exponent, the significand's top bit set.
struct ReferenceFactor {
  std::uint64_t significand = 0;
  int exponent = 0;
};
ReferenceFactor reference_pow10(int n);

// The decimal conversion of M × 10^E (E within -346..314): the rounded
// extended products by the factors of E's octal digits, the double limit,
// the double, the sign, the single and its limit.
struct ReferenceConversion {
  bool overflow = false;
  std::uint32_t bits = 0;
};
ReferenceConversion reference_decimal_to_single(std::uint64_t m, int e, bool negative);

// One numeric item read from line[start..].
console::NumericItem reference_numeric_item(std::string_view line, std::size_t start);

}  // namespace loncalc::test
