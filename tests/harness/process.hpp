#pragma once
// Plumbing for the tests that start processes: pipes, files holding given
// bytes, writes that do not stop short, and the signal state a freshly
// started program expects.
#include <functional>
#include <string_view>

namespace loncalc::test {

// A pipe with both ends close-on-exec: [0] read end, [1] write end.
void make_pipe(int fds[2]);

void set_nonblocking(int fd);
void set_cloexec(int fd);

// Writes all bytes, retrying after short writes, EINTR and EAGAIN; false on
// another error. While the file is full (EAGAIN) it runs `while_full` when
// given (say, reading what the other side writes back), else waits until the
// file takes more.
bool write_all(int fd, std::string_view bytes, const std::function<void()>& while_full = {});

// A file (already unlinked) that holds the bytes, open for reading at its
// start; close-on-exec.
int file_holding(std::string_view bytes);

// Every signal back to its default action and none blocked, as a freshly
// started program expects (ignored signals would survive exec).
void reset_signals_in_child();

}  // namespace loncalc::test
