/*
 * Each way of ending sets or keeps the error code in the shared run state, prints its report if it
 * has one, and then enters end_program(). That function decides from the state what to wait for
 * and what to put back, so the error code must be set before the call.
 */
#include "program/ending.hpp"

#include <cstdlib>

#include "runtime/errors.hpp"
#include "runtime/messages.hpp"

namespace loncalc::program {
namespace {

ReportWriter writer_for(RunState& run) {
  return ReportWriter(run.platform, run.console);
}

}  // namespace

void end_program(RunState& run, int exit_code) {
  if (run.error_code != 0 && run.error_code < runtime::error::startup_class) {
    ReportWriter out = writer_for(run);
    key_wait(out, run.platform, run.console_check);
  }
  // The console pointer is still null when start-up fails early, and then there is no display to
  // give back.
  if (run.console && run.console->display_used())
    run.platform.restore_display(run.console->print_row(), run.console->print_column());
  if (run.break_checking_switched_off) {
    run.platform.restore_break_checking();
    run.break_checking_switched_off = false;
  }
  run.platform.exit(exit_code);
  // exit() does not come back; the call through the interface hides that.
  std::abort();
}

void end_normally(RunState& run) {
  run.error_code = 0;
  end_program(run, 0);
}

void end_with_error(RunState& run, std::uint16_t code, Place place) {
  run.error_code = code;
  // A fault still pending is taken and dropped before the report is written.
  if (run.arithmetic) static_cast<void>(run.arithmetic->take_fault());
  ReportWriter out = writer_for(run);
  write_error_report(out, code, place);
  end_program(run, 0);
}

void end_with_break(RunState& run) {
  ReportWriter out = writer_for(run);
  run.error_code = runtime::message::break_text;
  write_break_report(out, run.platform);
  end_program(run, 0);
}

void end_with_low_level_fatal(RunState& run, std::uint8_t number) {
  ReportWriter out = writer_for(run);
  write_low_level_fatal(out, number);
  end_program(run, kFatalExitCode);
}

}  // namespace loncalc::program
