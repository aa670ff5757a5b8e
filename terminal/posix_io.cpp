#include "terminal/posix_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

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
  // Opened but not a terminal: closed here, since the caller is given -1 and could not close it.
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

void write_bytes(int fd, std::string_view bytes, bool (*give_way)()) {
  while (!bytes.empty()) {
    if (give_way && give_way()) return;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (give_way && give_way()) return;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    return;  // refused (a closed pipe, a full disk) or failed: the bytes are lost
  }
}

namespace {

// The bytes to fd, non-blocking: each stall waits at most patience_ms.
void write_with_patience(int fd, std::string_view bytes, int patience_ms) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    pollfd p{fd, POLLOUT, 0};
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || ::poll(&p, 1, patience_ms) <= 0)
      return;
  }
}

// "/proc/self/fd/N": opened, the file behind fd gets a file description of
// its own (a terminal's device, opened again). Built by hand: snprintf is
// not safe in a signal handler.
void own_path_of(int fd, char (&path)[32]) {
  constexpr std::string_view kPrefix = "/proc/self/fd/";
  char digits[12];
  std::size_t count = 0;
  for (unsigned n = static_cast<unsigned>(fd); count == 0 || n > 0; n /= 10)
    digits[count++] = static_cast<char>('0' + n % 10);
  std::size_t at = 0;
  for (char c : kPrefix) path[at++] = c;
  while (count > 0) path[at++] = digits[--count];
  path[at] = '\0';
}

}  // namespace

void write_bytes_or_give_up(int fd, std::string_view bytes, int patience_ms) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  // A file description of its own would need a name for the terminal; the
  // shared one is non-blocking only for these few writes.
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  write_with_patience(fd, bytes, patience_ms);
  ::fcntl(fd, F_SETFL, flags);
}

void write_bytes_beside_the_shell(int fd, std::string_view bytes, int patience_ms) {
  if (fd < 0) return;
  char path[32];
  own_path_of(fd, path);
  const int own = ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return;
  write_with_patience(own, bytes, patience_ms);
  ::close(own);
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
