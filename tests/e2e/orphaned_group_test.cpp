// Started where it can never be in its terminal's foreground, as
// `(loncalc &)` from an interactive shell starts it: in a background process
// group whose parent has left (the group is orphaned), so no shell can ever
// bring it to the foreground and the system discards its stop. The run ends
// at once with a message on standard error and exit status 1, and leaves
// the terminal as it was: its modes, and nothing written to it but the
// message where standard error is the terminal.
//
// The arrangement: a session leader that has the terminal and keeps its
// foreground (the shell); a child of it in a process group of its own that
// starts the program and exits at once (the subshell); the program then has
// the test as its parent (a subreaper), outside the session.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "e2e/harness/child.hpp"
#include "e2e/harness/exit_status.hpp"
#include "e2e/harness/pty_session.hpp"
#include "harness/pty.hpp"

namespace loncalc::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMessage =
    "loncalc: cannot take the terminal from an orphaned background process group\n";

struct OrphanedCase {
  const char* name;
  bool stdin_terminal;   // else /dev/null, as a shell gives `&` without job control
  bool stderr_terminal;  // else a pipe read here
};

void PrintTo(const OrphanedCase& c, std::ostream* out) {
  *out << c.name;
}

std::string read_all(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

// The program, in the child, once its parent (the subshell) has gone.
[[noreturn]] void run_program(const ExecImage& image, const PseudoTerminal& terminal,
                              const OrphanedCase& c, int error_pipe, pid_t subshell) {
  while (getppid() == subshell) {
    timespec pause{0, 1'000'000};
    nanosleep(&pause, nullptr);
  }
  reset_signals_in_child();
  const int null = open("/dev/null", O_RDONLY);
  dup2(c.stdin_terminal ? terminal.slave : null, 0);
  dup2(terminal.slave, 1);
  dup2(c.stderr_terminal ? terminal.slave : error_pipe, 2);
  image.exec();
}

// The shell: a session on the terminal, in its foreground, until `hold`
// ends; the subshell it starts reports the program's pid on `report`.
[[noreturn]] void run_shell(const ExecImage& image, const PseudoTerminal& terminal,
                            const OrphanedCase& c, int error_pipe, int report, int hold) {
  close(terminal.master);
  setsid();
  ioctl(terminal.slave, TIOCSCTTY, 0);
  for (int signal_number : {SIGTTOU, SIGTTIN, SIGTSTP, SIGHUP}) signal(signal_number, SIG_IGN);
  const pid_t subshell = fork();
  if (subshell == 0) {
    setpgid(0, 0);  // a job of its own, not the terminal's foreground
    const pid_t self = getpid();
    const pid_t program = fork();
    if (program == 0) run_program(image, terminal, c, error_pipe, self);
    write_all(report, std::string_view(reinterpret_cast<const char*>(&program), sizeof program));
    _exit(0);
  }
  close(error_pipe);
  close(report);
  waitpid(subshell, nullptr, 0);
  char byte;
  while (read(hold, &byte, 1) != 0 && errno == EINTR) {
  }
  _exit(0);
}

class OrphanedGroup : public testing::TestWithParam<OrphanedCase> {};

TEST_P(OrphanedGroup, EndsAtOnceWithAMessageAndLeavesTheTerminal) {
  const OrphanedCase& c = GetParam();
  const termios shell = shell_modes();
  PseudoTerminal terminal = open_pseudo_terminal(25, 80, &shell);
  termios before{};
  ASSERT_EQ(tcgetattr(terminal.slave, &before), 0);
  int error_pipe[2];
  int report[2];
  int hold[2];
  make_pipe(error_pipe);
  make_pipe(report);
  make_pipe(hold);
  const ExecImage image(clean_environment({}));
  // The program's parent once the subshell has gone: outside the session.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const pid_t leader = fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    close(error_pipe[0]);
    close(report[0]);
    close(hold[1]);
    run_shell(image, terminal, c, error_pipe[1], report[1], hold[0]);
  }
  close(error_pipe[1]);
  close(report[1]);
  close(hold[0]);

  pid_t program = -1;
  ASSERT_EQ(read(report[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
  close(report[0]);
  std::string terminal_output;
  std::optional<int> status;
  const auto deadline = std::chrono::steady_clock::now() + kContentDeadline;
  while (!status && std::chrono::steady_clock::now() < deadline) {
    int wait_status = 0;
    if (waitpid(program, &wait_status, WNOHANG) == program) status = wait_status;
    terminal_output += read_all(terminal.master);
    if (!status) std::this_thread::sleep_for(5ms);
  }
  if (!status) {
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
  }
  terminal_output += read_all(terminal.master);
  const std::string error_output = read_all(error_pipe[0]);
  close(error_pipe[0]);
  close(hold[1]);  // the shell ends
  waitpid(leader, nullptr, 0);
  prctl(PR_SET_CHILD_SUBREAPER, 0);

  ASSERT_TRUE(status.has_value()) << "still waiting for a foreground that cannot come";
  EXPECT_EQ(ExitStatus::from_wait_status(*status), ExitStatus::exit_code(1));
  termios after{};
  ASSERT_EQ(tcgetattr(terminal.slave, &after), 0);
  EXPECT_EQ(modes_difference(before, after), "");
  if (c.stderr_terminal) {
    // The terminal's output processing makes the line end CR LF.
    EXPECT_EQ(terminal_output, std::string(kMessage.substr(0, kMessage.size() - 1)) + "\r\n");
  } else {
    EXPECT_EQ(error_output, kMessage);
    EXPECT_EQ(terminal_output, "") << "the terminal is left alone";
  }
  close(terminal.master);
  close(terminal.slave);
}

INSTANTIATE_TEST_SUITE_P(Starts, OrphanedGroup,
                         testing::Values(OrphanedCase{"InputFromNowhere", false, false},
                                         OrphanedCase{"InputFromTheTerminal", true, false},
                                         OrphanedCase{"MessageOnTheTerminal", false, true}),
                         [](const auto& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace loncalc::test
