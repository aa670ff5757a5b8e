/*
 * Builds the expected text of a single from decimal digit strings, so that each rounding can be
 * followed digit by digit. The value's bits are taken apart, GMP writes m * 2^p out as a whole
 * integer, and the place of its first digit is kept as an exponent. The shared second stage cuts
 * and rounds those digits, then chooses a notation from where the first and last kept digits fall.
 * That stage also accepts a prefix of the expansion, so it must not look past the 17th digit.
 */
#include "support/number_text_reference.hpp"

#include <gmpxx.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace loncalc::test {
namespace {

// 5^0 .. 5^149: a value m * 2^-k is exactly m * 5^k / 10^k.
const std::vector<mpz_class>& powers_of_five() {
  // Built once, on the first call. 149 is the largest power needed, because the smallest single is
  // 2^-149.
  static const std::vector<mpz_class> table = [] {
    std::vector<mpz_class> t(150);
    for (unsigned long k = 0; k < t.size(); ++k) mpz_ui_pow_ui(t[k].get_mpz_t(), 5, k);
    return t;
  }();
  return table;
}

std::string decimal_string(const mpz_class& n) {
  thread_local std::vector<char> buffer;
  // For base 10 GMP's size may be one too large, never too small; the 2 extra bytes hold a sign
  // and the terminator. The returned string ends at that terminator, so spare bytes do no harm.
  buffer.resize(mpz_sizeinbase(n.get_mpz_t(), 10) + 2);
  mpz_get_str(buffer.data(), 10, n.get_mpz_t());
  return std::string(buffer.data());
}

// Half up at the given length: the digit just after the kept ones decides,
// and only that digit. A carry out of all nines gives 1 followed by zeros,
// one place higher.
DecimalDigits round_half_up(const DecimalDigits& in, std::size_t keep) {
  DecimalDigits out = in;
  if (out.digits.size() < keep) out.digits.append(keep - out.digits.size(), '0');
  const bool raise = out.digits.size() > keep && out.digits[keep] >= '5';
  out.digits.resize(keep);
  if (!raise) return out;
  for (std::size_t i = keep; i-- > 0;) {
    if (out.digits[i] != '9') {
      ++out.digits[i];
      return out;
    }
    out.digits[i] = '0';
  }
  // Reached only when every kept digit was 9: 99999996 kept to 7 becomes 0000000, then 1000000
  // with the exponent one higher.
  out.digits.insert(out.digits.begin(), '1');
  out.digits.pop_back();
  ++out.exponent;
  return out;
}

// point: how many digits stand before the decimal point (may be zero or less,
// or beyond the digits).
std::string fixed_notation(const std::string& digits, int point) {
  const int n = static_cast<int>(digits.size());
  std::string out;
  // With digits "15", point 4 gives 1500, point 1 gives 1.5 and point -1 gives .015; no zero is
  // written before the point.
  if (point >= n) {
    out = digits;
    out.append(static_cast<std::size_t>(point - n), '0');
  } else if (point > 0) {
    out = digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else {
    out += '.';
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  }
  return out;
}

std::string scientific_notation(const std::string& digits, int exponent) {
  std::string out(1, digits[0]);
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  const std::string magnitude = std::to_string(std::abs(exponent));
  if (magnitude.size() < 2) out += '0';
  out += magnitude;
  return out;
}

}  // namespace

DecimalDigits exact_decimal_expansion(float v) {
  const auto bits = std::bit_cast<std::uint32_t>(v) & 0x7FFFFFFFu;
  const unsigned biased = bits >> 23;
  unsigned long significand = bits & 0x7FFFFFu;
  int power_of_two = -149;
  if (biased != 0) {
    // Normal values have an implied top bit; subnormals lack it and stay at 2^-149.
    significand |= 0x800000u;
    power_of_two = static_cast<int>(biased) - 150;
  }
  DecimalDigits out;
  if (power_of_two >= 0) {
    mpz_class n = significand;
    n <<= static_cast<mp_bitcnt_t>(power_of_two);
    out.digits = decimal_string(n);
    out.exponent = static_cast<int>(out.digits.size()) - 1;
  } else {
    mpz_class n;
    mpz_mul_ui(n.get_mpz_t(), powers_of_five()[static_cast<std::size_t>(-power_of_two)].get_mpz_t(),
               significand);
    out.digits = decimal_string(n);
    // The integer is the value times 10^-power_of_two, so the exponent is moved back: 1.0 is 2^23
    // * 2^-23, giving 10^23 with 24 digits, and 24 - 1 - 23 = 0.
    out.exponent = static_cast<int>(out.digits.size()) - 1 + power_of_two;
  }
  return out;
}

std::string number_text_from_digits(const DecimalDigits& magnitude, bool negative) {
  const DecimalDigits seventeen{magnitude.digits.substr(0, 17), magnitude.exponent};
  // Rounding twice can differ from rounding once: 12345674999999995 becomes 1234567500000000 and
  // then 1234568, while 7 digits taken directly would give 1234567.
  DecimalDigits kept = round_half_up(round_half_up(seventeen, 16), 7);
  while (kept.digits.size() > 1 && kept.digits.back() == '0') kept.digits.pop_back();

  const int n = static_cast<int>(kept.digits.size());
  const int last_place = kept.exponent - (n - 1);  // power of ten of the last digit
  const int point = kept.exponent + 1;
  std::string out(1, negative ? '-' : ' ');
  // 1234567 stays fixed but 10000000 becomes 1E+07; .0000001 stays fixed but 1.5E-07 does not, as
  // its last digit lies at 10^-8.
  if (last_place >= -7 && point <= 7) {
    out += fixed_notation(kept.digits, point);
  } else {
    out += scientific_notation(kept.digits, kept.exponent);
  }
  return out;
}

std::string reference_number_text(float v) {
  if (v == 0) return " 0";
  return number_text_from_digits(exact_decimal_expansion(v), std::signbit(v));
}

}  // namespace loncalc::test
