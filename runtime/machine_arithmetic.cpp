// The arithmetic on the machine's floating point: single values as float,
// the intermediate precision as long double, which must be the x87 format
// (64-bit significand). Every step runs under the x87 control word that the
// program's environment stands for, set here around each operation so that
// nothing else in the process can change the rounding.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/arithmetic.hpp"
#include "runtime/pow10.hpp"

namespace loncalc::runtime {
namespace {

#if defined(__x86_64__) || defined(__i386__)
// 64-bit precision, rounding to nearest, every exception masked: the trapped
// conditions are found from the results instead (an infinite result, or the
// double threshold), which keeps the machine free of pending exceptions.
class X87Environment {
 public:
  X87Environment() {
    asm volatile("fnstcw %0" : "=m"(saved_) : : "memory");
    std::uint16_t wanted = 0x037F;
    asm volatile("fldcw %0" : : "m"(wanted) : "memory");
  }
  ~X87Environment() { asm volatile("fldcw %0" : : "m"(saved_) : "memory"); }
  X87Environment(const X87Environment&) = delete;
  X87Environment& operator=(const X87Environment&) = delete;

 private:
  std::uint16_t saved_ = 0;
};
#else
// Another machine whose long double has the same format carries the 64-bit
// precision in the type itself; only the rounding direction is set.
class X87Environment {
 public:
  X87Environment() : saved_(std::fegetround()) { std::fesetround(FE_TONEAREST); }
  ~X87Environment() { std::fesetround(saved_); }
  X87Environment(const X87Environment&) = delete;
  X87Environment& operator=(const X87Environment&) = delete;

 private:
  int saved_;
};
#endif

// Keeps the compiler from moving a computation across the control word's
// change: the value counts as read and rewritten in memory here.
template <typename T>
void barrier(T& value) {
  asm volatile("" : "+m"(value) : : "memory");
}

// An intermediate rounded to the format it stands for (single or double) by
// storing it through memory in that format, under the control word above.
// On i386 the x87 keeps float and double values in its 80-bit registers, and
// GCC's C++ (whose excess precision is "fast") may leave even a converted
// value there; only a store of the type's own width is sure to round it. The
// stored value is read back from memory, so nothing wider remains.
template <typename Format>
Format stored_as(long double intermediate) {
  volatile Format held = static_cast<Format>(intermediate);
  Format value = held;
  barrier(value);
  return value;
}

// A factor as the extended value it is (exact: 64 significand bits).
long double extended(const Pow10Factor& f) {
  return std::ldexp(static_cast<long double>(f.significand), f.exponent);
}

class MachineArithmetic final : public Arithmetic {
 public:
  Single multiply(Single a, Single b) override {
    if (!std::isfinite(a) || !std::isfinite(b)) return invalid();
    X87Environment environment;
    barrier(a);
    barrier(b);
    return stored(static_cast<long double>(a) * static_cast<long double>(b));
  }

  Single add(Single a, Single b) override {
    if (!std::isfinite(a) || !std::isfinite(b)) return invalid();
    X87Environment environment;
    barrier(a);
    barrier(b);
    return stored(static_cast<long double>(a) + static_cast<long double>(b));
  }

  Single floor_hundredths(Single s) override {
    if (!std::isfinite(s)) return invalid();
    X87Environment environment;
    barrier(s);
    long double scaled = static_cast<long double>(s) * 100.0L;
    barrier(scaled);
    long double whole = std::floor(scaled);
    barrier(whole);
    return stored(whole / 100.0L);
  }

  ConvertedDecimal decimal_to_single(std::uint64_t m, int e, bool negative) override {
    const long double double_limit = std::ldexp(static_cast<long double>((1ULL << 54) - 1), 970);
    X87Environment environment;
    long double v = static_cast<long double>(m);
    barrier(v);
    for_each_pow10_factor(e, [&v](const Pow10Factor& f) {
      v *= extended(f);
      barrier(v);
    });
    if (v >= double_limit) {
      record(Fault::overflow);
      return ConvertedDecimal{0, true};
    }
    const double as_double = stored_as<double>(v);
    const double signed_double = negative ? -as_double : as_double;
    Single single = stored_as<Single>(signed_double);
    if (std::isinf(single)) {
      record(Fault::overflow);
      return ConvertedDecimal{0, true};
    }
    return ConvertedDecimal{single, false};
  }

  Single from_integer(std::int32_t v) override {
    X87Environment environment;
    barrier(v);
    return stored_as<Single>(static_cast<long double>(v));
  }

 private:
  Single stored(long double intermediate) {
    Single s = stored_as<Single>(intermediate);
    if (std::isinf(s)) record(Fault::overflow);
    return s;
  }

  Single invalid() {
    record(Fault::invalid);
    return single_from_bits(single::quiet_nan);
  }
};

}  // namespace

// Decided by the format the machine gives long double, not by the compiler's
// target: a 64-bit significand and the exponent range of the x87 format (the
// 128-bit quad of ARM and RISC-V, or a long double that is a double, is not it).
bool machine_has_extended() {
  using Format = std::numeric_limits<long double>;
  return Format::is_iec559 && Format::radix == 2 && Format::digits == 64 &&
         Format::max_exponent == 16384 && Format::min_exponent == -16381;
}

std::unique_ptr<Arithmetic> make_machine_arithmetic() {
  return std::make_unique<MachineArithmetic>();
}

}  // namespace loncalc::runtime
