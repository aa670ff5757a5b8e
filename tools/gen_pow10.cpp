// Computes the extended-precision power-of-ten factors of the decimal
// conversion exactly and writes them as a C++ initializer.
//
// Each factor is the value with a 64-bit significand nearest to 10^n or to
// 10^-n (ties to even), for n = d·8^k: the conversion multiplies by one factor
// per nonzero octal digit d at position k of the decimal exponent. The work is
// done on exact unsigned big integers, so nothing here depends on the
// machine's floating point.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// An unsigned integer of any size, 32-bit limbs, least significant first,
// never with a zero top limb.
class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint64_t v = 0) {
    while (v != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }

  static BigUnsigned power_of_ten(int n) {
    BigUnsigned r(1);
    for (int i = 0; i < n; ++i) r.multiply_small(10);
    return r;
  }

  void multiply_small(std::uint32_t f) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      std::uint64_t t = std::uint64_t{limb} * f + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  BigUnsigned shifted_left(int bits) const {
    BigUnsigned r;
    if (limbs_.empty()) return r;
    int whole = bits / 32, part = bits % 32;
    r.limbs_.assign(static_cast<std::size_t>(whole), 0);
    std::uint32_t carry = 0;
    for (auto limb : limbs_) {
      r.limbs_.push_back(part == 0 ? limb : (limb << part) | carry);
      carry = part == 0 ? 0 : limb >> (32 - part);
    }
    if (carry != 0) r.limbs_.push_back(carry);
    return r;
  }

  int bit_length() const {
    if (limbs_.empty()) return 0;
    int top = 32;
    while ((limbs_.back() >> (top - 1)) == 0) --top;
    return static_cast<int>(limbs_.size() - 1) * 32 + top;
  }

  bool bit(int i) const {
    auto limb = static_cast<std::size_t>(i / 32);
    return limb < limbs_.size() && ((limbs_[limb] >> (i % 32)) & 1u) != 0;
  }

  friend int compare(const BigUnsigned& a, const BigUnsigned& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  // *this -= b; requires *this >= b.
  void subtract(const BigUnsigned& b) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t t = std::int64_t{limbs_[i]} - borrow - (i < b.limbs_.size() ? b.limbs_[i] : 0);
      borrow = t < 0 ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    trim();
  }

  // Schoolbook binary long division: the numbers here have at most a few
  // thousand bits, so one bit per step is plenty fast.
  friend void divide(const BigUnsigned& num, const BigUnsigned& den, BigUnsigned& quotient,
                     BigUnsigned& remainder) {
    quotient = BigUnsigned();
    remainder = BigUnsigned();
    std::vector<bool> qbits(static_cast<std::size_t>(num.bit_length()), false);
    for (int i = num.bit_length(); i-- > 0;) {
      remainder = remainder.shifted_left(1);
      if (num.bit(i)) remainder.set_bit0();
      if (compare(remainder, den) >= 0) {
        remainder.subtract(den);
        qbits[static_cast<std::size_t>(i)] = true;
      }
    }
    for (std::size_t i = qbits.size(); i-- > 0;) {
      quotient = quotient.shifted_left(1);
      if (qbits[i]) quotient.set_bit0();
    }
  }

  std::uint64_t low64() const {
    std::uint64_t r = 0;
    for (std::size_t i = std::min<std::size_t>(limbs_.size(), 2); i-- > 0;)
      r = (r << 32) | limbs_[i];
    return r;
  }

 private:
  void set_bit0() {
    if (limbs_.empty()) limbs_.push_back(0);
    limbs_[0] |= 1u;
  }
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint32_t> limbs_;
};

struct Factor {
  std::uint64_t significand = 0;  // 2^63 <= significand < 2^64
  int exponent = 0;               // value = significand × 2^exponent
};

// The value with a 64-bit significand nearest to num / den, ties to even.
Factor nearest(const BigUnsigned& num, const BigUnsigned& den) {
  // Scale so that the quotient has exactly 64 bits: 2^63 <= num·2^s / den < 2^64.
  int s = 63 - num.bit_length() + den.bit_length();
  for (;;) {
    BigUnsigned n = s >= 0 ? num.shifted_left(s) : num;
    BigUnsigned d = s >= 0 ? den : den.shifted_left(-s);
    BigUnsigned q, r;
    divide(n, d, q, r);
    if (q.bit_length() < 64) {
      ++s;
      continue;
    }
    if (q.bit_length() > 64) {
      --s;
      continue;
    }
    Factor f{q.low64(), -s};
    int c = compare(r.shifted_left(1), d);
    if (c > 0 || (c == 0 && (f.significand & 1u) != 0)) {
      if (++f.significand == 0) {  // carried out of 64 bits
        f.significand = std::uint64_t{1} << 63;
        ++f.exponent;
      }
    }
    return f;
  }
}

// The largest octal digit of the exponent at position 2 for each direction:
// the decimal exponent is limited to -346..314.
constexpr int kTopDigitLimit[2] = {4, 5};

std::string entry(bool reciprocal, int k, int d) {
  if (d == 0 || d > (k < 2 ? 7 : kTopDigitLimit[reciprocal ? 1 : 0])) return "{0, 0}";
  int n = d;
  for (int i = 0; i < k; ++i) n *= 8;
  BigUnsigned one(1), power = BigUnsigned::power_of_ten(n);
  Factor f = reciprocal ? nearest(one, power) : nearest(power, one);
  char text[96];
  std::snprintf(text, sizeof text, "{0x%016llXu, %d} /* 10^%s%d */",
                static_cast<unsigned long long>(f.significand), f.exponent, reciprocal ? "-" : "",
                n);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_pow10 OUTPUT\n");
    return 1;
  }
  std::ofstream out(argv[1]);
  out << "// Generated by tools/gen_pow10.cpp; do not edit.\n"
         "// [reciprocal][k][d]: the extended value nearest to 10^(+-d*8^k);\n"
         "// {0, 0} where the conversion has no such factor.\n";
  for (int reciprocal = 0; reciprocal < 2; ++reciprocal) {
    out << "{\n";
    for (int k = 0; k < 3; ++k) {
      out << "  {\n";
      for (int d = 0; d < 8; ++d) out << "    " << entry(reciprocal != 0, k, d) << ",\n";
      out << "  },\n";
    }
    out << "},\n";
  }
  return out ? 0 : 1;
}
