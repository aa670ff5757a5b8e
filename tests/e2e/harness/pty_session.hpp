#pragma once
// The program on a pseudo-terminal, seen through a terminal emulator
// (libvterm): as a user at an xterm-like terminal sees it, started the way a
// shell starts a job (its own process group, in the foreground of the
// terminal, which is its controlling terminal).
//
// Every wait is on content (a condition over the screen, the cursor, the
// captured output or the exit), with a deadline; nothing waits a fixed time
// except the short gaps between keystrokes typed one at a time.
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/exit_status.hpp"
#include "harness/emulator.hpp"
#include "harness/pc_colours.hpp"
#include "harness/pty_job.hpp"

namespace loncalc::test {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds kContentDeadline = 10s;

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  std::vector<std::string> environment{};  // added to the clean environment
  // When set, standard input is a file holding these bytes instead of the
  // terminal.
  std::optional<std::string> stdin_bytes{};
  // Standard output to a pipe (captured) instead of the terminal. The
  // terminal stays the controlling terminal (/dev/tty).
  bool stdout_to_pipe = false;
  // Standard handles closed before the program starts (0, 1, 2).
  std::vector<int> closed_handles{};
  // Signals ignored when the program starts (as under nohup).
  std::vector<int> ignored_signals{};
  // A command that runs the program, put before its path (a tracer).
  std::vector<std::string> wrapper{};
  // The emulator's own colours black on white (see use_light_theme).
  bool light_theme = false;
  // Alt sent as an Esc prefix before the program starts, as a user's own
  // settings may have it (xterm's metaSendsEscape resource).
  bool meta_sends_escape = false;
  // At each stop the job's leader does what a shell does: takes the
  // terminal's foreground back, and its modes as before the program.
  bool shell_takes_the_terminal_at_a_stop = false;
};

class PtySession {
 public:
  explicit PtySession(PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // --- input ---------------------------------------------------------------
  void send(std::string_view bytes);  // as one write to the terminal
  // Each key its own write, with a short gap after each (typed one at a time).
  void type(const std::vector<std::string_view>& keys, std::chrono::milliseconds gap = 25ms);
  void signal(int signal_number);  // to the program's process
  // The window resized: the emulator's screen first, then the terminal's
  // size, which the system signals to the program (SIGWINCH).
  void resize(int rows, int columns);
  // Only the size the terminal reports, say 0 x 0, signalled the same way;
  // the emulator keeps its screen.
  void report_size(int rows, int columns);
  // Bytes put into the emulator as if another program had written them to
  // the terminal (a shell, while the program is stopped).
  void feed_emulator(std::string_view bytes);
  // The terminal goes away: its other side (the master) is closed, as when
  // the terminal's window is closed. What the program writes afterwards is
  // lost; its exit is still seen.
  void hang_up();

  // --- waiting -------------------------------------------------------------
  bool wait_for(const std::function<bool()>& condition,
                std::chrono::milliseconds deadline = kContentDeadline);
  // The same for a condition on the program's state that no output marks
  // (see sleeping, signal_pending): looked at every tenth of a millisecond.
  bool wait_for_state(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = kContentDeadline);
  bool wait_for_text(std::string_view text, std::chrono::milliseconds deadline = kContentDeadline);
  // The line editor waiting for a key: `prompt` at the start of `row`, the
  // cursor shown at `row`, `column`.
  bool wait_for_entry(int row, std::string_view prompt, int column,
                      std::chrono::milliseconds deadline = kContentDeadline);
  bool wait_for_exit(std::chrono::milliseconds deadline = kContentDeadline);
  bool wait_until_stopped(std::chrono::milliseconds deadline = kContentDeadline);

  // --- what there is to see --------------------------------------------------
  int rows() const { return terminal_.rows(); }
  int columns() const { return terminal_.columns(); }
  // 1-based; every cell, blanks included, as UTF-8
  std::string row_text(int row) const { return terminal_.row_text(row); }
  bool screen_contains(std::string_view text) const { return terminal_.screen_contains(text); }
  TerminalCell cell(int row, int column) const { return terminal_.cell(row, column); }
  std::uint32_t background_rgb(int row, int column) const {
    return terminal_.background_rgb(row, column);
  }
  CursorState cursor() const { return terminal_.cursor(); }
  bool alternate_screen_used() const { return terminal_.alternate_screen_used(); }
  int bells() const { return terminal_.bells(); }  // BEL characters the terminal has received
  std::string screen_dump() const;                 // rows and cursor, for failure messages

  const termios& modes_before() const { return modes_before_; }
  // The terminal's key modes before the program started, and now.
  const KeyModes& key_modes_before() const { return key_modes_before_; }
  KeyModes key_modes() { return terminal_.key_modes(); }
  termios modes_now() const;                                               // of the terminal, now
  const std::string& terminal_output() const { return terminal_output_; }  // every byte received
  const std::string& stdout_bytes() const { return stdout_bytes_; }        // when redirected
  std::optional<ExitStatus> exit_status() const;
  bool finished() const { return job_.ended() && !stdout_open(); }
  bool stopped() const;                                 // the program is stopped (job control)
  int stops() const { return job_.reports().stops(); }  // how often it has stopped
  // The program waits in the system (sleeping: for input, a timeout, a
  // signal), as /proc shows it.
  bool sleeping() const;
  // A signal sent to the program that it has not taken yet.
  bool signal_pending(int signal_number) const;
  int unread_input() const;  // bytes typed that the program has not read yet
  pid_t program_pid() const { return job_.reports().job(); }

 private:
  void start(const PtyOptions& options);
  void pump(std::chrono::milliseconds timeout);
  void pump_for(std::chrono::milliseconds duration);
  void answer(std::string_view bytes);
  bool stdout_open() const { return stdout_pipe_ && job_.pipe_open(*stdout_pipe_); }

  TerminalEmulator terminal_;
  PtyJob job_;  // the slave is kept open there, for the terminal's modes
  std::optional<std::size_t> stdout_pipe_;
  termios modes_before_{};
  KeyModes key_modes_before_{};
  std::string terminal_output_;
  std::string stdout_bytes_;
};

// The termios fields compared one by one, for a failure message; empty when
// the two are byte-identical.
std::string modes_difference(const termios& before, const termios& after);

}  // namespace loncalc::test
