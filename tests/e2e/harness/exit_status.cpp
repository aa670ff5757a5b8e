/*
 * Translates the status from a wait call into an ExitStatus and words it for test messages.
 */
#include "e2e/harness/exit_status.hpp"

#include <sys/wait.h>

#include <cstring>

namespace loncalc::test {

ExitStatus ExitStatus::from_wait_status(int status) {
  if (WIFEXITED(status)) return exit_code(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return killed_by(WTERMSIG(status));
  // A stopped or continued process has not ended; the defaults make describe() say "no exit
  // status".
  return {};
}

std::string ExitStatus::describe() const {
  if (exited) return "exit code " + std::to_string(code);
  if (signal != 0) return std::string("terminated by signal ") + strsignal(signal);
  return "no exit status";
}

}  // namespace loncalc::test
