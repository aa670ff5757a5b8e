#pragma once
// What both kinds of run need to start the program in a child process:
// argument and environment arrays prepared before fork (the child only calls
// async-signal-safe functions), and the plumbing of terminal/process.hpp (a
// clean signal state, files and pipes).
#include <string>
#include <string_view>
#include <vector>

#include "harness/process.hpp"

namespace loncalc::test {

// The program's path: the build's, or the one LONCALC_E2E_PROGRAM names (the
// installed program, or a script that runs a cross-built one under its
// emulator).
const char* program_path();

// A clean environment: only TERM=xterm-256color and the entries given
// ("NAME=value", or any raw entry such as "no87=x").
std::vector<std::string> clean_environment(const std::vector<std::string>& extra);

// argv and envp as the exec call wants them; the strings live as long as this.
// A wrapper command, when given, runs the program (its arguments, then the
// program's path).
class ExecImage {
 public:
  explicit ExecImage(std::vector<std::string> environment, std::vector<std::string> wrapper = {});
  [[noreturn]] void exec() const;  // in the child; _exit(127) when exec fails

 private:
  std::string path_;
  std::vector<std::string> wrapper_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// What the child changes last before exec, once its handles are in place:
// standard handles closed, signals ignored. apply() is async-signal-safe.
struct ChildHandles {
  std::vector<int> closed;
  std::vector<int> ignored_signals;
  void apply() const;
};

}  // namespace loncalc::test
