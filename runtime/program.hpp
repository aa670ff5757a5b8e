#pragma once
// The program from its start to its exit: start-up, the dialogue, and the
// ending sequence on every way out (normal end, run-time error report, break
// report, low-level fatal message).
#include "console/output.hpp"
#include "pc/platform.hpp"
#include "runtime/arithmetic.hpp"

namespace loncalc::runtime {

// What the dialogue runs on, set up by start-up.
struct Program {
  pc::Platform& platform;
  console::Console& console;
  Arithmetic& arithmetic;
};

using Dialogue = void (*)(Program&);

// Start-up, then the dialogue; a run-time error (runtime::RunTimeError) or the
// break key (runtime::BreakKey) thrown out of it goes to its report. Always
// ends through platform.exit() with the exit code.
[[noreturn]] void run_program(pc::Platform& platform, Dialogue dialogue);

}  // namespace loncalc::runtime
