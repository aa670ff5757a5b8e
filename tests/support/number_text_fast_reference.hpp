#pragma once
// A second exact reference of the number text, fast enough to be run on every
// single value. It generates the decimal digits of the value one block at a
// time from a binary fixed-point fraction (as long division by hand would),
// a method unlike both the program's and the GMP reference's, and it shares
// only the rounding and notation on digit strings with the GMP reference.
#include <string>

#include "support/number_text_reference.hpp"

namespace loncalc::test {

// The exact decimal expansion of |v| (v finite, not zero), whole or cut after
// at least 17 significant digits.
DecimalDigits leading_decimal_digits(float v);

// The number text of v from those digits.
std::string fast_reference_number_text(float v);

}  // namespace loncalc::test
