#include "harness/pty_job.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "harness/process.hpp"

namespace loncalc::test {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as no limit. Less than a millisecond
// truncates to 0, which pump_until treats as the deadline passed.
std::chrono::milliseconds until(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

}  // namespace

PtyJob::PtyJob(int rows, int columns, const termios* modes)
    : pty_(open_pseudo_terminal(rows, columns, modes)) {}

PtyJob::~PtyJob() {
  if (job_.leader > 0) {
    if (!ended()) {
      // Without a reported pid there is no group to address, so the leader itself is killed.
      const pid_t job = reports_.job();
      // The whole group: a program run under a tracer is not the job itself.
      if (job > 0) {
        ::kill(-job, SIGKILL);
        ::kill(-job, SIGCONT);
      } else {
        ::kill(job_.leader, SIGKILL);
      }
    }
    while (::waitpid(job_.leader, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  for (int fd : {pty_.master, pty_.slave, job_.reports})
    if (fd >= 0) ::close(fd);
  for (const Pipe& p : pipes_)
    if (p.fd >= 0) ::close(p.fd);
}

std::size_t PtyJob::read_pipe(int fd, Sink sink) {
  set_nonblocking(fd);
  pipes_.push_back({fd, std::move(sink)});
  // The number stays valid because a finished pipe keeps its slot with fd -1.
  return pipes_.size() - 1;
}

void PtyJob::start(const std::function<void()>& body, AtAStop at_a_stop) {
  job_ = start_job(pty_, body, at_a_stop);
}

// Reads until EAGAIN, so the descriptor must be non-blocking or the last read would hang. Any
// error but EINTR and EAGAIN counts as the end.
void PtyJob::read_all(int fd, const Sink& sink, bool& at_end) {
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
      if (sink) sink(std::string_view(buffer, static_cast<std::size_t>(count)));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      at_end = count == 0 || errno != EAGAIN;
      return;
    }
  }
}

void PtyJob::read_terminal() {
  if (!terminal_readable_ || pty_.master < 0) return;
  bool at_end = false;
  read_all(pty_.master, terminal_sink_, at_end);
  // Not expected while the slave is held open here.
  if (at_end) terminal_readable_ = false;
}

void PtyJob::pump(std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  // Slot 0 is the terminal, slot 1 the reports, and pipe i sits at i + 2. A sink must not call
  // read_pipe, as that would change pipes_ during the loop below.
  fds.push_back({terminal_readable_ ? pty_.master : -1, POLLIN, 0});
  fds.push_back({job_.reports, POLLIN, 0});
  for (const Pipe& p : pipes_) fds.push_back({p.fd, POLLIN, 0});
  if (::poll(fds.data(), fds.size(), static_cast<int>(timeout.count())) <= 0) return;
  // Any event leads to a read, not just POLLIN: a bare hang-up has to be read to discover the end.
  if (fds[0].revents) read_terminal();
  for (std::size_t i = 0; i < pipes_.size(); ++i) {
    if (!fds[i + 2].revents) continue;
    bool at_end = false;
    read_all(pipes_[i].fd, pipes_[i].sink, at_end);
    if (at_end) {
      ::close(pipes_[i].fd);
      pipes_[i].fd = -1;
    }
  }
  if (fds[1].revents) {
    // Remembered so that the final drain runs once, on the pump in which the job's end arrives.
    const bool had_ended = ended();
    if (!read_reports(job_.reports, reports_)) {
      ::close(job_.reports);
      job_.reports = -1;
    }
    // Everything the job wrote is in the terminal by now; a read on the
    // master side waits for the terminal's pending buffer work, so this
    // drains it all.
    if (!had_ended && ended()) read_terminal();
  }
}

bool PtyJob::pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!done()) {
    const auto left = until(end);
    if (left.count() == 0) return false;
    // The cap lets `done` be tested again even when nothing arrives. A quiet 120 ms deadline is
    // waited out in steps of about 50, 50 and 20 ms.
    pump(std::min(left, std::chrono::milliseconds(50)));
  }
  return true;
}

bool PtyJob::type(std::string_view bytes) {
  if (pty_.master < 0) return false;
  // Pumping while the input is full runs the sinks from within this call.
  return write_all(pty_.master, bytes, [this] { pump(std::chrono::milliseconds(10)); });
}

void PtyJob::signal(int signal_number) const {
  const pid_t job = reports_.job();
  // Once the leader has collected the job its pid may be reused, hence the check for its end. Only
  // the job's process is signalled, not its group as in the destructor.
  if (job > 0 && !ended()) ::kill(job, signal_number);  // never kill(-1, ...)
}

void PtyJob::hang_up() {
  if (pty_.master < 0) return;
  ::close(pty_.master);
  // The leader and the job closed their own copies, so this was the last one and the terminal
  // hangs up. The -1 makes later calls of type and read_terminal do nothing.
  pty_.master = -1;
  terminal_readable_ = false;
}

}  // namespace loncalc::test
