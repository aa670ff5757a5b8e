// The arithmetic on integers only, for a machine without the extended
// format or when the software arithmetic is asked for. Every step is the
// exact result rounded as the machine's floating point rounds it; no
// floating-point instruction takes part.
#include <bit>

#include "runtime/arithmetic.hpp"
#include "runtime/pow10.hpp"
#include "runtime/software_float.hpp"

namespace loncalc::runtime {
namespace {

using soft::Value;

// (2^54 - 1) × 2^970 = 2^1024 - 2^970: from here on the value would round to
// an infinite double.
constexpr Value kDoubleLimit{false, (std::uint64_t{1} << 54) - 1, 970};

bool at_least(const Value& v, const Value& limit) {
  int top = soft::top_exponent(v), limit_top = soft::top_exponent(limit);
  if (top != limit_top) return top > limit_top;
  // Same binade: compare the significands aligned to their top bits.
  auto align = [](const Value& x) { return x.significand << std::countl_zero(x.significand); };
  return align(v) >= align(limit);
}

class SoftwareArithmetic final : public Arithmetic {
 public:
  Single multiply(Single a, Single b) override {
    auto x = bits_of(a), y = bits_of(b);
    if (!is_finite(x) || !is_finite(y)) return invalid();
    Value product =
        soft::multiply(soft::decode_single(x), soft::decode_single(y), soft::extended_format);
    return store(product);
  }

  Single add(Single a, Single b) override {
    auto x = bits_of(a), y = bits_of(b);
    if (!is_finite(x) || !is_finite(y)) return invalid();
    return store(soft::add(soft::decode_single(x), soft::decode_single(y), soft::extended_format));
  }

  Single floor_hundredths(Single s) override {
    auto x = bits_of(s);
    if (!is_finite(x)) return invalid();
    Value hundred{false, 100, 0};
    Value scaled = soft::multiply(soft::decode_single(x), hundred, soft::extended_format);
    Value quotient = soft::divide(soft::floor(scaled), 100, soft::extended_format);
    return store(quotient);
  }

  ConvertedDecimal decimal_to_single(std::uint64_t m, int e, bool negative) override {
    Value v{false, m, 0};
    if (m != 0) {
      for_each_pow10_factor(e, [&v](const Pow10Factor& f) {
        v = soft::multiply(v, Value{false, f.significand, f.exponent}, soft::extended_format);
      });
      if (at_least(v, kDoubleLimit)) {
        record(Fault::overflow);
        return ConvertedDecimal{0, true};
      }
    }
    Value as_double = soft::round_to(soft::exact(v), soft::double_format);
    as_double.negative = negative;
    Value as_single = soft::round_to(soft::exact(as_double), soft::single_format);
    std::uint32_t bits = soft::encode_single(as_single);
    if (!is_finite(bits)) {
      record(Fault::overflow);
      return ConvertedDecimal{0, true};
    }
    return ConvertedDecimal{single_from_bits(bits), false};
  }

  Single from_integer(std::int32_t v) override {
    std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(v))
                                    : static_cast<std::uint64_t>(v);
    Value rounded = soft::round_to(soft::Exact{v < 0, magnitude, 0, false}, soft::single_format);
    return single_from_bits(soft::encode_single(rounded));
  }

 private:
  // Rounds an intermediate result to single, as storing it does, and traps
  // its overflow.
  Single store(const Value& intermediate) {
    Value rounded = soft::round_to(soft::exact(intermediate), soft::single_format);
    std::uint32_t bits = soft::encode_single(rounded);
    if (!is_finite(bits)) record(Fault::overflow);
    return single_from_bits(bits);
  }

  Single invalid() {
    record(Fault::invalid);
    return single_from_bits(single::quiet_nan);
  }
};

}  // namespace

std::unique_ptr<Arithmetic> make_software_arithmetic() {
  return std::make_unique<SoftwareArithmetic>();
}

}  // namespace loncalc::runtime
