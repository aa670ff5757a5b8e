/*
 * Runs the program once to its end, with its standard handles on files and pipes, and collects
 * output, errors and exit status. The parent forks, closes its copies of the child's ends,
 * supplies the input, then polls both output pipes until they end. Only then does it reap the
 * child. One deadline covers reading and waiting, and passing it kills the child.
 */
#include "e2e/harness/redirected_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "e2e/harness/child.hpp"

namespace loncalc::test {
namespace {

using Clock = std::chrono::steady_clock;

// Reads what is there; false once the pipe has reached its end.
bool read_some(int fd, std::string& into) {
  char buffer[4096];
  ssize_t count = read(fd, buffer, sizeof buffer);
  if (count > 0) {
    into.append(buffer, static_cast<std::size_t>(count));
    return true;
  }
  // Interrupted or momentarily empty is not the end; a count of 0 or another error is.
  return count < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

RedirectedResult run_redirected(const RedirectedOptions& options) {
  ExecImage image(clean_environment(options.environment));
  int out[2], err[2], in_pipe[2] = {-1, -1};
  make_pipe(out);
  make_pipe(err);
  int input_fd = -1;
  if (options.input_fails) {
    // A directory can be opened for reading, but read() on it fails with EISDIR.
    input_fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else if (options.input_through_pipe) {
    make_pipe(in_pipe);
    input_fd = in_pipe[0];
  } else {
    input_fd = file_holding(options.input);
  }

  const ChildHandles handles{options.closed_handles, {}};
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    reset_signals_in_child();
    dup2(input_fd, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // Last, so that the dup2 calls above cannot reopen a handle meant to be closed.
    handles.apply();
    image.exec();
  }
  // The parent's copies must go, or the output pipes would never report their end.
  close(out[1]);
  close(err[1]);
  close(input_fd);
  bool out_open = true, err_open = true;
  if (options.output_refused) {
    close(out[0]);
    out_open = false;
  }
  if (options.input_through_pipe) {
    // Written in full before the program reads, then closed: its end is the
    // end of the input.
    signal(SIGPIPE, SIG_IGN);
    write_all(in_pipe[1], options.input);
    close(in_pipe[1]);
  }

  RedirectedResult result;
  auto deadline = Clock::now() + options.deadline;
  while (out_open || err_open) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      // The killed child is still reaped by the waitpid loop below.
      kill(child, SIGKILL);
      break;
    }
    // poll() skips an entry whose descriptor is -1, so a pipe that has ended no longer wakes the
    // loop.
    pollfd fds[2] = {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    // POLLHUP can come with bytes still unread, so the pipe counts as open until read_some meets
    // its end.
    if (out_open && (fds[0].revents & (POLLIN | POLLHUP)))
      out_open = read_some(out[0], result.output);
    if (err_open && (fds[1].revents & (POLLIN | POLLHUP)))
      err_open = read_some(err[0], result.errors);
  }
  if (!options.output_refused) close(out[0]);
  close(err[0]);
  // The pipes may close before the program ends (it closed them itself):
  // its exit is waited for up to the same deadline.
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      result.timed_out = true;
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    // With no descriptors this is just a 10 ms sleep between checks.
    poll(nullptr, 0, 10);
  }
  result.status = ExitStatus::from_wait_status(status);
  return result;
}

std::string printable(const std::string& bytes) {
  std::string text;
  for (char byte : bytes) {
    // Where char is signed, 0xE9 would be negative; as unsigned it prints as \xE9.
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      // The escape is followed by a real line break, so the message keeps the lines of the output.
      text += "\\n\n";
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

}  // namespace loncalc::test
