#pragma once
// A small program run on the real platform in a pseudo-terminal, under a
// minimal job-control shell (so that it can be stopped and continued). The
// program talks back through a side channel of short text lines.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace loncalc::test {

// The program's end of the side channel.
class Side {
 public:
  explicit Side(int fd) : fd_(fd) {}
  void say(std::string_view line) const {
    std::string text(line);
    text += '\n';
    [[maybe_unused]] ssize_t n = ::write(fd_, text.data(), text.size());
  }

 private:
  int fd_;
};

class PtyRun {
 public:
  using Program = std::function<int(Side&)>;  // returns the exit code when it returns at all

  PtyRun(Program program, int rows = 25, int columns = 80) {
    int side[2];
    int start[2];
    if (::pipe2(side, O_CLOEXEC) != 0 || ::pipe2(start, O_CLOEXEC) != 0) return;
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
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    shell_ = ::forkpty(&master_, nullptr, &cooked, &size);
    if (shell_ == 0) run_shell(program, side[1], start[0]);
    ::close(side[1]);
    ::close(start[0]);
    side_ = side[0];
    ::tcgetattr(master_, &found_);
    [[maybe_unused]] ssize_t n = ::write(start[1], "s", 1);
    ::close(start[1]);
  }
  ~PtyRun() {
    if (shell_ > 0 && !finished_) {
      ::kill(-program_, SIGKILL);
      ::kill(shell_, SIGKILL);
      ::waitpid(shell_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (side_ >= 0) ::close(side_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return shell_ > 0 && master_ >= 0; }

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

  void type(std::string_view bytes) const {
    [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
  }
  void signal(int s) const { ::kill(program_, s); }
  termios modes() const {
    termios t{};
    ::tcgetattr(master_, &t);
    return t;
  }
  void set_modes(const termios& t) const { ::tcsetattr(master_, TCSANOW, &t); }
  const termios& found() const { return found_; }

  // Waits for the end; the shell's exit code is the program's, or 100 plus
  // the signal that ended it. -1 when it did not end in time.
  int finish() {
    int status = 0;
    const bool ended = run_until([&] {
      if (::waitpid(shell_, &status, WNOHANG) == shell_) return true;
      return false;
    });
    if (!ended) return -1;
    finished_ = true;
    drain();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  }

  std::string output;     // what the program sent to the terminal
  std::string side_text;  // the side channel's lines

 private:
  [[noreturn]] static void run_shell(const Program& program, int side, int start) {
    int go[2];
    if (::pipe(go) != 0) ::_exit(120);
    const pid_t child = ::fork();
    if (child == 0) {
      ::setpgid(0, 0);
      ::close(go[1]);
      char byte;
      while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
      }
      while (::read(start, &byte, 1) < 0 && errno == EINTR) {
      }
      for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
      rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      Side channel(side);
      channel.say("P" + std::to_string(::getpid()));
      ::_exit(program(channel));
    }
    ::setpgid(child, child);
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(STDIN_FILENO, child);
    [[maybe_unused]] ssize_t n = ::write(go[1], "g", 1);
    Side channel(side);
    for (;;) {
      int status = 0;
      if (::waitpid(child, &status, WUNTRACED) != child) {
        if (errno == EINTR) continue;
        ::_exit(121);
      }
      if (WIFSTOPPED(status)) {
        channel.say("stopped");
        continue;
      }
      ::_exit(WIFSIGNALED(status) ? 100 + WTERMSIG(status) : WEXITSTATUS(status));
    }
  }

  void drain() {
    char buffer[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) break;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      output.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // Reads the terminal and the side channel until done() holds; the guard
  // time only keeps a broken program from hanging the tests.
  bool run_until(const std::function<bool()>& done) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buffer[4096];
    while (!done()) {
      if (std::chrono::steady_clock::now() > guard) return false;
      pollfd fds[2] = {{master_, POLLIN, 0}, {side_, POLLIN, 0}};
      if (::poll(fds, 2, 50) < 0) continue;
      if (fds[0].revents & POLLIN) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
      }
      if (fds[1].revents & POLLIN) {
        const ssize_t n = ::read(side_, buffer, sizeof buffer);
        if (n > 0) side_text.append(buffer, static_cast<std::size_t>(n));
        const auto p = side_text.find("\nP");
        if (program_ == 0 && side_text.rfind('P', 0) == 0)
          program_ = std::stoi(side_text.substr(1));
        else if (program_ == 0 && p != std::string::npos)
          program_ = std::stoi(side_text.substr(p + 2));
      }
    }
    return true;
  }

  pid_t shell_ = -1;
  pid_t program_ = 0;
  int master_ = -1;
  int side_ = -1;
  termios found_{};
  bool finished_ = false;
};

inline bool same_modes(const termios& a, const termios& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace loncalc::test
