#include "support/number_text_fast_reference.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "runtime/uint128.hpp"

namespace loncalc::test {
namespace {

using u64 = std::uint64_t;
using u128 = runtime::Uint128;

constexpr u64 kBlock = 10'000'000'000'000'000'000ULL;  // 10^19, nineteen digits
constexpr int kBlockDigits = 19;

void append_block(std::string& out, u64 block) {
  char text[kBlockDigits];
  for (int i = kBlockDigits - 1; i >= 0; --i) {
    text[i] = static_cast<char>('0' + block % 10);
    block /= 10;
  }
  out.append(text, kBlockDigits);
}

std::string integer_digits(u128 n) {
  std::array<u64, 3> blocks{};
  std::size_t count = 0;
  while (n >= kBlock) {
    blocks[count++] = static_cast<u64>(n % kBlock);
    n /= kBlock;
  }
  std::string out = std::to_string(static_cast<u64>(n));
  while (count > 0) append_block(out, blocks[--count]);
  return out;
}

// A fraction in [0, 1) as a 192-bit binary fixed-point number, most
// significant word first. Every fraction of a single value (at most 149
// binary places) is held exactly.
struct Fraction {
  std::array<u64, 3> word{};

  bool zero() const { return (word[0] | word[1] | word[2]) == 0; }

  // The fraction times 10^19: the whole part is the next nineteen decimal
  // digits, the fractional part stays.
  u64 next_block() {
    u64 carry = 0;
    for (std::size_t i = word.size(); i-- > 0;) {
      const u128 t = static_cast<u128>(word[i]) * kBlock + carry;
      word[i] = static_cast<u64>(t);
      carry = static_cast<u64>(t >> 64);
    }
    return carry;
  }
};

// bits / 2^places, for bits < 2^places and places <= 149.
Fraction fraction_of(u64 bits, int places) {
  Fraction f;
  const int shift = 192 - places;  // bits * 2^shift < 2^192
  const int word_from_low = shift / 64;
  const int bit = shift % 64;
  auto& low = f.word[static_cast<std::size_t>(2 - word_from_low)];
  low = bits << bit;
  if (bit != 0 && word_from_low < 2) {
    f.word[static_cast<std::size_t>(1 - word_from_low)] = bits >> (64 - bit);
  }
  return f;
}

}  // namespace

DecimalDigits leading_decimal_digits(float v) {
  const auto bits = std::bit_cast<std::uint32_t>(v) & 0x7FFFFFFFu;
  const unsigned biased = bits >> 23;
  u64 significand = bits & 0x7FFFFFu;
  int power_of_two = -149;
  if (biased != 0) {
    significand |= 0x800000u;
    power_of_two = static_cast<int>(biased) - 150;
  }

  DecimalDigits out;
  if (power_of_two >= 0) {
    out.digits = integer_digits(static_cast<u128>(significand) << power_of_two);
    out.exponent = static_cast<int>(out.digits.size()) - 1;
    return out;
  }

  const int places = -power_of_two;
  const u64 whole = places < 64 ? significand >> places : 0;
  const u64 below_point = places < 64 ? significand & ((u64{1} << places) - 1) : significand;
  out.exponent = -1;
  if (whole != 0) {
    out.digits = std::to_string(whole);
    out.exponent = static_cast<int>(out.digits.size()) - 1;
  }
  Fraction f = fraction_of(below_point, places);
  std::string block;
  while (!f.zero() && out.digits.size() < 17) {
    block.clear();
    append_block(block, f.next_block());
    for (char c : block) {
      if (out.digits.empty() && c == '0') {
        --out.exponent;  // a zero before the first significant digit
      } else {
        out.digits += c;
      }
    }
  }
  // A finished expansion ends in a 5 (m / 2^k with m odd); the zeros after it
  // only filled up its last block.
  if (f.zero()) {
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  }
  return out;
}

std::string fast_reference_number_text(float v) {
  if (v == 0) return " 0";
  return number_text_from_digits(leading_decimal_digits(v), std::signbit(v));
}

}  // namespace loncalc::test
