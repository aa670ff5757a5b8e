#pragma once
// A run with no terminal at all: the program in its own session without a
// controlling terminal (so its screen is headless), standard input from a
// file or a pipe, standard output and standard error to pipes.
#include <chrono>
#include <string>
#include <vector>

#include "e2e/harness/exit_status.hpp"

namespace loncalc::test {

struct RedirectedOptions {
  std::string input;                       // what standard input holds
  bool input_through_pipe = false;         // a pipe instead of a file
  std::vector<std::string> environment{};  // added to the clean environment
  std::chrono::milliseconds deadline{20000};
  // Standard output a pipe whose reading end is closed at once: every write
  // the program makes is refused.
  bool output_refused = false;
  // Standard input a directory: every read of it fails.
  bool input_fails = false;
  // Standard handles closed before the program starts (0, 1, 2).
  std::vector<int> closed_handles{};
};

struct RedirectedResult {
  std::string output;  // every byte of standard output
  std::string errors;  // standard error, for failure messages
  ExitStatus status;
  bool timed_out = false;  // killed at the deadline
};

RedirectedResult run_redirected(const RedirectedOptions& options);

// Bytes shown readably in a failure message: \r, \n, \x07 and other control
// bytes escaped.
std::string printable(const std::string& bytes);

}  // namespace loncalc::test
