#pragma once
// An unsigned 128-bit integer for the exact intermediates of the software
// arithmetic and the number text. 64-bit compilers give one (unsigned
// __int128); 32-bit ones (i386, armhf) do not, and there the pair of 64-bit
// words below stands in for it with the same operations, wrapping modulo
// 2^128 as the built-in type does. The pair is always compiled, so that its
// tests compare it with the built-in type where both exist.
#include <bit>
#include <compare>
#include <cstdint>

namespace loncalc::runtime {

class Uint128Pair {
 public:
  constexpr Uint128Pair() = default;
  constexpr Uint128Pair(std::uint64_t low) : low_(low) {}  // NOLINT: as the built-in type converts
  constexpr Uint128Pair(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }
  constexpr explicit operator std::uint64_t() const { return low_; }
  constexpr explicit operator std::uint32_t() const { return static_cast<std::uint32_t>(low_); }

  friend constexpr bool operator==(Uint128Pair, Uint128Pair) = default;
  friend constexpr std::strong_ordering operator<=>(Uint128Pair a, Uint128Pair b) {
    if (a.high_ != b.high_) return a.high_ <=> b.high_;
    return a.low_ <=> b.low_;
  }

  friend constexpr Uint128Pair operator+(Uint128Pair a, Uint128Pair b) {
    const std::uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
  }
  friend constexpr Uint128Pair operator-(Uint128Pair a, Uint128Pair b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
  }
  friend constexpr Uint128Pair operator*(Uint128Pair a, Uint128Pair b) {
    Uint128Pair product = wide_product(a.low_, b.low_);
    product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return product;
  }

  friend constexpr Uint128Pair operator&(Uint128Pair a, Uint128Pair b) {
    return {a.high_ & b.high_, a.low_ & b.low_};
  }
  friend constexpr Uint128Pair operator|(Uint128Pair a, Uint128Pair b) {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }
  constexpr Uint128Pair operator~() const { return {~high_, ~low_}; }

  // Shifts by 0 to 127 bits, as for the built-in type.
  friend constexpr Uint128Pair operator<<(Uint128Pair a, int bits) {
    if (bits == 0) return a;
    if (bits >= 64) return {a.low_ << (bits - 64), 0};
    return {(a.high_ << bits) | (a.low_ >> (64 - bits)), a.low_ << bits};
  }
  friend constexpr Uint128Pair operator>>(Uint128Pair a, int bits) {
    if (bits == 0) return a;
    if (bits >= 64) return {0, a.high_ >> (bits - 64)};
    return {a.high_ >> bits, (a.low_ >> bits) | (a.high_ << (64 - bits))};
  }

  constexpr Uint128Pair& operator+=(Uint128Pair b) { return *this = *this + b; }
  constexpr Uint128Pair& operator-=(Uint128Pair b) { return *this = *this - b; }
  constexpr Uint128Pair& operator*=(Uint128Pair b) { return *this = *this * b; }
  constexpr Uint128Pair& operator>>=(int bits) { return *this = *this >> bits; }
  constexpr Uint128Pair& operator<<=(int bits) { return *this = *this << bits; }
  constexpr Uint128Pair& operator++() { return *this += 1; }

  // The number of significant bits (0 for zero).
  constexpr int bit_length() const {
    if (high_ != 0) return 128 - std::countl_zero(high_);
    return 64 - std::countl_zero(low_);
  }

 private:
  // The whole 128-bit product of two 64-bit words, from their 32-bit halves.
  static constexpr Uint128Pair wide_product(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a_low = a & 0xFFFFFFFFu, a_high = a >> 32;
    const std::uint64_t b_low = b & 0xFFFFFFFFu, b_high = b >> 32;
    const std::uint64_t low_low = a_low * b_low;
    const std::uint64_t middle = (low_low >> 32) + (a_high * b_low & 0xFFFFFFFFu) + a_low * b_high;
    const std::uint64_t high = a_high * b_high + (a_high * b_low >> 32) + (middle >> 32);
    return {high, (middle << 32) | (low_low & 0xFFFFFFFFu)};
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

struct Uint128Division {
  Uint128Pair quotient;
  Uint128Pair remainder;
};

// Long division, one bit at a time; the divisor must not be zero.
constexpr Uint128Division divide(Uint128Pair dividend, Uint128Pair divisor) {
  Uint128Division d;
  for (int bit = dividend.bit_length() - 1; bit >= 0; --bit) {
    d.remainder = (d.remainder << 1) | ((dividend >> bit) & 1);
    d.quotient = d.quotient << 1;
    if (d.remainder >= divisor) {
      d.remainder -= divisor;
      d.quotient = d.quotient | 1;
    }
  }
  return d;
}

constexpr Uint128Pair operator/(Uint128Pair a, Uint128Pair b) {
  return divide(a, b).quotient;
}
constexpr Uint128Pair operator%(Uint128Pair a, Uint128Pair b) {
  return divide(a, b).remainder;
}
constexpr Uint128Pair& operator/=(Uint128Pair& a, Uint128Pair b) {
  return a = a / b;
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Uint128;
#else
using Uint128 = Uint128Pair;
#endif

// The significant bits of either type (0 for zero).
constexpr int bit_length(Uint128Pair x) {
  return x.bit_length();
}
#if defined(__SIZEOF_INT128__)
constexpr int bit_length(Uint128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}
#endif

}  // namespace loncalc::runtime
