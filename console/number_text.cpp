#include "console/number_text.hpp"

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>

#include "runtime/uint128.hpp"

namespace loncalc::console {
namespace {

using u64 = std::uint64_t;
using u128 = runtime::Uint128;

// A 192-bit unsigned integer, least significant word first. The largest
// product formed below is a 24-bit significand times 5^63 (< 2^171).
struct Wide {
  std::array<u64, 3> w{};
};

constexpr Wide times(Wide a, u64 factor) {
  Wide r;
  u128 carry = 0;
  for (std::size_t i = 0; i < a.w.size(); ++i) {
    u128 t = static_cast<u128>(a.w[i]) * factor + carry;
    r.w[i] = static_cast<u64>(t);
    carry = t >> 64;
  }
  return r;
}

// Bits [shift, shift + 64) of a; the caller knows that the higher bits are
// zero, so this is floor(a / 2^shift).
constexpr u64 shifted_down(const Wide& a, unsigned shift) {
  const unsigned word = shift / 64;
  const unsigned bit = shift % 64;
  u64 low = word < 3 ? a.w[word] : 0;
  u64 high = word + 1 < 3 ? a.w[word + 1] : 0;
  return bit == 0 ? low : (low >> bit) | (high << (64 - bit));
}

constexpr u64 shifted_up(const Wide& a, unsigned shift) {
  // Only used when the result is below 10^19, so a fits in its low word.
  return a.w[0] << shift;
}

// 5^0 .. 5^63, computed exactly at compile time.
constexpr int kMaxPow5 = 63;
constexpr std::array<Wide, kMaxPow5 + 1> make_pow5() {
  std::array<Wide, kMaxPow5 + 1> t{};
  t[0].w[0] = 1;
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = times(t[i - 1], 5);
  return t;
}
constexpr auto kPow5 = make_pow5();

// 10^0 .. 10^22: the divisors of the values of 10^17 and more.
constexpr int kMaxPow10 = 22;
constexpr std::array<u128, kMaxPow10 + 1> make_pow10() {
  std::array<u128, kMaxPow10 + 1> t{};
  t[0] = 1;
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}
constexpr auto kPow10 = make_pow10();

constexpr u64 k1e17 = 100'000'000'000'000'000ULL;

// A positive finite value as m * 2^q with m < 2^24.
struct Binary {
  u64 m;
  int q;
};

// floor(m * 2^q * 10^s), known to be below 10^19.
u64 scaled_floor(Binary b, int s) {
  if (s < 0) {
    // Only large values get here (at least 10^17), so q > 0 and m * 2^q fits
    // in 128 bits (it is below 2^128).
    assert(-s <= kMaxPow10);
    return static_cast<u64>((static_cast<u128>(b.m) << b.q) / kPow10[static_cast<std::size_t>(-s)]);
  }
  assert(s <= kMaxPow5);
  // m * 10^s * 2^q = m * 5^s * 2^(s + q): exact in 192 bits, then shifted.
  const Wide n = times(kPow5[static_cast<std::size_t>(s)], b.m);
  const int shift = s + b.q;
  return shift >= 0 ? shifted_up(n, static_cast<unsigned>(shift))
                    : shifted_down(n, static_cast<unsigned>(-shift));
}

// The first 17 significant digits of the exact decimal value (truncated, as
// an integer 10^16 <= d < 10^17) and the power of ten of the first digit.
struct Digits {
  u64 d;
  int exponent;
};

Digits seventeen_digits(Binary b) {
  const int top_bit = 63 - std::countl_zero(b.m) + b.q;  // 2^top_bit <= value
  // floor(top_bit * log10(2)) within one, lowered by one more so that the
  // estimate never exceeds the true power of ten: at most two digits too many
  // come out, and dropping them keeps the floor exact.
  int exponent = ((top_bit * 78913) >> 18) - 1;
  u64 d = scaled_floor(b, 16 - exponent);
  while (d >= k1e17) {
    d /= 10;
    ++exponent;
  }
  return {d, exponent};
}

// The seven digits kept (trailing zeros included, 10^6 <= d < 10^7) and the
// power of ten of the first.
//
// The rule rounds half up twice, the 17 digits to 16 and those to 7, but
// the first rounding never changes the 7 digits of a single value, so it is
// not made: it could only raise digits 8 to 16 from 499999999 to 500000000,
// which needs digits 8 to 17 of at least 4999999995, 5 units of the 17th
// digit below a half at the 8th. No finite single value comes nearer than 11
// units (614de861, digits 8 to 17 4999999989), and every one of them has
// the same text as the reference that rounds twice: shown by
// tests/exhaustive/number_text_exhaustive over all 2^32 bit patterns.
Digits seven_digits(Digits seventeen) {
  // Half up at the 8th digit, which may carry into a new place.
  u64 seven = (seventeen.d + 5'000'000'000) / 10'000'000'000;
  int exponent = seventeen.exponent;
  if (seven == 10'000'000) {
    seven = 1'000'000;
    ++exponent;
  }
  return {seven, exponent};
}

void append_digits(std::string& out, u64 d, int count) {
  char buffer[8];
  for (int i = count - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + d % 10);
    d /= 10;
  }
  out.append(buffer, static_cast<std::size_t>(count));
}

// d (n digits, no trailing zero) times 10^e.
void append_fixed(std::string& out, u64 d, int n, int e) {
  const int p = e + n;
  if (p >= n) {
    append_digits(out, d, n);
    out.append(static_cast<std::size_t>(p - n), '0');
  } else if (p > 0) {
    std::string digits;
    append_digits(digits, d, n);
    out.append(digits, 0, static_cast<std::size_t>(p));
    out += '.';
    out.append(digits, static_cast<std::size_t>(p), std::string::npos);
  } else {
    out += '.';
    out.append(static_cast<std::size_t>(-p), '0');
    append_digits(out, d, n);
  }
}

void append_scientific(std::string& out, u64 d, int n, int x) {
  std::string digits;
  append_digits(digits, d, n);
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits, 1, std::string::npos);
  }
  out += 'E';
  out += x < 0 ? '-' : '+';
  const int magnitude = x < 0 ? -x : x;
  if (magnitude >= 100) out += static_cast<char>('0' + magnitude / 100);
  out += static_cast<char>('0' + magnitude / 10 % 10);
  out += static_cast<char>('0' + magnitude % 10);
}

}  // namespace

std::string number_text(runtime::Single v) {
  const std::uint32_t bits = runtime::bits_of(v);
  const runtime::SingleParts parts = runtime::parts_of(bits);
  if (parts.significand == 0) return " 0";
  assert(runtime::is_finite(bits) && "only finite values have a number text");

  const bool negative = parts.negative;
  const Digits seven = seven_digits(seventeen_digits(Binary{parts.significand, parts.exponent}));
  u64 d = seven.d;
  int n = 7;
  while (n > 1 && d % 10 == 0) {
    d /= 10;
    --n;
  }
  const int e = seven.exponent - n + 1;  // power of ten of the last digit
  const int p = e + n;

  std::string out;
  out.reserve(14);
  out += negative ? '-' : ' ';
  if (e >= -7 && p <= 7) {
    append_fixed(out, d, n, e);
  } else {
    append_scientific(out, d, n, p - 1);
  }
  return out;
}

}  // namespace loncalc::console
