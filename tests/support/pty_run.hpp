#pragma once
// A small program (a function) run on the real platform in a
// pseudo-terminal, as a job that a shell started (so that it can be stopped
// and continued). The program talks back through a side channel of short
// text lines; each stop of the job adds the line "stopped".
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
#include "harness/pty_job.hpp"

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

  explicit PtyRun(Program program, int rows = 25, int columns = 80,
                  AtAStop at_a_stop = AtAStop::job_keeps_the_terminal)
      : job_(rows, columns, &kShellModes) {
    ::tcgetattr(job_.terminal().master, &found_);
    job_.on_terminal_output([this](std::string_view bytes) { output.append(bytes); });
    int side[2];
    make_pipe(side);
    job_.read_pipe(side[0], [this](std::string_view bytes) { side_text.append(bytes); });
    job_.start(
        [&] {
          Side channel(side[1]);
          ::_exit(program(channel));
        },
        at_a_stop);
    ::close(side[1]);
    run_until([&] { return job_.reports().job() > 0 || !job_.reporting(); });
  }

  bool started() const { return job_.terminal().master >= 0 && job_.reports().job() > 0; }

  // Waits (at most a generous guard time) until the side channel has the
  // line, that many times.
  bool wait_for_line(std::string_view line, int times = 1) {
    return run_until([&] { return lines(line) >= times; });
  }
  // Waits until the terminal output from `from` on contains the text.
  bool wait_for_output(std::string_view text, std::size_t from) {
    return run_until([&] { return output.find(text, from) != std::string::npos; });
  }
  bool has_line(std::string_view line) const { return lines(line) > 0; }
  int lines(std::string_view line) const {
    const std::string text = "\n" + side_text;
    const std::string whole = "\n" + std::string(line) + "\n";
    int count = 0;
    for (std::size_t at = text.find(whole); at != std::string::npos; at = text.find(whole, at + 1))
      ++count;
    return count;
  }

  void type(std::string_view bytes) { job_.type(bytes); }
  void signal(int s) const { job_.signal(s); }
  termios modes() const {
    termios t{};
    ::tcgetattr(job_.terminal().master, &t);
    return t;
  }
  void set_modes(const termios& t) const { ::tcsetattr(job_.terminal().master, TCSANOW, &t); }
  const termios& found() const { return found_; }

  // Waits for the end: the program's exit code, or 100 plus the signal that
  // ended it. -1 when it did not end in time.
  int finish() {
    if (!run_until([&] { return job_.ended(); })) return -1;
    job_.read_terminal();
    const int status = *job_.reports().wait_status();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 100 + WTERMSIG(status) : -2;
  }

  std::string output;     // what the program sent to the terminal
  std::string side_text;  // the side channel's lines

 private:
  inline static const termios kShellModes = shell_modes();

  // Reads the terminal, the side channel and the job's reports until done()
  // holds; the guard time only keeps a broken program from hanging the
  // tests.
  bool run_until(const std::function<bool()>& done) {
    return job_.pump_until(
        [&] {
          for (; stops_seen_ < job_.reports().stops(); ++stops_seen_) side_text += "stopped\n";
          return done();
        },
        std::chrono::seconds(20));
  }

  PtyJob job_;
  termios found_{};
  int stops_seen_ = 0;
};

}  // namespace loncalc::test
