#pragma once
// A slow, exact reference of the number text, built on big integers and on
// digit strings so that it shares nothing with the program's own method.
#include <cstdint>
#include <string>

namespace loncalc::test {

// The decimal digits of a positive value from its first significant digit
// on, and the power of ten of that first digit. The digits are either the
// whole exact expansion or a prefix of it that is at least 17 digits long.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

// The whole exact decimal expansion of |v| (v finite, not zero), from GMP.
DecimalDigits exact_decimal_expansion(float v);

// The number text from the digits of |v|: 16 significant digits half up (the
// 17th digit decides), then 7 half up (the 8th decides), trailing zeros
// dropped, fixed or E notation; the sign position first.
std::string number_text_from_digits(const DecimalDigits& magnitude, bool negative);

// The number text of v by the exact expansion above.
std::string reference_number_text(float v);

}  // namespace loncalc::test
