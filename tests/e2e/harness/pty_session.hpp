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
#include <vterm.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/exit_status.hpp"

namespace loncalc::e2e {

class ExecImage;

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
};

// One cell as the emulator holds it. A colour is the terminal's palette
// index, or kDefaultColour when the terminal's default colour was left in
// place, or kOtherColour (a direct RGB colour).
struct TerminalCell {
  static constexpr int kDefaultColour = -1;
  static constexpr int kOtherColour = -2;
  char32_t glyph = 0;  // 0 for a cell never written (shown blank)
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool blink = false;
};

struct CursorState {
  int row = 0;     // 1-based
  int column = 0;  // 1-based
  bool visible = true;
  int shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool blink = true;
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

  // --- waiting -------------------------------------------------------------
  bool wait_for(const std::function<bool()>& condition,
                std::chrono::milliseconds deadline = kContentDeadline);
  bool wait_for_text(std::string_view text, std::chrono::milliseconds deadline = kContentDeadline);
  // The line editor waiting for a key: `prompt` at the start of `row`, the
  // cursor shown at `row`, `column`.
  bool wait_for_entry(int row, std::string_view prompt, int column,
                      std::chrono::milliseconds deadline = kContentDeadline);
  bool wait_for_exit(std::chrono::milliseconds deadline = kContentDeadline);
  bool wait_until_stopped(std::chrono::milliseconds deadline = kContentDeadline);

  // --- what there is to see --------------------------------------------------
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  std::string row_text(int row) const;  // 1-based; every cell, blanks included, as UTF-8
  bool screen_contains(std::string_view text) const;
  TerminalCell cell(int row, int column) const;
  CursorState cursor() const;
  bool alternate_screen_used() const { return alternate_screen_used_; }
  int bells() const { return bells_; }  // BEL characters the terminal has received
  std::string screen_dump() const;      // rows and cursor, for failure messages

  const termios& modes_before() const { return modes_before_; }
  termios modes_now() const;                                               // of the terminal, now
  const std::string& terminal_output() const { return terminal_output_; }  // every byte received
  const std::string& stdout_bytes() const { return stdout_bytes_; }        // when redirected
  std::optional<ExitStatus> exit_status() const { return status_; }
  bool finished() const { return status_.has_value() && !stdout_open(); }
  bool stopped() const;  // the program is stopped (job control)
  pid_t program_pid() const { return program_; }

 private:
  void start(const PtyOptions& options);
  [[noreturn]] void run_job_leader(int stdin_fd, int stdout_fd, int sync_fds[2], int info_fd,
                                   const ExecImage& image);
  void pump(std::chrono::milliseconds timeout);
  void pump_for(std::chrono::milliseconds duration);
  void read_master();
  void read_stdout_pipe();
  void read_info_pipe();
  void send_raw(std::string_view bytes);
  bool stdout_open() const { return stdout_pipe_ >= 0; }
  void stop_program();

  static int on_settermprop(VTermProp prop, VTermValue* value, void* user);
  static int on_bell(void* user);
  static void on_output(const char* bytes, std::size_t length, void* user);

  int rows_;
  int columns_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool cursor_blink_ = true;
  bool alternate_screen_used_ = false;
  int bells_ = 0;

  int master_ = -1;
  bool master_readable_ = true;
  int slave_ = -1;  // kept open here, for the terminal's modes
  int stdout_pipe_ = -1;
  int info_pipe_ = -1;  // from the job leader: the program's pid, then its wait status
  std::string info_bytes_;
  pid_t leader_ = -1;
  pid_t program_ = -1;
  termios modes_before_{};
  std::optional<ExitStatus> status_;
  std::string terminal_output_;
  std::string stdout_bytes_;
};

// The termios fields compared one by one, for a failure message; empty when
// the two are byte-identical.
std::string modes_difference(const termios& before, const termios& after);

// The PC colour of a terminal palette index (PC blue 1 is terminal 4, PC red
// 4 is terminal 1, and so on; 8 to 15 the bright forms); -1 for no index.
int pc_colour_of(int terminal_index);

}  // namespace loncalc::e2e
