#include "terminal/terminal_modes.hpp"

#include <unistd.h>

#include <cerrno>

#include "terminal/keyboard_decoder.hpp"

namespace loncalc::pc {
namespace {

bool set_modes(int fd, const termios& modes) {
  while (::tcsetattr(fd, TCSADRAIN, &modes) != 0)
    if (errno != EINTR) return false;
  return true;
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

TerminalModes::TerminalModes(int fd) : fd_(fd) {
  if (fd < 0) return;
  valid_ = ::tcgetattr(fd, &found_) == 0;
  if (valid_) raw_ = raw_modes(found_);
}

bool TerminalModes::set_raw() const {
  return valid_ && set_modes(fd_, raw_);
}

bool TerminalModes::restore() const {
  return valid_ && set_modes(fd_, found_);
}

}  // namespace loncalc::pc
