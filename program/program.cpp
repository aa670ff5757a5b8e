#include "program/program.hpp"

#include <exception>
#include <optional>

#include "program/ending.hpp"
#include "program/startup.hpp"
#include "runtime/errors.hpp"

namespace loncalc::program {
namespace {

using runtime::code_segment;
namespace error = runtime::error;

// Errors raised by start-up itself, before the dialogue's first statement,
// have no statement of their own: their place is the start of the
// program's code, where control was about to go.
constexpr Place kStartOfCode{code_segment, 0x0000};

// How the dialogue left: its normal end, a run-time error with its place, or
// the break key.
struct Outcome {
  enum class Kind { normal, error, break_key } kind = Kind::normal;
  std::uint16_t code = 0;
  Place place = kStartOfCode;
};

Outcome run_dialogue(const Dialogue& dialogue, Program& program) {
  try {
    dialogue(program);
    return {};
  } catch (const runtime::RunTimeError& error) {
    return {Outcome::Kind::error, error.code, {code_segment, error.place.value_or(0x0000)}};
  } catch (const runtime::BreakKey&) {
    return {Outcome::Kind::break_key};
  } catch (const std::exception&) {
    // A fault of the program itself: reported like a run-time error, so
    // that the ending still gives the terminal back.
    return {Outcome::Kind::error, error::internal_error, kStartOfCode};
  }
}

bool display_set_up(pc::Platform& platform) {
  try {
    static_cast<void>(platform.display_at_start());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void run_program(pc::Platform& platform, const Dialogue& dialogue) {
  if (!version_runs_at_all(platform.dos_version())) platform.exit(0);
  RunState run(platform);

  const std::unique_ptr<runtime::Arithmetic> arithmetic = set_up_arithmetic(platform);
  if (!arithmetic) end_with_low_level_fatal(run, 2);
  run.arithmetic = arithmetic.get();

  if (!version_supported(platform.dos_version()))
    end_with_error(run, error::requires_dos_2_10, kStartOfCode);
  if (!display_set_up(platform)) end_with_error(run, error::initialization_failed, kStartOfCode);
  if (!platform.memory_fits()) end_with_error(run, error::startup_out_of_memory, kStartOfCode);

  // Standard output is asked first, then standard input.
  run.console_check.stdout_console = platform.stdout_is_console();
  run.console_check.stdin_console = platform.stdin_is_console();
  platform.switch_break_checking_off();
  run.break_checking_switched_off = true;

  if (!platform.stack_fits()) end_with_error(run, error::out_of_stack_space, kStartOfCode);

  std::optional<console::Console> console;
  try {
    console.emplace(platform);
  } catch (const std::exception&) {
    end_with_error(run, error::initialization_failed, kStartOfCode);
  }
  run.console = &*console;

  Program program{platform, *console, *arithmetic};
  const Outcome outcome = run_dialogue(dialogue, program);
  switch (outcome.kind) {
    case Outcome::Kind::error:
      end_with_error(run, outcome.code, outcome.place);
    case Outcome::Kind::break_key:
      end_with_break(run);
    case Outcome::Kind::normal:
      break;
  }
  end_normally(run);
}

}  // namespace loncalc::program
