#include "runtime/software_float.hpp"

#include <bit>

namespace loncalc::runtime::soft {
namespace {

U128 low_mask(int bits) {
  return bits >= 128 ? ~U128{0} : (U128{1} << bits) - 1;
}

}  // namespace

Value round_to(const Exact& x, Format format) {
  int length = bit_length(x.significand);
  if (length == 0) return Value{x.negative, 0, 0};  // a sticky rest alone is below any quantum
  // The last kept bit: as low as the width allows, but never below the
  // format's lowest exponent (there the result is subnormal).
  int quantum = x.exponent + length - format.precision;
  if (quantum < format.min_exponent) quantum = format.min_exponent;
  int shift = quantum - x.exponent;
  if (shift <= 0) {  // the value already fits
    return Value{x.negative, static_cast<std::uint64_t>(x.significand), x.exponent};
  }
  U128 kept = 0;
  bool up = false;
  if (shift > length) {
    up = false;  // below half a quantum
  } else if (shift == length) {
    // In [half, one) quantum: a tie only for exactly half; even is zero.
    up = x.sticky || x.significand != (U128{1} << (length - 1));
  } else {
    kept = x.significand >> shift;
    U128 rest = x.significand & low_mask(shift);
    U128 half = U128{1} << (shift - 1);
    up = rest > half || (rest == half && (x.sticky || (kept & 1) != 0));
  }
  if (up) ++kept;
  if (bit_length(kept) > format.precision) {  // carried into a new top bit; kept is even
    kept >>= 1;
    ++quantum;
  }
  return Value{x.negative, static_cast<std::uint64_t>(kept), quantum};
}

int top_exponent(const Value& v) {
  return v.exponent + 63 - std::countl_zero(v.significand);
}

Value decode_single(std::uint32_t bits) {
  const SingleParts parts = parts_of(bits);
  return Value{parts.negative, parts.significand, parts.exponent};
}

std::uint32_t encode_single(const Value& v) {
  const std::uint32_t sign = v.negative ? single::sign_bit : 0;
  if (v.significand == 0) return sign;
  const int top = top_exponent(v);
  if (top > single::exponent_bias) return sign | single::infinity;
  if (top < 1 - single::exponent_bias) {  // subnormal: the last bit is 2^-149
    return sign |
           static_cast<std::uint32_t>(v.significand << (v.exponent - single::lowest_exponent));
  }
  const int length = top - v.exponent;  // bits below the top bit
  const auto fraction = static_cast<std::uint32_t>(
      (v.significand << (single::fraction_bits - length)) & single::fraction_mask);
  return sign | (static_cast<std::uint32_t>(top + single::exponent_bias) << single::fraction_bits) |
         fraction;
}

Value multiply(const Value& a, const Value& b, Format format) {
  return round_to(Exact{a.negative != b.negative, U128{a.significand} * b.significand,
                        a.exponent + b.exponent, false},
                  format);
}

Value add(const Value& a, const Value& b, Format format) {
  // For single values a larger last-bit exponent means a larger magnitude: the
  // operand with the larger one is normal, so it is at least 2^23 of its own
  // units, while the other stays below 2^24 of its smaller units.
  bool a_larger =
      a.exponent > b.exponent || (a.exponent == b.exponent && a.significand >= b.significand);
  const Value& big = a_larger ? a : b;
  const Value& small = a_larger ? b : a;
  // The larger operand goes high in 128 bits, leaving guard bits below it; the
  // smaller one is aligned to it, bits that fall out below becoming sticky.
  constexpr int guard = 100;
  int base = big.exponent - guard;
  U128 high = U128{big.significand} << guard;
  int gap = small.exponent - base;  // may be negative
  U128 low = 0;
  bool sticky = false;
  if (gap >= 0) {
    low = U128{small.significand} << gap;
  } else if (-gap < 64) {
    low = U128{small.significand} >> -gap;
    sticky = (small.significand & ((std::uint64_t{1} << -gap) - 1)) != 0;
  } else {
    sticky = small.significand != 0;
  }
  Exact sum{big.negative, 0, base, sticky};
  if (big.negative == small.negative) {
    sum.significand = high + low;
  } else {
    // high - (low + δ) = (high - low - 1) + (1 - δ), again a sticky rest.
    sum.significand = high - low - (sticky ? 1 : 0);
    if (sum.significand == 0 && !sticky) sum.negative = false;  // x - x is +0
  }
  if (sum.significand == 0 && !sticky && big.negative == small.negative) {
    sum.negative = big.negative;  // -0 + -0 is -0
  }
  return round_to(sum, format);
}

Value divide(const Value& v, std::uint32_t divisor, Format format) {
  // 64 extra bits in the quotient are ample for the rounding; the remainder
  // is the sticky rest.
  U128 numerator = U128{v.significand} << 64;
  return round_to(Exact{v.negative, numerator / divisor, v.exponent - 64, numerator % divisor != 0},
                  format);
}

Value floor(const Value& v) {
  if (v.significand == 0 || v.exponent >= 0) return v;
  int fraction_bits = -v.exponent;
  std::uint64_t whole = fraction_bits >= 64 ? 0 : v.significand >> fraction_bits;
  bool has_fraction =
      fraction_bits >= 64 ? true : (v.significand & ((std::uint64_t{1} << fraction_bits) - 1)) != 0;
  if (v.negative && has_fraction) ++whole;
  return Value{v.negative, whole, 0};
}

}  // namespace loncalc::runtime::soft
