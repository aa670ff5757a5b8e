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
inline constexpr std::uint16_t out_of_memory = 7;
inline constexpr std::uint16_t internal_error = 51;
inline constexpr std::uint16_t device_timeout = 24;
inline constexpr std::uint16_t device_fault = 25;
inline constexpr std::uint16_t out_of_paper = 27;
inline constexpr std::uint16_t device_unavailable = 68;
inline constexpr std::uint16_t permission_denied = 70;
inline constexpr std::uint16_t disk_not_ready = 71;
inline constexpr std::uint16_t disk_media_error = 72;
// Fatal errors of the run time, and of start-up: from startup_class on, a
// report shows no place and the ending makes no key wait.
inline constexpr std::uint16_t out_of_stack_space = 0x9007;
inline constexpr std::uint16_t startup_class = 0x9800;
inline constexpr std::uint16_t requires_dos_2_10 = startup_class;
inline constexpr std::uint16_t initialization_failed = 0x9801;
inline constexpr std::uint16_t startup_out_of_memory = 0x9802;
}  // namespace error

// The segment shown in the place of failure of every report: the program's
// own code; the offset names the failing statement.
inline constexpr std::uint16_t code_segment = 0x1A2F;

struct RunTimeError {
  std::uint16_t code;
  std::optional<std::uint16_t> place;  // offset of the failing statement
};

class Arithmetic;
enum class Fault : std::uint8_t;

// The codes with which the arithmetic unit reports an unmasked exception.
namespace fault_code {
inline constexpr std::uint8_t invalid = 0x81;
inline constexpr std::uint8_t zero_divide = 0x83;
inline constexpr std::uint8_t overflow = 0x84;
inline constexpr std::uint8_t underflow = 0x85;
inline constexpr std::uint8_t inexact = 0x86;
inline constexpr std::uint8_t other = 0x87;
inline constexpr std::uint8_t negative_root = 0x88;
inline constexpr std::uint8_t stack_overflow = 0x8A;
inline constexpr std::uint8_t stack_underflow = 0x8B;
}  // namespace fault_code

// The fault code of a trapped condition (Fault::none has none: 0).
std::uint8_t fault_code_of(Fault fault);
// The run-time error that a fault code raises.
std::uint16_t error_for_fault_code(std::uint8_t code);

// Raises the run-time error of a trapped arithmetic condition recorded since
// the last check (overflow and invalid operation: 6, division by zero: 11);
// does nothing when none was recorded.
void raise_pending_fault(Arithmetic& arithmetic);

// A failure of a device during one of the program's own calls to the
// operating system, as its critical-error report gives it: the kind of
// device, the standard critical-error code and, under version 3 or later, the
// extended error.
struct DeviceFailure {
  enum class Device : std::uint8_t { disk, character } device = Device::character;
  std::uint8_t code = 0;
  int dos_major = 5;
  std::uint8_t extended_error = 0;
};

// The read fault of an input device, the only device failure this program can
// meet (a redirected standard input that fails, the keyboard's terminal that
// hung up), which raises 57 "Device I/O error".
inline constexpr DeviceFailure input_read_fault{DeviceFailure::Device::character, 0x0B};

// The run-time error that a device failure raises: no retry, no prompt. The
// rule is the run-time system's answer to any device failure and is kept
// whole, each of its rows tested, though the program itself only ever hands
// it input_read_fault (from the line editor, for both of its inputs).
std::uint16_t error_for_device_failure(const DeviceFailure& failure);

// The break key at a prompted entry, after the entry moved its cursor to the
// end of the typed text; the break report takes over.
struct BreakKey {};

}  // namespace loncalc::runtime
