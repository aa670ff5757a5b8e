/*
 * Wraps the system calls that process tests share, so that callers need not handle short writes,
 * leftover temporary names or inherited signal state. Failures to create a pipe or a temporary
 * file are thrown, while write_all reports its own by returning false. file_holding is built on
 * write_all.
 */
#include "harness/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace loncalc::test {

void make_pipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
}

void set_nonblocking(int fd) {
  // The present flags are read first so that adding one keeps the others.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void set_cloexec(int fd) {
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

bool write_all(int fd, std::string_view bytes, const std::function<void()>& while_full) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EAGAIN && while_full) {
      // The write is retried at once afterwards, so `while_full` should wait or make room itself,
      // or this loop spins.
      while_full();
    } else if (written < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else if (written < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

int file_holding(std::string_view bytes) {
  const char* directory = std::getenv("TMPDIR");
  std::string name =
      std::string(directory && *directory ? directory : "/tmp") + "/loncalc-test-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  // The open descriptor keeps the file alive without its name, so nothing is left behind however
  // the test ends.
  unlink(name.c_str());
  if (!write_all(fd, bytes) || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    throw std::runtime_error("cannot fill the temporary file");
  }
  return fd;
}

void reset_signals_in_child() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    // The system does not let these two be changed.
    if (signal == SIGKILL || signal == SIGSTOP) continue;
    sigaction(signal, &default_action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  // Unblocking comes last: a signal that was pending then meets the default action, not an
  // inherited handler.
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace loncalc::test
