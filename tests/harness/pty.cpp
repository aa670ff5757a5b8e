#include "harness/pty.hpp"

#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "harness/process.hpp"

namespace loncalc::test {
namespace {

// One report of the leader: what happened and its value.
enum class Report : int { job_started, job_stopped, job_ended };

// Sent as raw memory, which works because both ends are forks of one program and share its layout.
struct ReportRecord {
  Report what;
  int value;  // the pid, the stopping signal, or the wait status
};

void send_report(int fd, Report what, int value) {
  const ReportRecord record{what, value};
  write_all(fd, std::string_view(reinterpret_cast<const char*>(&record), sizeof record));
}

[[noreturn]] void run_job(const PseudoTerminal& terminal, int go,
                          const std::function<void()>& body) {
  // The leader makes the same call for the job, so the group exists whichever process runs first.
  setpgid(0, 0);
  char byte = 0;
  // Holds the job back until the leader has made its group the foreground one; before that,
  // reading the terminal could stop it with SIGTTIN.
  while (read(go, &byte, 1) < 0 && errno == EINTR) {
  }
  // The signals the leader ignores were inherited through fork and would stay ignored across exec.
  reset_signals_in_child();
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  // dup2 leaves close-on-exec off on the copies, so 0, 1 and 2 survive exec while the original
  // descriptor does not.
  dup2(terminal.slave, 0);
  dup2(terminal.slave, 1);
  dup2(terminal.slave, 2);
  body();
  _exit(127);
}

// The leader: a session on the terminal, the job in its foreground, and a
// report of everything that happens to the job until it ends.
[[noreturn]] void run_leader(const PseudoTerminal& terminal, int report,
                             const std::function<void()>& body, AtAStop at_a_stop) {
  close(terminal.master);
  setsid();
  ioctl(terminal.slave, TIOCSCTTY, 0);
  termios shells_modes{};
  tcgetattr(terminal.slave, &shells_modes);
  for (int signal_number : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT, SIGHUP})
    signal(signal_number, SIG_IGN);
  int go[2];
  if (pipe(go) != 0) _exit(126);
  const pid_t job = fork();
  if (job == 0) {
    close(go[1]);
    close(report);
    run_job(terminal, go[0], body);
  }
  if (job < 0) _exit(126);
  setpgid(job, job);
  tcsetpgrp(terminal.slave, job);
  write_all(go[1], "g");
  send_report(report, Report::job_started, job);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) != job) {
      if (errno == EINTR) continue;
      _exit(125);
    }
    if (WIFSTOPPED(status)) {
      if (at_a_stop == AtAStop::shell_takes_it_back) {
        tcsetpgrp(terminal.slave, getpgrp());
        tcsetattr(terminal.slave, TCSADRAIN, &shells_modes);
      }
      send_report(report, Report::job_stopped, WSTOPSIG(status));
      continue;
    }
    send_report(report, Report::job_ended, status);
    _exit(0);
  }
}

}  // namespace

PseudoTerminal open_pseudo_terminal(int rows, int columns, const termios* modes) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  PseudoTerminal terminal;
  termios copy{};
  if (modes) copy = *modes;
  if (openpty(&terminal.master, &terminal.slave, nullptr, modes ? &copy : nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  set_cloexec(terminal.master);
  set_cloexec(terminal.slave);
  set_nonblocking(terminal.master);
  return terminal;
}

termios shell_modes() {
  termios cooked{};
  cooked.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_cflag = CS8 | CREAD | B38400;
  cooked.c_lflag = ECHO | ECHOE | ECHOK | ICANON | ISIG | IEXTEN;
  cooked.c_cc[VINTR] = 3;
  cooked.c_cc[VQUIT] = 0x1C;
  cooked.c_cc[VERASE] = 0x7F;
  cooked.c_cc[VKILL] = 0x15;
  cooked.c_cc[VEOF] = 4;
  cooked.c_cc[VSUSP] = 0x1A;
  cooked.c_cc[VMIN] = 1;
  cfsetspeed(&cooked, B38400);
  return cooked;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

Job start_job(const PseudoTerminal& terminal, const std::function<void()>& body,
              AtAStop at_a_stop) {
  int report[2];
  make_pipe(report);
  const pid_t leader = fork();
  if (leader < 0) throw std::runtime_error("fork failed");
  if (leader == 0) {
    close(report[0]);
    run_leader(terminal, report[1], body, at_a_stop);
  }
  close(report[1]);
  return {leader, report[0]};
}

// A read may cut a record in two, so the remainder waits in pending_. With 8-byte records, 12
// bytes decode one record and keep 4 bytes for the next call.
void JobReports::take(std::string_view bytes) {
  pending_.append(bytes);
  while (pending_.size() >= sizeof(ReportRecord)) {
    ReportRecord record{};
    std::memcpy(&record, pending_.data(), sizeof record);
    pending_.erase(0, sizeof record);
    switch (record.what) {
      case Report::job_started:
        job_ = record.value;
        break;
      case Report::job_stopped:
        ++stops_;
        break;
      case Report::job_ended:
        wait_status_ = record.value;
        break;
    }
  }
}

// Does a single read on a blocking descriptor, so call it when poll has shown the pipe ready. An
// error other than EINTR or EAGAIN counts as the end.
bool read_reports(int fd, JobReports& reports) {
  char buffer[256];
  const ssize_t count = read(fd, buffer, sizeof buffer);
  if (count > 0) {
    reports.take(std::string_view(buffer, static_cast<std::size_t>(count)));
    return true;
  }
  return count < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace loncalc::test
