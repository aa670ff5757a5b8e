// Reading one typed number: a decimal form (sign, mantissa, exponent, blanks
// ignored anywhere inside), or a radix form (&H hexadecimal, &O or & octal),
// then an optional type suffix (! # % &), then the blanks after the item.
//
// The decimal digits are gathered in a 64-bit integer (the first 18
// significant ones) and the decimal exponent is counted exactly; the
// arithmetic back-end then does the rounded multiplications and the final
// roundings. Every read goes through Text, which never looks outside the line.
#include "console/numeric_item.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace loncalc::console {
namespace {

using Status = NumericItem::Status;

constexpr std::uint8_t kBlank = 0x20;
constexpr int kSignificantDigits = 18;
// The decimal exponent is limited to this range before the conversion; an
// exponent typed with more digits than that needs is held at a bound far
// outside it, so that no count can overflow.
constexpr int kLowestExponent = -346;
constexpr int kHighestExponent = 314;
constexpr std::int64_t kTypedExponentBound = 1'000'000'000'000;

class Text {
 public:
  Text(std::string_view line, std::size_t start)
      : line_(line), index_(std::min(start, line.size())) {}

  // The byte at the read position; 0 at the end of the line.
  std::uint8_t peek() const {
    return index_ < line_.size() ? static_cast<std::uint8_t>(line_[index_]) : 0;
  }
  void advance() {
    if (index_ < line_.size()) ++index_;
  }
  bool take(char c) {
    if (index_ >= line_.size() || line_[index_] != c) return false;
    ++index_;
    return true;
  }
  void skip_blanks() {
    while (index_ < line_.size() && static_cast<std::uint8_t>(line_[index_]) == kBlank) ++index_;
  }
  std::size_t index() const { return index_; }

 private:
  std::string_view line_;
  std::size_t index_;
};

std::uint8_t upper(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}
bool is_digit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

// The value of c as a digit of the base, or -1.
int digit_value(std::uint8_t c, unsigned base) {
  c = upper(c);
  int v = is_digit(c) ? c - '0' : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1);
  return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

// The type suffix after a number, taken: single (!) and double (#) ask
// nothing of it; integer (%) and long integer (&) a whole number of their
// range.
enum class TypeSuffix { none, real, integer, long_integer };

TypeSuffix take_type_suffix(Text& text) {
  if (text.take('%')) return TypeSuffix::integer;
  if (text.take('&')) return TypeSuffix::long_integer;
  if (text.take('!') || text.take('#')) return TypeSuffix::real;
  return TypeSuffix::none;
}

struct IntegerRange {
  std::int64_t low;
  std::int64_t high;
  bool holds(std::int64_t v) const { return v >= low && v <= high; }
};

// The range that a suffix asks the number to lie in, if it asks one.
std::optional<IntegerRange> range_of(TypeSuffix suffix) {
  if (suffix == TypeSuffix::integer) return IntegerRange{-32768, 32767};
  if (suffix == TypeSuffix::long_integer) return IntegerRange{-2147483648LL, 2147483647LL};
  return std::nullopt;
}

// What a decimal form holds once read.
struct DecimalForm {
  bool negative = false;
  bool any_digit = false;
  bool point = false;
  bool exponent_written = false;
  std::uint64_t leading = 0;     // the first 18 significant digits as written
  std::int64_t significant = 0;  // how many significant digits were typed
  std::int64_t point_place = 0;  // p: the point's position from the first significant digit
  std::int64_t typed_exponent = 0;

  // M: the first 18 significant digits, zeros appended up to 18.
  std::uint64_t m() const {
    std::uint64_t v = leading;
    for (std::int64_t n = std::min<std::int64_t>(significant, kSignificantDigits);
         n < kSignificantDigits; ++n) {
      v *= 10;
    }
    return v;
  }
  // E = x + p - 18, limited to the conversion's range.
  int e() const {
    return static_cast<int>(std::clamp<std::int64_t>(
        typed_exponent + point_place - kSignificantDigits, kLowestExponent, kHighestExponent));
  }
  // Whether the text is a whole number of the integer type's range: digits,
  // no point and no exponent written, and the exact typed value in range.
  bool whole_number_within(IntegerRange range) const {
    if (!any_digit || point || exponent_written) return false;
    if (significant > kSignificantDigits) return false;
    auto magnitude = static_cast<std::int64_t>(leading);
    return range.holds(negative ? -magnitude : magnitude);
  }
};

void read_mantissa_digit(DecimalForm& form, std::uint8_t c) {
  form.any_digit = true;
  if (form.significant == 0 && c == '0') {
    // A zero before the first significant digit only moves the point's
    // place when it stands after the point.
    if (form.point) --form.point_place;
    return;
  }
  if (form.significant < kSignificantDigits) form.leading = form.leading * 10 + (c - '0');
  ++form.significant;
  if (!form.point) ++form.point_place;
}

// Reads the exponent's letter, sign and digits (any number, possibly none).
void read_exponent(Text& text, DecimalForm& form) {
  std::uint8_t letter = upper(text.peek());
  if (letter != 'E' && letter != 'D') return;
  text.advance();
  form.exponent_written = true;
  text.skip_blanks();
  bool negative = false;
  if (text.take('-')) {
    negative = true;
  } else {
    text.take('+');
  }
  std::int64_t x = 0;
  for (text.skip_blanks(); is_digit(text.peek()); text.skip_blanks()) {
    x = std::min(x * 10 + (text.peek() - '0'), kTypedExponentBound);
    text.advance();
  }
  form.typed_exponent = negative ? -x : x;
}

DecimalForm read_decimal_form(Text& text) {
  DecimalForm form;
  if (text.take('-')) {
    form.negative = true;
  } else {
    text.take('+');
  }
  for (;;) {
    text.skip_blanks();
    std::uint8_t c = text.peek();
    if (is_digit(c)) {
      read_mantissa_digit(form, c);
      text.advance();
    } else if (c == '.' && !form.point) {
      form.point = true;
      text.advance();
    } else if (c == '.') {
      // A second point ends the form: before it once a digit was seen, after
      // it when none was. No exponent follows either way.
      if (!form.any_digit) text.advance();
      return form;
    } else {
      break;
    }
  }
  read_exponent(text, form);
  return form;
}

struct RadixForm {
  bool negative = false;
  bool any_digit = false;
  // A digit that no longer fitted in 32 bits ended the form: what follows it
  // is handed back as it stands, type suffix or not.
  bool past_32_bits = false;
  std::uint32_t magnitude = 0;  // the digits gathered, unsigned

