#pragma once
// Raising a run-time error. An error leaves the failing statement and never
// returns to it: it is thrown, and the dialogue's statement that made the
// failing call adds its place of failure on the way out.
#include <cstdint>
#include <optional>

namespace loncalc::runtime {

// The message id of an ordinary run-time error is its number (class 0).
namespace error {
inline constexpr std::uint16_t illegal_function_call = 5;
inline constexpr std::uint16_t overflow = 6;
inline constexpr std::uint16_t division_by_zero = 11;
inline constexpr std::uint16_t type_mismatch = 13;
inline constexpr std::uint16_t device_io_error = 57;
inline constexpr std::uint16_t input_past_end = 62;
}  // namespace error

// The segment shown in the place of failure of every report: the program's
// own code; the offset names the failing statement.
inline constexpr std::uint16_t code_segment = 0x1A2F;

struct RunTimeError {
  std::uint16_t code;
  std::optional<std::uint16_t> place;  // offset of the failing statement
};

class Arithmetic;

// Raises the run-time error of a trapped arithmetic condition recorded since
// the last check (overflow and invalid operation: 6, division by zero: 11);
// does nothing when none was recorded.
void raise_pending_fault(Arithmetic& arithmetic);

// The break key at a prompted entry, after the entry moved its cursor to the
// end of the typed text; the break report takes over.
struct BreakKey {};

}  // namespace loncalc::runtime
