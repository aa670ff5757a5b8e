#pragma once
// The state that start-up leaves for the ending, and the ways into the
// ending sequence: the normal end, the error report, the break report and
// the low-level fatal message.
#include <cstdint>

#include "console/output.hpp"
#include "pc/platform.hpp"
#include "program/reports.hpp"
#include "runtime/arithmetic.hpp"

namespace loncalc::program {

// One for the process. Each item records what start-up has done so far, so
// that the ending puts back only that.
struct RunState {
  explicit RunState(pc::Platform& p) : platform(p) {}

  pc::Platform& platform;
  console::Console* console = nullptr;        // once the console is set up
  runtime::Arithmetic* arithmetic = nullptr;  // once the arithmetic is set up
  ConsoleCheck console_check;                 // both false until the check has run
  bool break_checking_switched_off = false;
  std::uint16_t error_code = 0;
};

inline constexpr int kFatalExitCode = 255;

// The ending sequence: the key wait when the error code is
// neither 0 nor of the start-up class; the display given back when it was
// used; break checking restored when it was switched off; exit.
[[noreturn]] void end_program(RunState& run, int exit_code);

// The dialogue's last statement: error code 0, nothing printed, exit code 0.
[[noreturn]] void end_normally(RunState& run);

// A run-time error: the error code set, the arithmetic reset, the error
// report, then the ending with exit code 0.
[[noreturn]] void end_with_error(RunState& run, std::uint16_t code, Place place);

// The break key at an entry: the break report (error code 0x800D), then the
// ending with exit code 0.
[[noreturn]] void end_with_break(RunState& run);

// The low-level fatal message for `number`, then the ending with exit code
// 255; the error code stays 0, so there is no key wait.
[[noreturn]] void end_with_low_level_fatal(RunState& run, std::uint8_t number);

}  // namespace loncalc::program