  std::uint32_t twos_complement() const { return negative ? 0u - magnitude : magnitude; }
  // Without an ampersand suffix: a 16-bit integer when the 32-bit result
  // is below 65536, else a 32-bit one.
  std::int32_t value() const {
    std::uint32_t r = twos_complement();
    return r < 65536 ? static_cast<std::int16_t>(r) : static_cast<std::int32_t>(r);
  }
  // The signed number typed.
  std::int64_t typed() const {
    return negative ? -std::int64_t{magnitude} : std::int64_t{magnitude};
  }
};

// After the ampersand. No blank may stand inside: a blank ends the form.
RadixForm read_radix_form(Text& text) {
  RadixForm form;
  unsigned base = 8;
  std::uint8_t prefix = upper(text.peek());
  if (prefix == 'H') {
    base = 16;
    text.advance();
  } else if (prefix == 'O') {
    text.advance();
  }
  if (text.take('-')) {
    form.negative = true;
  } else {
    text.take('+');
  }
  for (int d; (d = digit_value(text.peek(), base)) >= 0;) {
    text.advance();
    std::uint64_t next = std::uint64_t{form.magnitude} * base + static_cast<unsigned>(d);
    // A digit that no longer fits in 32 bits is used up but not added, and
    // ends the form.
    if (next > 0xFFFFFFFFu) {
      form.past_32_bits = true;
      break;
    }
    form.magnitude = static_cast<std::uint32_t>(next);
    form.any_digit = true;
  }
  return form;
}

NumericItem finish(Text& text, runtime::Single value) {
  text.skip_blanks();
  return NumericItem{Status::ok, value, text.index(), text.peek()};
}

NumericItem failure(Text& text, Status status) {
  return NumericItem{status, 0, text.index(), text.peek()};
}

NumericItem read_decimal_item(Text& text, runtime::Arithmetic& arithmetic) {
  DecimalForm form = read_decimal_form(text);
  runtime::Single value = 0;
  if (form.significant > 0) {
    runtime::ConvertedDecimal c = arithmetic.decimal_to_single(form.m(), form.e(), form.negative);
    if (c.overflow) {
      arithmetic.take_fault();  // answered here, as the conversion error
      return failure(text, Status::overflow);
    }
    value = c.value;
  }
  text.skip_blanks();
  const std::optional<IntegerRange> range = range_of(take_type_suffix(text));
  if (range && !form.whole_number_within(*range)) return failure(text, Status::type_mismatch);
  return finish(text, value);
}

NumericItem read_radix_item(Text& text, runtime::Arithmetic& arithmetic) {
  RadixForm form = read_radix_form(text);
  std::int32_t whole = form.value();
  if (form.past_32_bits) return finish(text, arithmetic.from_integer(whole));
  const TypeSuffix suffix = take_type_suffix(text);
  // The ampersand asks the signed number typed to be a 32-bit one and keeps
  // its 32 bits; the percent sign asks it of the integer the digits give
  // (&HFFFF% is -1).
  const bool long_integer = suffix == TypeSuffix::long_integer;
  if (long_integer) whole = static_cast<std::int32_t>(form.twos_complement());
  const std::optional<IntegerRange> range = range_of(suffix);
  if (range && !(form.any_digit && range->holds(long_integer ? form.typed() : whole)))
    return failure(text, Status::type_mismatch);
  return finish(text, arithmetic.from_integer(whole));
}

}  // namespace

NumericItem read_numeric_item(std::string_view line, std::size_t start,
                              runtime::Arithmetic& arithmetic) {
  Text text(line, start);
  text.skip_blanks();
  if (text.take('&')) return read_radix_item(text, arithmetic);
  return read_decimal_item(text, arithmetic);
}

}  // namespace loncalc::console
