#pragma once
// A real interactive shell (bash, with job control) in a real terminal that
// reflows its lines when resized (tmux, on a server of its own): for what
// only a shell does (stops, continues, `kill %1`, `fg`, `bg`) and only such a
// terminal does. Every wait is on content, with a deadline.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace loncalc::test {

class TmuxShell {
 public:
  // False where tmux or bash is missing: the tests that need them skip.
  static bool available();

  TmuxShell(int columns, int rows);
  ~TmuxShell();
  TmuxShell(const TmuxShell&) = delete;
  TmuxShell& operator=(const TmuxShell&) = delete;

  // A command line typed at the prompt and entered.
  void run(std::string_view command_line);
  // Bytes typed as they are, with no Enter.
  void type(std::string_view text);
  void resize(int columns, int rows);

  bool wait_for(const std::function<bool()>& condition,
                std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // The shell's prompt ("$ ") waiting alone on the lowest row in use.
  bool wait_for_prompt();

  // What the pane shows, each row as text without its trailing blanks.
  std::vector<std::string> rows() const;
  bool shows(std::string_view text) const;
  std::string dump() const;  // for failure messages
  // The pane's cursor, 1-based.
  int cursor_row() const;

  // The process the shell runs in the foreground or as its only job; -1
  // when there is none (never to be signalled then: -1 is every process).
  pid_t child() const;
  // The process is stopped (job control).
  static bool stopped(pid_t pid);
  static bool gone(pid_t pid);

  // The terminal's modes as `stty -g` prints them, asked by the shell (the
  // file is written by the shell and read here).
  std::string modes();
  // The pane's key modes as tmux keeps them: "cursor keypad", each 1 when
  // in application (transmit) mode.
  std::string key_modes() const;

 private:
  std::string tmux(const std::string& arguments) const;
  std::string server_;
  std::string socket_;
  std::string modes_file_;
  pid_t shell_ = -1;
};

}  // namespace loncalc::test
