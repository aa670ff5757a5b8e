#pragma once
// A job on a pseudo-terminal (see pty.hpp), and the one loop that reads what
// it gives back: the terminal's output, the pipes the test reads beside it
// and the job leader's reports. The end-to-end session and the in-process
// terminal runs are both made on it.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

#include "harness/pty.hpp"

namespace loncalc::test {

class PtyJob {
 public:
  using Sink = std::function<void(std::string_view)>;

  // A new pseudo-terminal of the size, in `modes` (the system's defaults
  // when null); nothing runs on it yet.
  PtyJob(int rows, int columns, const termios* modes = nullptr);
  // Kills the job's process group if it has not ended, and waits for its
  // leader.
  ~PtyJob();
  PtyJob(const PtyJob&) = delete;
  PtyJob& operator=(const PtyJob&) = delete;

  // Where the terminal's output goes, as it is read.
  void on_terminal_output(Sink sink) { terminal_sink_ = std::move(sink); }
  // A pipe's read end read beside the terminal until its end, then closed
  // here; the job's copy of the write end is the caller's to close. Returns
  // the pipe's number for pipe_open.
  std::size_t read_pipe(int fd, Sink sink);
  bool pipe_open(std::size_t pipe) const { return pipes_[pipe].fd >= 0; }
  // Starts `body` as the job (see start_job).
  void start(const std::function<void()>& body,
             AtAStop at_a_stop = AtAStop::job_keeps_the_terminal);

  // Reads whatever is ready, waiting at most `timeout` for something.
  void pump(std::chrono::milliseconds timeout);
  // Pumps until `done` holds (true) or the deadline passes (false).
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline);
  // Everything the terminal holds for reading now.
  void read_terminal();

  // Writes all the bytes to the terminal, as typed; while the terminal's
  // input is full, the job's output is read, so that a job that is itself
  // writing is never stuck. False when the terminal refuses them.
  bool type(std::string_view bytes);
  // Sends a signal to the job's process, once it has been reported and
  // until it ends.
  void signal(int signal_number) const;
  // Closes the terminal's other side, as when its window is closed.
  void hang_up();

  const PseudoTerminal& terminal() const { return pty_; }
  const JobReports& reports() const { return reports_; }
  bool ended() const { return reports_.wait_status().has_value(); }
  // The reports pipe is still open (the leader has not ended).
  bool reporting() const { return job_.reports >= 0; }

 private:
  struct Pipe {
    int fd;
    Sink sink;
  };
  void read_all(int fd, const Sink& sink, bool& at_end);

  PseudoTerminal pty_;
  Job job_;
  JobReports reports_;
  Sink terminal_sink_;
  bool terminal_readable_ = true;
  std::vector<Pipe> pipes_;
};

}  // namespace loncalc::test
