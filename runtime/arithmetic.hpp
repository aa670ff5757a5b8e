#pragma once
// The single value and the arithmetic environment of the program.
//
// Every number of the dialogue is a single value (IEEE 754 binary32). The
// arithmetic runs with intermediate results of a 64-bit significand, rounding
// to nearest with ties to even; overflow, invalid operation and division by
// zero are trapped (recorded here, raised by the caller before the next
// statement), underflow, denormal operands and inexact results pass silently.
//
// Two back-ends give bit-identical results for every input: the machine's
// floating point (single steps on float, extended steps on long double; only
// where long double is the x87 format with a 64-bit significand) and the
// program's own software arithmetic on integers.
#include <cstdint>
#include <memory>

#include "runtime/single.hpp"

namespace loncalc::runtime {

// The trapped conditions, sticky until taken. Division by zero is trapped
// too, but no step of the program divides by anything but 100.
enum class Fault : std::uint8_t { none, invalid, overflow };

// A decimal number converted: a single value, or the conversion error
// Overflow (a value too large for a double, or for a single).
struct ConvertedDecimal {
  Single value = 0;
  bool overflow = false;
};

class Arithmetic {
 public:
  virtual ~Arithmetic() = default;

  // a × b, formed at the intermediate precision and rounded once to single on
  // store. Overflow of the stored result records Fault::overflow (the stored
  // value is then infinite and must not be used).
  virtual Single multiply(Single a, Single b) = 0;

  // a + b, formed at the intermediate precision and rounded to single on store.
  virtual Single add(Single a, Single b) = 0;

  // The seconds display rule: floor(s × 100) at the intermediate precision,
  // divided by 100 at the intermediate precision, rounded to single.
  virtual Single floor_hundredths(Single s) = 0;

  // The decimal conversion of a numeric item: V = m (exact, m < 10^18),
  // multiplied by the extended factors of the octal digits of |e| (e already
  // limited to -346..314), each product rounded to a 64-bit significand;
  // Overflow when |V| >= 2^1024 - 2^970; rounded to double, given the sign,
  // rounded to single; Overflow when that exceeds the largest single.
  virtual ConvertedDecimal decimal_to_single(std::uint64_t m, int e, bool negative) = 0;

  // A whole number (a radix form's value) rounded to single.
  virtual Single from_integer(std::int32_t v) = 0;

  // The conditions recorded since the last call; clears them.
  Fault take_fault() {
    Fault f = fault_;
    fault_ = Fault::none;
    return f;
  }

 protected:
  void record(Fault f) {
    if (fault_ == Fault::none) fault_ = f;
  }

 private:
  Fault fault_ = Fault::none;
};

// True when long double has the x87 format (64-bit significand), so that the
// machine's floating point can carry the extended steps.
bool machine_has_extended();

std::unique_ptr<Arithmetic> make_machine_arithmetic();  // requires machine_has_extended()
std::unique_ptr<Arithmetic> make_software_arithmetic();

// The back-end the program runs on: software when asked for (NO87) or when
// the machine lacks the extended format, else the machine's.
std::unique_ptr<Arithmetic> make_arithmetic(bool software_requested);

}  // namespace loncalc::runtime
