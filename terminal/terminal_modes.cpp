#include "terminal/terminal_modes.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/keyboard_decoder.hpp"

namespace loncalc::terminal {
namespace {

// A stop for output from the background would come: SIGTTOU has its
// default action and is not held.
bool stops_on_background_output() {
  struct sigaction action {};
  sigset_t held;
  if (::sigaction(SIGTTOU, nullptr, &action) != 0 || ::sigprocmask(SIG_BLOCK, nullptr, &held) != 0)
    return false;
  return action.sa_handler == SIG_DFL && sigismember(&held, SIGTTOU) == 0;
}

}  // namespace

termios raw_modes(const termios& found) {
  termios raw = found;
  // Every byte as typed: Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\ are keys of
  // the program, CR stays CR, and a break condition is no interrupt.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // The presenter places everything itself and writes CR and LF as they are.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Reads never wait: the keyboard polls before it reads.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

std::uint8_t erase_character(const termios& modes) {
  const cc_t erase = modes.c_cc[VERASE];
  return erase == _POSIX_VDISABLE ? default_erase_character : static_cast<std::uint8_t>(erase);
}

bool in_foreground(int fd) {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground < 0 || foreground == ::getpgrp();
}

void set_modes_in_foreground(int fd, const termios& modes, int when) {
  const int saved_errno = errno;
  sigset_t stop_for_output;
  sigset_t previous;
  sigemptyset(&stop_for_output);
  sigaddset(&stop_for_output, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &stop_for_output, &previous);
  if (in_foreground(fd)) {
    while (::tcsetattr(fd, when, &modes) != 0 && errno == EINTR) {
    }
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  errno = saved_errno;
}

bool wait_for_foreground(int fd) {
  while (!in_foreground(fd) && stops_on_background_output()) {
    // Asked from the background, the foreground is not given: the system
    // stops the run's process group for terminal output (SIGTTOU) and, once
    // it is continued, asks again, in the foreground now (fg: nothing
    // changes, the run's group is the foreground already) or stopped again
    // (bg). An orphaned group is refused at once.
    const int saved_errno = errno;
    const bool refused = ::tcsetpgrp(fd, ::getpgrp()) != 0 && errno != EINTR;
    errno = saved_errno;
    if (refused) return false;
  }
  return true;
}

void end_without_the_terminal() {
  static constexpr char kMessage[] =
      "loncalc: cannot take the terminal from an orphaned background process group\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(1);
}

TerminalModes::TerminalModes(int fd) : fd_(fd) {
  if (fd < 0) return;
  valid_ = ::tcgetattr(fd, &found_) == 0;
  if (valid_) raw_ = raw_modes(found_);
}

void TerminalModes::set_raw() const {
  if (valid_) set_modes_in_foreground(fd_, raw_);
}

void TerminalModes::restore() const {
  if (valid_) set_modes_in_foreground(fd_, found_);
}

}  // namespace loncalc::terminal
