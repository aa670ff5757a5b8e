/*
 * Reads one typed number from a line and gives its single, a status and the place where reading
 * stopped. An ampersand leads to the hexadecimal and octal scanner, which works on 32-bit integers
 * and rounds the result once. Other text goes to the decimal scanner, which reduces it to an
 * 18-digit integer and a power of ten and passes both to the conversion. There the value is
 * rounded to 64 bits after each product, then to 53, then to 24, with one shared routine doing
 * every rounding. Errors carry only their status.
 */
#include "support/numeric_reference.hpp"

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace loncalc::test {
namespace {

using console::NumericItem;
using Status = NumericItem::Status;

// sig × 2^exp, sig >= 0.
struct Binary {
  mpz_class sig;
  long exp = 0;
};

long bit_length(const mpz_class& v) {
  return v == 0 ? 0 : static_cast<long>(mpz_sizeinbase(v.get_mpz_t(), 2));
}

// Nearest with ties to even, `precision` bits, last bit not below 2^min_exp;
// sticky: something nonzero lies below sig's last bit (less than one unit).
Binary round_binary(const Binary& x, bool sticky, long precision, long min_exp) {
  if (x.sig == 0) return Binary{0, 0};
  // The exponent of the result's last bit. Near the bottom of the range min_exp wins, so fewer
  // than `precision` bits remain, as in subnormals.
  long quantum = std::max(x.exp + bit_length(x.sig) - precision, min_exp);
  long shift = quantum - x.exp;
  // Nothing lies below the last bit, so x is returned as it is, not normalised. The sticky flag
  // has no effect here; a caller that sets it must supply more bits than it keeps.
  if (shift <= 0) return x;
  mpz_class kept, rest, unit;
  mpz_fdiv_q_2exp(kept.get_mpz_t(), x.sig.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
  mpz_fdiv_r_2exp(rest.get_mpz_t(), x.sig.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
  mpz_ui_pow_ui(unit.get_mpz_t(), 2, static_cast<unsigned long>(shift));
  int c = cmp(2 * rest, unit);
  // For 11 (binary 1011) at 3 bits, kept is 5 and the rest is exactly half; 5 is odd, so it goes
  // up to 6, meaning 12.
  bool up = c > 0 || (c == 0 && (sticky || mpz_odd_p(kept.get_mpz_t()) != 0));
  if (up) ++kept;
  // A carry out of all ones leaves a power of two, so halving it loses nothing: 15 at 3 bits goes
  // 7, 8, then 4 * 2^2.
  if (bit_length(kept) > precision) {
    kept >>= 1;
    ++quantum;
  }
  return Binary{kept, quantum};
}

// v must be below 2^64, since the export writes as many words as v needs into the one word r. For
// zero it writes none, and r keeps its initial 0.
std::uint64_t to_u64(const mpz_class& v) {
  std::uint64_t r = 0;
  mpz_export(&r, nullptr, -1, sizeof r, 0, 0, v.get_mpz_t());
  return r;
}

// Every 64 bits of v: unsigned long, which GMP's own conversions take, has
// only 32 on i386 and armhf.
mpz_class from_u64(std::uint64_t v) {
  mpz_class r;
  mpz_import(r.get_mpz_t(), 1, -1, sizeof v, 0, 0, &v);
  return r;
}

mpz_class power(unsigned long base, unsigned long n) {
  mpz_class r;
  mpz_ui_pow_ui(r.get_mpz_t(), base, n);
  return r;
}

ReferenceFactor compute_pow10(int n) {
  Binary b;
  if (n >= 0) {
    b = round_binary(Binary{power(10, static_cast<unsigned long>(n)), 0}, false, 64, -20000);
  } else {
    mpz_class den = power(10, static_cast<unsigned long>(-n));
    // Makes the quotient longer than 72 bits, so the rounding to 64 always has bits to drop and
    // the remainder can count as sticky.
    long s = 72 + bit_length(den);
    mpz_class num = power(2, static_cast<unsigned long>(s));
    mpz_class q = num / den, r = num % den;
    b = round_binary(Binary{q, -s}, r != 0, 64, -20000);
  }
  long shift = 64 - bit_length(b.sig);  // normalise to a top bit 63
  return ReferenceFactor{to_u64(b.sig << static_cast<mp_bitcnt_t>(shift)),
                         static_cast<int>(b.exp - shift)};
}

// The single with the sign and the value (a single-format Binary).
std::uint32_t encode(bool negative, const Binary& s) {
  std::uint32_t sign = negative ? 0x80000000u : 0;
  if (s.sig == 0) return sign;
  long top = s.exp + bit_length(s.sig) - 1;
  // A subnormal's fraction field counts units of 2^-149. The shift cannot be negative, because
  // values arrive rounded with that as their lowest bit.
  if (top < -126) {
    return sign |
           static_cast<std::uint32_t>(to_u64(s.sig << static_cast<mp_bitcnt_t>(s.exp + 149)));
  }
  // Needs at most 24 significant bits and a value below 2^128; neither is checked here. The mask
  // then removes the implied top bit: 1.0 has top 0, field 127, and gives 0x3F800000.
  mpz_class full = s.sig << static_cast<mp_bitcnt_t>(24 - bit_length(s.sig));
  auto fraction = static_cast<std::uint32_t>(to_u64(full)) & 0x7FFFFFu;
  return sign | (static_cast<std::uint32_t>(top + 127) << 23) | fraction;
}

// An integer rounded to single.
std::uint32_t single_of_integer(const mpz_class& v) {
  mpz_class magnitude = abs(v);
  return encode(v < 0, round_binary(Binary{magnitude, 0}, false, 24, -149));
}

bool is_blank(char c) {
  return c == ' ';
}
bool is_decimal_digit(int c) {
  return c >= '0' && c <= '9';
}
int upper(int c) {
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}

std::size_t skip_blanks(std::string_view line, std::size_t i) {
  while (i < line.size() && is_blank(line[i])) ++i;
  return i;
}

NumericItem ok(std::string_view line, std::size_t i, std::uint32_t bits) {
  i = skip_blanks(line, i);
  NumericItem item;
  item.status = Status::ok;
  std::memcpy(&item.value, &bits, sizeof bits);
  item.next = i;
  item.character = i < line.size() ? static_cast<std::uint8_t>(line[i]) : 0;
  return item;
}

NumericItem error(Status s) {
  NumericItem item;
  item.status = s;
  return item;
}

NumericItem radix_item(std::string_view line, std::size_t i) {
  const std::string hex = "0123456789ABCDEF";
  int base = 8;
  // H selects hexadecimal; O, or no letter at all, leaves octal.
  if (i < line.size() && upper(line[i]) == 'H') {
    base = 16;
    ++i;
  } else if (i < line.size() && upper(line[i]) == 'O') {
    ++i;
  }
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  mpz_class u = 0;
  bool digits = false;
  bool past_32_bits = false;  // then the character after that digit is handed back
  const mpz_class limit = power(2, 32);
  while (i < line.size()) {
    auto at = hex.find(static_cast<char>(upper(static_cast<unsigned char>(line[i]))));
    if (at == std::string::npos || static_cast<int>(at) >= base) break;
    ++i;
    mpz_class next = u * base + static_cast<unsigned long>(at);
    // The digit that would pass 32 bits is consumed but not added: nine F's after &H keep the
    // value of eight, and no suffix is looked for after them.
    if (next >= limit) {
      past_32_bits = true;
      break;
    }
    u = next;
    digits = true;
  }
  // A minus is taken modulo 2^32, and the last modulo keeps minus zero at zero. Results below
  // 65536 are then read as signed 16-bit, larger ones as signed 32-bit: &HFFFF is -1, &H10000 is
  // 65536, and -&HFFFF is -65535.
  mpz_class r = negative ? (limit - u) % limit : u;
  mpz_class plain = r < 65536 ? (r >= 32768 ? mpz_class(r - 65536) : r)
                              : (r >= limit / 2 ? mpz_class(r - limit) : r);
  char suffix = i < line.size() && !past_32_bits ? line[i] : '\0';
  mpz_class v = plain;
  if (suffix == '!' || suffix == '#') {
    ++i;
  } else if (suffix == '%') {
    ++i;
    if (!digits || plain < -32768 || plain > 32767) return error(Status::type_mismatch);
  } else if (suffix == '&') {
    ++i;
    // This suffix goes by the digits as typed, without the 16-bit reading: &HFFFF& is 65535, not
    // -1.
    mpz_class typed = negative ? mpz_class(-u) : u;
    if (!digits || typed < -(limit / 2) || typed >= limit / 2) return error(Status::type_mismatch);
    v = typed;
  }
  return ok(line, i, single_of_integer(v));
}

NumericItem decimal_item(std::string_view line, std::size_t from) {
  // The form with its blanks removed, each character with its place.
  std::vector<std::pair<char, std::size_t>> chars;
  // Blanks may stand anywhere in a decimal form, so "1 2" reads as 12. The stored places lead back
  // to the original line for the item's end.
  for (std::size_t j = from; j < line.size(); ++j) {
    if (!is_blank(line[j])) chars.emplace_back(line[j], j);
  }
  std::size_t k = 0;
  auto at = [&](std::size_t n) -> int {
    return n < chars.size() ? static_cast<unsigned char>(chars[n].first) : -1;
  };
  auto place = [&](std::size_t n) { return n < chars.size() ? chars[n].second : line.size(); };

  bool negative = false;
  if (at(k) == '+' || at(k) == '-') negative = chars[k++].first == '-';
  std::string digits;
  long digits_before_point = -1;  // -1: no point
  bool ended_by_point = false;
  for (;; ++k) {
    int c = at(k);
    if (is_decimal_digit(c)) {
      digits += static_cast<char>(c);
    } else if (c == '.' && digits_before_point < 0) {
      digits_before_point = static_cast<long>(digits.size());
    } else if (c == '.') {
      // A second point ends the number and is left unread, as in 1.2.3, unless no digit has come
      // yet; then it is consumed. Either way no exponent may follow.
      if (digits.empty()) ++k;
      ended_by_point = true;
      break;
    } else {
      break;
    }
  }
  bool exponent_written = false;
  mpz_class x = 0;
  if (!ended_by_point && (upper(at(k)) == 'E' || upper(at(k)) == 'D')) {
    exponent_written = true;
    ++k;
    bool minus = false;
    if (at(k) == '+' || at(k) == '-') minus = chars[k++].first == '-';
    std::string exponent_digits;
    while (is_decimal_digit(at(k))) exponent_digits += chars[k++].first;
    // An E or D without digits counts as exponent 0. A big integer holds x, so an exponent of any
    // length can be read.
    if (!exponent_digits.empty()) x = mpz_class(exponent_digits, 10);
    if (minus) x = -x;
  }

  std::uint32_t bits = 0;
  auto first = digits.find_first_not_of('0');
  // With no nonzero digit, bits stay 0: the sign is dropped and the exponent ignored.
  if (first != std::string::npos) {
    std::string significant = digits.substr(first);
    // Digits after the 18th are cut off, not rounded.
    std::string leading = significant.substr(0, 18);
    leading.resize(18, '0');
    std::uint64_t m = to_u64(mpz_class(leading, 10));
    long point = digits_before_point < 0 ? static_cast<long>(digits.size()) : digits_before_point;
    // Scales the 18-digit integer back: 12.5 gives m = 125000000000000000 and e = 2 - 0 - 18 =
    // -16; .005 gives e = 0 - 2 - 18 = -20.
    mpz_class e = x + (point - static_cast<long>(first)) - 18;
    // The clamps change no result: m is below 10^18, so the low end still rounds to zero and the
    // high end still overflows. They keep e within what the conversion accepts.
    if (e < -346) e = -346;
    if (e > 314) e = 314;
    ReferenceConversion c = reference_decimal_to_single(m, static_cast<int>(e.get_si()), negative);
    // Returned before the suffix is looked at, so 1E99% is an overflow, not a type mismatch.
    if (c.overflow) return error(Status::overflow);
    bits = c.bits;
  }

  std::size_t after = place(k);
  int suffix = at(k);
  if (suffix == '!' || suffix == '#' || suffix == '%' || suffix == '&') {
    after = chars[k].second + 1;
    if (suffix == '%' || suffix == '&') {
      // The integer suffixes take plain digits only, and the range check uses all of them, not
      // just the leading 18: 32768% is refused, -32768% accepted.
      bool whole = !digits.empty() && digits_before_point < 0 && !exponent_written;
      mpz_class typed = whole ? mpz_class(digits, 10) : mpz_class(0);
      if (negative) typed = -typed;
      mpz_class bound = power(2, suffix == '%' ? 15 : 31);
      if (!whole || typed < -bound || typed >= bound) return error(Status::type_mismatch);
    }
  }
  return ok(line, after, bits);
}

}  // namespace

ReferenceFactor reference_pow10(int n) {
  static std::array<ReferenceFactor, 800> cache{};
  static std::array<bool, 800> known{};
  // n must lie within -400..399, the range the 800 slots cover.
  auto slot = static_cast<std::size_t>(n + 400);
  if (!known[slot]) {
    cache[slot] = compute_pow10(n);
    known[slot] = true;
  }
  return cache[slot];
}

ReferenceConversion reference_decimal_to_single(std::uint64_t m, int e, bool negative) {
  Binary v{from_u64(m), 0};
  if (m != 0) {
    int magnitude = e < 0 ? -e : e;
    // Takes the octal digits of the exponent, lowest first: -20 is 24 in octal, so the factors are
    // 10^-4 and then 10^-16. The order matters because each product is rounded.
    for (int k = 0, scale = 1; k < 3; ++k, scale *= 8) {
      int d = (magnitude / scale) % 8;
      if (d == 0) continue;
      ReferenceFactor f = reference_pow10(e < 0 ? -d * scale : d * scale);
      v = round_binary(Binary{v.sig * from_u64(f.significand), v.exp + f.exponent}, false, 64,
                       -16445);
    }
    // The double limit, 2^1024 - 2^970.
    long common = std::min(v.exp, 970L);
    mpz_class lhs = v.sig << static_cast<mp_bitcnt_t>(v.exp - common);
    mpz_class rhs = (power(2, 54) - 1) << static_cast<mp_bitcnt_t>(970 - common);
    if (lhs >= rhs) return ReferenceConversion{true, 0};
  }
  Binary d = round_binary(v, false, 53, -1074);
  // Going through the double can change the single: 1 + 2^-24 + 2^-60 first loses its last term,
  // then is a tie and goes to 1, where one direct rounding would go up.
  Binary s = round_binary(d, false, 24, -149);
  // Tested after rounding, because a value just below 2^128 can be carried up to it.
  if (s.sig != 0 && s.exp + bit_length(s.sig) - 1 >= 128) return ReferenceConversion{true, 0};
  return ReferenceConversion{false, encode(negative, s)};
}

NumericItem reference_numeric_item(std::string_view line, std::size_t start) {
  // A start past the end is treated as the end, where decimal_item finds no digits and gives 0
  // with status ok.
  std::size_t i = skip_blanks(line, std::min(start, line.size()));
  if (i < line.size() && line[i] == '&') return radix_item(line, i + 1);
  return decimal_item(line, i);
}

}  // namespace loncalc::test
