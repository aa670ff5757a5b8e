#include "terminal/standard_handles.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace loncalc::terminal {
namespace {

// What a standard handle refers to after the repair, as the child sees it.
enum Finding : char {
  kNullForReading = 'r',
  kNullForWriting = 'w',
  kKeptAsItWas = 'k',
  kSomethingElse = '?',
};

char finding_for(int fd, ino_t kept_inode) {
  struct stat handle {
  }, null{};
  if (::fstat(fd, &handle) != 0 || ::stat("/dev/null", &null) != 0) return kSomethingElse;
  if (handle.st_ino == kept_inode) return kKeptAsItWas;
  if (!S_ISCHR(handle.st_mode) || handle.st_rdev != null.st_rdev) return kSomethingElse;
  const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
  return mode == O_RDONLY ? kNullForReading : mode == O_WRONLY ? kNullForWriting : kSomethingElse;
}

// In a child: the handles in `closed` closed, the others on a pipe; then the
// repair, then a pipe opened. Gives what each handle refers to, then 'p'
// when the new pipe took no standard handle's number.
std::string after_repair(const std::vector<int>& closed) {
  int report[2];
  if (::pipe(report) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    int kept[2];
    if (::pipe(kept) != 0) ::_exit(1);
    struct stat kept_stat {};
    ::fstat(kept[0], &kept_stat);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(kept[fd == 0 ? 0 : 1], fd);
    for (int fd : closed) ::close(fd);
    open_closed_standard_handles();
    std::string seen;
    for (int fd = 0; fd <= 2; ++fd) seen += finding_for(fd, kept_stat.st_ino);
    int fresh[2];
    seen += ::pipe(fresh) == 0 && fresh[0] > 2 && fresh[1] > 2 ? 'p' : 'x';
    [[maybe_unused]] const ssize_t n = ::write(report[1], seen.data(), seen.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string seen;
  char buffer[16];
  ssize_t n;
  while ((n = ::read(report[0], buffer, sizeof buffer)) > 0)
    seen.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return seen;
}

TEST(StandardHandles, EachClosedHandleIsNullTheOthersStayAndNothingNewTakesTheirNumbers) {
  const struct {
    std::vector<int> closed;
    std::string expected;  // handles 0, 1, 2, then the new pipe
  } cases[] = {
      {{}, "kkkp"},     {{0}, "rkkp"},    {{1}, "kwkp"},    {{2}, "kkwp"},
      {{0, 1}, "rwkp"}, {{1, 2}, "kwwp"}, {{0, 2}, "rkwp"}, {{0, 1, 2}, "rwwp"},
  };
  for (const auto& c : cases) {
    std::string name = "closed:";
    for (int fd : c.closed) name += " " + std::to_string(fd);
    SCOPED_TRACE(name);
    EXPECT_EQ(after_repair(c.closed), c.expected);
  }
}

}  // namespace
}  // namespace loncalc::terminal
