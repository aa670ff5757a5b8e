#include "terminal/posix_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace loncalc::terminal {
using pc::DisplaySize;
using pc::InputByte;

bool is_console(int fd) {
  return ::isatty(fd) == 1;
}

TerminalChoice choose_terminal(bool stdout_is_console, bool stdin_is_console) {
  if (stdout_is_console) return {STDOUT_FILENO, false};
  if (!stdin_is_console) return {};
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && is_console(fd)) return {fd, true};
  if (fd >= 0) ::close(fd);
  return {};
}

InputByte read_byte(int fd) {
  for (;;) {
    std::uint8_t byte = 0;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return {InputByte::Kind::byte, byte};
    if (n == 0) return {InputByte::Kind::end, 0};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a non-blocking input: wait for it
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    return {InputByte::Kind::failure, 0};
  }
}

bool write_bytes(int fd, std::string_view bytes, bool (*give_way)()) {
  while (!bytes.empty()) {
    if (give_way && give_way()) return false;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (give_way && give_way()) return false;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    return n < 0 && (errno == EPIPE || errno == ENOSPC || errno == EDQUOT || errno == EFBIG);
  }
  return true;
}

void write_bytes_or_give_up(int fd, std::string_view bytes, int patience_ms) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  // A file description of its own would need a name for the terminal; the
  // shared one is non-blocking only for these few writes.
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    pollfd p{fd, POLLOUT, 0};
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || ::poll(&p, 1, patience_ms) <= 0)
      break;
  }
  ::fcntl(fd, F_SETFL, flags);
}

std::vector<std::string> environment_entries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

DisplaySize terminal_size(int fd) {
  winsize size{};
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

}  // namespace loncalc::terminal
