// An ending signal while the program's write to the terminal blocks: the
// terminal takes no more output (nobody reads it) and the program is deep
// in a write of what was typed. The signal still ends the run at once, by
// that signal, with the terminal's modes as found.
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <tuple>

#include "e2e/harness/child.hpp"
#include "e2e/harness/exit_status.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/system_call.hpp"
#include "harness/pty.hpp"

namespace loncalc::test {
namespace {

using Clock = std::chrono::steady_clock;

// The program on a pseudo-terminal whose output is read only until its
// first entry waits.
class UnreadTerminal {
 public:
  UnreadTerminal() : pty_(open_pseudo_terminal(25, 80)) {
    tcgetattr(pty_.slave, &modes_before_);
    const ExecImage image(clean_environment({}));
    job_ = start_job(pty_, [&] { image.exec(); });
  }
  ~UnreadTerminal() {
    if (!status_ && reports_.job() > 0) {
      kill(reports_.job(), SIGKILL);
      kill(reports_.job(), SIGCONT);
    }
    int status = 0;
    if (job_.leader > 0) waitpid(job_.leader, &status, 0);
    for (int fd : {pty_.master, pty_.slave, job_.reports})
      if (fd >= 0) close(fd);
  }

  pid_t program() {
    until([&] { return reports_.job() > 0; });
    return reports_.job();
  }
  bool entry_shown() {
    std::string seen;
    return until([&] {
      char buffer[4096];
      ssize_t n;
      while ((n = read(pty_.master, buffer, sizeof buffer)) > 0)
        seen.append(buffer, static_cast<std::size_t>(n));
      return seen.find("HOURS") != std::string::npos;
    });
  }
  // Fills the terminal's output until the program is stuck in a write to
  // it: the keys typed again and again, or (no keys) repaints asked for.
  bool fill_until_the_write_blocks(std::string_view unit) {
    std::string keys;
    while (!unit.empty() && keys.size() < 4096) keys += unit;
    const pid_t pid = program();
    return until([&] {
      if (keys.empty()) {
        kill(pid, SIGWINCH);
      } else {
        [[maybe_unused]] const ssize_t n = write(pty_.master, keys.data(), keys.size());
      }
      return stuck_writing(pid);
    });
  }
  bool ended() {
    return until([&] { return status_.has_value(); });
  }
  ExitStatus status() const { return ExitStatus::from_wait_status(*status_); }
  termios modes_now() const {
    termios now{};
    tcgetattr(pty_.slave, &now);
    return now;
  }
  const termios& modes_before() const { return modes_before_; }

 private:
  // Takes the leader's reports while waiting for the condition.
  template <typename Condition>
  bool until(Condition condition) {
    const auto end = Clock::now() + kContentDeadline;
    while (!condition()) {
      if (Clock::now() >= end) return false;
      pollfd p{job_.reports, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) read_reports(job_.reports, reports_);
      if (reports_.wait_status()) status_ = reports_.wait_status();
    }
    return true;
  }

  PseudoTerminal pty_;
  termios modes_before_{};
  Job job_;
  JobReports reports_;
  std::optional<int> status_;
};

// What fills the output, and so which write blocks: repaints of the whole
// screen (the screen's own writes, which the handlers wait for), or keys
// past the line's end (the bell, written on its own).
struct Typing {
  const char* name;
  std::string keys;  // none: repaints
};

void PrintTo(const Typing& typing, std::ostream* out) {
  *out << typing.name;
}

class BlockedWrite : public testing::TestWithParam<std::tuple<int, Typing>> {};

TEST_P(BlockedWrite, GivesWayToAnEndingSignal) {
  const auto& [signal, typing] = GetParam();
  UnreadTerminal terminal;
  const pid_t program = terminal.program();
  ASSERT_GT(program, 0);
  ASSERT_TRUE(terminal.entry_shown());
  ASSERT_TRUE(terminal.fill_until_the_write_blocks(typing.keys));
  kill(program, signal);
  ASSERT_TRUE(terminal.ended()) << "the run goes on in its write";
  EXPECT_EQ(terminal.status(), ExitStatus::killed_by(signal));
  EXPECT_EQ(modes_difference(terminal.modes_before(), terminal.modes_now()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, BlockedWrite,
    testing::Combine(testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM),
                     testing::Values(Typing{"Repaint", ""}, Typing{"Bell", "1"})),
    [](const auto& instance) {
      return std::string(sigabbrev_np(std::get<0>(instance.param))) + "In" +
             std::get<1>(instance.param).name;
    });

}  // namespace
}  // namespace loncalc::test
