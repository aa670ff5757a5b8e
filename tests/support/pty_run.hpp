#pragma once
// A small program (a function) run on the real platform in a
// pseudo-terminal, as a job that a shell started (so that it can be stopped
// and continued). The program talks back through a side channel of short
// text lines; each stop of the job adds the line "stopped".
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "harness/process.hpp"
#include "harness/pty.hpp"

namespace loncalc::test {

// The program's end of the side channel.
class Side {
 public:
  explicit Side(int fd) : fd_(fd) {}
  void say(std::string_view line) const {
    std::string text(line);
    text += '\n';
    write_all(fd_, text);
  }

 private:
  int fd_;
};

class PtyRun {
 public:
  using Program = std::function<int(Side&)>;  // returns the exit code when it returns at all

  explicit PtyRun(Program program, int rows = 25, int columns = 80) {
    const termios modes = shell_modes();
    pty_ = open_pseudo_terminal(rows, columns, &modes);
    ::tcgetattr(pty_.master, &found_);
    int side[2];
    make_pipe(side);
    job_ = start_job(pty_, [&] {
      Side channel(side[1]);
      ::_exit(program(channel));
    });
    ::close(side[1]);
    side_ = side[0];
    run_until([&] { return reports_.job() > 0 || job_.reports < 0; });
  }
  ~PtyRun() {
    if (job_.leader > 0 && !finished_) {
      if (reports_.job() > 0) {
        ::kill(-reports_.job(), SIGKILL);
        ::kill(-reports_.job(), SIGCONT);
      } else {
        ::kill(job_.leader, SIGKILL);
      }
      ::waitpid(job_.leader, nullptr, 0);
    }
    for (int fd : {pty_.master, pty_.slave, side_, job_.reports})
      if (fd >= 0) ::close(fd);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return job_.leader > 0 && pty_.master >= 0 && reports_.job() > 0; }

  // Waits (at most a generous guard time) until the side channel has the line.
  bool wait_for_line(std::string_view line) {
    return run_until([&] { return has_line(line); });
  }
  // Waits until the terminal output from `from` on contains the text.
  bool wait_for_output(std::string_view text, std::size_t from) {
    return run_until([&] { return output.find(text, from) != std::string::npos; });
  }
  bool has_line(std::string_view line) const {
    return ("\n" + side_text).find("\n" + std::string(line) + "\n") != std::string::npos;
  }

  void type(std::string_view bytes) const { write_all(pty_.master, bytes); }
  void signal(int s) const {
    if (reports_.job() > 0) ::kill(reports_.job(), s);  // never kill(-1, ...)
  }
  termios modes() const {
    termios t{};
    ::tcgetattr(pty_.master, &t);
    return t;
  }
  void set_modes(const termios& t) const { ::tcsetattr(pty_.master, TCSANOW, &t); }
  const termios& found() const { return found_; }

  // Waits for the end: the program's exit code, or 100 plus the signal that
  // ended it. -1 when it did not end in time.
  int finish() {
    if (!run_until([&] { return reports_.wait_status().has_value(); })) return -1;
    ::waitpid(job_.leader, nullptr, 0);
    finished_ = true;
    drain();
    const int status = *reports_.wait_status();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 100 + WTERMSIG(status) : -2;
  }

  std::string output;     // what the program sent to the terminal
  std::string side_text;  // the side channel's lines

 private:
  void drain() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(pty_.master, buffer, sizeof buffer);
      if (n <= 0) break;
      output.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // Reads the terminal, the side channel and the job's reports until done()
  // holds; the guard time only keeps a broken program from hanging the
  // tests.
  bool run_until(const std::function<bool()>& done) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buffer[4096];
    while (!done()) {
      if (std::chrono::steady_clock::now() > guard) return false;
      pollfd fds[3] = {{pty_.master, POLLIN, 0}, {side_, POLLIN, 0}, {job_.reports, POLLIN, 0}};
      if (::poll(fds, 3, 50) < 0) continue;
      if (fds[0].revents & POLLIN) {
        const ssize_t n = ::read(pty_.master, buffer, sizeof buffer);
        if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
      }
      if (fds[1].revents & POLLIN) {
        const ssize_t n = ::read(side_, buffer, sizeof buffer);
        if (n > 0) side_text.append(buffer, static_cast<std::size_t>(n));
      }
      if (fds[2].revents & (POLLIN | POLLHUP)) {
        const int stops = reports_.stops();
        if (!read_reports(job_.reports, reports_)) {
          ::close(job_.reports);
          job_.reports = -1;
        }
        for (int s = stops; s < reports_.stops(); ++s) side_text += "stopped\n";
      }
    }
    return true;
  }

  PseudoTerminal pty_;
  Job job_;
  JobReports reports_;
  int side_ = -1;
  termios found_{};
  bool finished_ = false;
};

inline bool same_modes(const termios& a, const termios& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace loncalc::test
