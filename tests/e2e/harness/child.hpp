#pragma once
// What both kinds of run need to start the program in a child process:
// argument and environment arrays prepared before fork (the child only calls
// async-signal-safe functions), a clean signal state, and files and pipes.
#include <string>
#include <string_view>
#include <vector>

namespace loncalc::e2e {

// The program's path: LONCALC_PROGRAM from the environment when set, else
// the one the build made.
const char* program_path();

// A clean environment: only TERM=xterm-256color and the entries given
// ("NAME=value", or any raw entry such as "no87=x").
std::vector<std::string> clean_environment(const std::vector<std::string>& extra);

// argv and envp as the exec call wants them; the strings live as long as this.
class ExecImage {
 public:
  explicit ExecImage(std::vector<std::string> environment);
  [[noreturn]] void exec() const;  // in the child; _exit(127) when exec fails

 private:
  std::string path_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// Every signal back to its default action and none blocked, as a freshly
// started program expects (ignored signals would survive exec).
void reset_signals_in_child();

// A file (already unlinked) that holds the bytes, open for reading at its
// start; close-on-exec.
int file_holding(std::string_view bytes);

// A pipe with both ends close-on-exec: [0] read end, [1] write end.
void make_pipe(int fds[2]);

// Writes all bytes, retrying after short writes and EINTR; false on error.
bool write_all(int fd, std::string_view bytes);

}  // namespace loncalc::e2e
