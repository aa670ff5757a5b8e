#pragma once
// The program from its start to its exit: start-up, the dialogue, and the
// ending sequence on every way out (normal end, run-time error report, break
// report, low-level fatal message).
#include <functional>

#include "console/output.hpp"
#include "pc/platform.hpp"
#include "runtime/arithmetic.hpp"

namespace loncalc::program {

// What the dialogue runs on, set up by start-up.
struct Program {
  pc::Platform& platform;
  console::Console& console;
  runtime::Arithmetic& arithmetic;
};

// The dialogue that start-up hands control to; it returns at its normal end.
using Dialogue = std::function<void(Program&)>;

// Start-up, then the dialogue; a run-time error (runtime::RunTimeError) or the
// break key (runtime::BreakKey) thrown out of it goes to its report. Always
// ends through platform.exit() with the exit code.
[[noreturn]] void run_program(pc::Platform& platform, const Dialogue& dialogue);

}  // namespace loncalc::program
