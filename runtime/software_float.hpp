#pragma once
// Binary floating-point values on integers only, for the software arithmetic:
// an exact intermediate, and its rounding to a given significand width, to
// nearest with ties to even, with a lowest exponent below which the result
// becomes subnormal. The same rounding serves the 64-bit intermediate
// precision, the double and the single.
#include <cstdint>

#include "runtime/single.hpp"
#include "runtime/uint128.hpp"

namespace loncalc::runtime::soft {

using U128 = Uint128;

// (-1)^negative × significand × 2^exponent, exactly.
struct Value {
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;
};

// (-1)^negative × (significand + δ) × 2^exponent, where δ is zero when sticky
// is false and strictly between 0 and 1 when it is true (bits lost below the
// significand's last bit).
struct Exact {
  bool negative = false;
  U128 significand = 0;
  int exponent = 0;
  bool sticky = false;
};

// The widths and lowest exponents (of a significand's last bit) of the formats.
struct Format {
  int precision;
  int min_exponent;
};
inline constexpr Format extended_format{64, -16445};
inline constexpr Format double_format{53, -1074};
inline constexpr Format single_format{24, -149};

// The nearest value of the format, ties to even. The exponent range above is
// not limited here: overflow is the caller's check. A caller with a sticky
// operand keeps at least two bits below the format's width.
Value round_to(const Exact& x, Format format);

inline Exact exact(const Value& v) {
  return Exact{v.negative, v.significand, v.exponent, false};
}

// The exponent of the value's top bit (the value lies in [2^t, 2^(t+1))); the
// significand must not be zero.
int top_exponent(const Value& v);

// Single values and their bit patterns (runtime/single.hpp). Only finite
// patterns decode.
Value decode_single(std::uint32_t bits);
// Requires a value of the single format; magnitudes of 2^128 and more give
// the infinity of the sign.
std::uint32_t encode_single(const Value& v);

// The operations, each rounded once to the format.
Value multiply(const Value& a, const Value& b, Format format);
Value add(const Value& a, const Value& b, Format format);  // a, b: single values
Value divide(const Value& v, std::uint32_t divisor, Format format);
// Toward minus infinity, exact.
Value floor(const Value& v);

}  // namespace loncalc::runtime::soft
