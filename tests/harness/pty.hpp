#pragma once
// A pseudo-terminal, and a job started on it the way an interactive shell
// starts one: a leader process that has the terminal as its controlling
// terminal and ignores the job-control signals, and the job in a process
// group of its own in the terminal's foreground (a program alone in an
// orphaned process group could not be stopped by SIGTSTP). The leader
// reports the job's pid, each time it stops, and how it ended.
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace loncalc::test {

struct PseudoTerminal {
  int master = -1;  // non-blocking
  int slave = -1;
};

// Opens a pseudo-terminal of the size, in `modes` (the system's defaults
// when null); both ends close-on-exec.
PseudoTerminal open_pseudo_terminal(int rows, int columns, const termios* modes = nullptr);

// The modes a shell leaves a terminal in for the program it starts: canonical
// input with echo, signals on, the usual control characters.
termios shell_modes();

// Two sets of modes alike, field by field: the bytes of padding between the
// fields hold whatever a copy left there (clang's copies leave other bytes
// than GCC's), so the structures' bytes cannot be compared whole.
bool same_modes(const termios& a, const termios& b);

struct Job {
  pid_t leader = -1;
  int reports = -1;  // read end of the leader's reports (see JobReports)
};

// What the leader does when the job stops: nothing (the job keeps the
// terminal's foreground and modes, for a test that continues it itself), or
// what an interactive shell does: takes the foreground back and puts the
// terminal's modes as it found them before the job started. A job continued
// after that is in the background.
enum class AtAStop { job_keeps_the_terminal, shell_takes_it_back };

// Starts `body` as a job on the terminal whose ends are given. In the job's
// process standard input, output and error are the terminal, the signals are
// reset and core files are off; `body` may redirect them and must end by exec
// or _exit. The master end is closed in the children.
Job start_job(const PseudoTerminal& terminal, const std::function<void()>& body,
              AtAStop at_a_stop = AtAStop::job_keeps_the_terminal);

// The leader's reports, decoded as their bytes arrive.
class JobReports {
 public:
  void take(std::string_view bytes);
  pid_t job() const { return job_; }  // -1 until reported
  int stops() const { return stops_; }
  std::optional<int> wait_status() const { return wait_status_; }  // once it ended

 private:
  std::string pending_;
  pid_t job_ = -1;
  int stops_ = 0;
  std::optional<int> wait_status_;
};

// Reads what the report pipe holds into `reports`; false once the pipe has
// reached its end.
bool read_reports(int fd, JobReports& reports);

}  // namespace loncalc::test
