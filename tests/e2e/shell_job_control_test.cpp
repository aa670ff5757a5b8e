// The program under a real shell's job control (bash in tmux): stopped from
// outside (SIGTSTP, or SIGSTOP, which it never sees), then ended by a signal
// from its shell (`kill %1`: SIGTERM, then SIGCONT) or from outside followed
// by `fg`; continued in the background; started in the background. Each way
// ends the run, leaves the terminal's modes as the shell had them, and
// leaves the shell's lines where the shell wrote them, with its prompt below
// everything shown.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <string>
#include <vector>

#include "e2e/harness/child.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/tmux_shell.hpp"

namespace loncalc::test {
namespace {

const std::string kTyped = std::string(text::hours_prompt) + "12";
// The pane's key modes (application cursor keys, keypad) during the run and
// at the shell's prompt.
const std::string kRunsKeyModes = "1 1";
const std::string kShellsKeyModes = "0 0";
// The pane's rows are read without their trailing blanks.
const std::string kEntry = std::string(text::hours_prompt.substr(0, text::hours_prompt.size() - 1));

// Each text at the start of a row, in this order from the top, and the
// shell's prompt alone on the lowest row in use, with the cursor on it.
testing::AssertionResult rows_in_order(const TmuxShell& shell,
                                       const std::vector<std::string>& texts) {
  const std::vector<std::string> rows = shell.rows();
  std::size_t row = 0;
  for (const std::string& text : texts) {
    while (row < rows.size() && !rows[row].starts_with(text)) ++row;
    if (row == rows.size())
      return testing::AssertionFailure() << "\"" << text << "\" is missing or out of order\n"
                                         << shell.dump();
    ++row;
  }
  std::size_t lowest = rows.size();
  while (lowest > 0 && rows[lowest - 1].empty()) --lowest;
  if (lowest == 0 || rows[lowest - 1] != "$" || shell.cursor_row() != static_cast<int>(lowest))
    return testing::AssertionFailure() << "the prompt is not below everything\n" << shell.dump();
  return testing::AssertionSuccess();
}

// A shell with its modes noted, the program started from it and waiting at
// the first entry with "12" typed.
class ShellRun {
 public:
  ShellRun() : shell_(80, 25) {
    shell_.run("ulimit -c 0; clear");  // SIGQUIT leaves no core file
    shell_.wait_for_prompt();
    modes_before_ = shell_.modes();
    shell_.run("clear");
    shell_.wait_for_prompt();
  }
  TmuxShell& shell() { return shell_; }
  const std::string& modes_before() const { return modes_before_; }

  testing::AssertionResult start(const std::string& command_line = program_path()) {
    shell_.run(command_line);
    if (!shell_.wait_for([&] { return shell_.shows(kEntry); }))
      return testing::AssertionFailure() << "no entry\n" << shell_.dump();
    if (shell_.key_modes() != kRunsKeyModes)
      return testing::AssertionFailure() << "key modes " << shell_.key_modes();
    pid_ = shell_.child();
    if (pid_ <= 0) return testing::AssertionFailure() << "no program\n" << shell_.dump();
    shell_.type("12");
    if (!shell_.wait_for([&] { return shell_.shows(kTyped); }))
      return testing::AssertionFailure() << "nothing typed\n" << shell_.dump();
    return testing::AssertionSuccess();
  }
  pid_t pid() const { return pid_; }

  testing::AssertionResult stop(int signal) {
    kill(pid_, signal);
    if (!shell_.wait_for([&] { return TmuxShell::stopped(pid_) && shell_.shows("Stopped"); }) ||
        !shell_.wait_for_prompt())
      return testing::AssertionFailure() << "not stopped\n" << shell_.dump();
    // SIGTSTP gives the key modes back; SIGSTOP, which the run never sees,
    // leaves them.
    const std::string stopped = signal == SIGTSTP ? kShellsKeyModes : kRunsKeyModes;
    if (shell_.key_modes() != stopped)
      return testing::AssertionFailure() << "key modes " << shell_.key_modes() << " while stopped";
    return testing::AssertionSuccess();
  }

  testing::AssertionResult ends() {
    if (!shell_.wait_for([&] { return TmuxShell::gone(pid_); }))
      return testing::AssertionFailure()
             << "the run goes on (" << (TmuxShell::stopped(pid_) ? "stopped" : "running") << ")\n"
             << shell_.dump();
    return testing::AssertionSuccess();
  }

 private:
  TmuxShell shell_;
  std::string modes_before_;
  pid_t pid_ = -1;
};

struct StoppedEnding {
  const char* name;
  int stop;          // from outside
  int from_outside;  // while stopped, then `fg`; 0: `kill %1` in the shell
};

void PrintTo(const StoppedEnding& c, std::ostream* out) {
  *out << c.name;
}

class StoppedRun : public testing::TestWithParam<StoppedEnding> {};

TEST_P(StoppedRun, EndsAndLeavesTheShellsLinesAndModes) {
  if (!TmuxShell::available()) GTEST_SKIP() << "no tmux or bash";
  const StoppedEnding& c = GetParam();
  ShellRun run;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.stop(c.stop));
  const std::string command = c.from_outside == 0 ? "kill %1" : "fg";
  // A stopped process takes no signal but SIGKILL until it is continued;
  // then the ending signal comes first.
  if (c.from_outside != 0) kill(run.pid(), c.from_outside);
  run.shell().run(command);
  ASSERT_TRUE(run.ends());
  ASSERT_TRUE(run.shell().wait_for_prompt()) << run.shell().dump();
  run.shell().run("echo END");
  ASSERT_TRUE(run.shell().wait_for([&] { return run.shell().shows("END"); }));
  ASSERT_TRUE(run.shell().wait_for_prompt()) << run.shell().dump();
  EXPECT_TRUE(rows_in_order(run.shell(), {kTyped, "[1]+  Stopped", "$ " + command, "END"}));
  EXPECT_EQ(run.shell().modes(), run.modes_before());
  // Halted by SIGSTOP, which it never sees, and ended by `kill %1`, the run
  // ends in the background, where the terminal is the shell's: it gives the
  // key modes back there all the same, and nothing else.
  EXPECT_EQ(run.shell().key_modes(), kShellsKeyModes);
}

INSTANTIATE_TEST_SUITE_P(Shell, StoppedRun,
                         testing::Values(StoppedEnding{"StoppedThenKillFromItsShell", SIGTSTP, 0},
                                         StoppedEnding{"HaltedThenKillFromItsShell", SIGSTOP, 0},
                                         StoppedEnding{"StoppedThenTermAndFg", SIGTSTP, SIGTERM},
                                         StoppedEnding{"StoppedThenHangUpAndFg", SIGTSTP, SIGHUP},
                                         StoppedEnding{"StoppedThenQuitAndFg", SIGTSTP, SIGQUIT},
                                         StoppedEnding{"HaltedThenTermAndFg", SIGSTOP, SIGTERM},
                                         StoppedEnding{"HaltedThenHangUpAndFg", SIGSTOP, SIGHUP},
                                         StoppedEnding{"HaltedThenQuitAndFg", SIGSTOP, SIGQUIT}),
                         [](const auto& instance) { return instance.param.name; });

// The shell's notices of the job's stops.
int stop_notices(const TmuxShell& shell) {
  int count = 0;
  for (const std::string& row : shell.rows()) count += row.starts_with("[1]+  Stopped") ? 1 : 0;
  return count;
}

// Finishes the dialogue from the entry with "12" typed: 123 hours.
testing::AssertionResult finishes(ShellRun& run) {
  TmuxShell& shell = run.shell();
  shell.type("3\r0\r0\r");
  if (!shell.wait_for([&] { return shell.shows(text::finish_prompt); }))
    return testing::AssertionFailure() << "no last entry\n" << shell.dump();
  shell.type("\r");
  if (!run.ends()) return testing::AssertionFailure() << "no end";
  if (!shell.wait_for_prompt()) return testing::AssertionFailure() << "no prompt\n" << shell.dump();
  return testing::AssertionSuccess();
}

// The shell wrote over the page while the run was stopped; brought back to
// the foreground, the run shows its page again whole and goes on.
TEST(ShellJobControl, ContinuedInTheForegroundRepaintsThePage) {
  if (!TmuxShell::available()) GTEST_SKIP() << "no tmux or bash";
  for (const int stop : {SIGTSTP, SIGSTOP}) {
    SCOPED_TRACE(sigabbrev_np(stop));
    ShellRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.stop(stop));
    run.shell().run("clear; echo SHELL-LINE");
    ASSERT_TRUE(run.shell().wait_for([&] { return run.shell().shows("SHELL-LINE"); }));
    ASSERT_TRUE(run.shell().wait_for_prompt());
    run.shell().run("fg");
    EXPECT_TRUE(run.shell().wait_for([&] {
      return !run.shell().shows("SHELL-LINE") && run.shell().shows(kTyped) &&
             run.shell().shows(text::title);
    })) << run.shell().dump();
    EXPECT_EQ(run.shell().key_modes(), kRunsKeyModes) << "set again in the foreground";
    ASSERT_TRUE(finishes(run));
    EXPECT_TRUE(run.shell().shows(kTyped + "3"));
    EXPECT_EQ(run.shell().modes(), run.modes_before());
    EXPECT_EQ(run.shell().key_modes(), kShellsKeyModes);
  }
}

// `bg` continues the run where the terminal is the shell's: it stops again
// (as for terminal output) until `fg`, and `kill %1` still ends it.
TEST(ShellJobControl, ContinuedInTheBackgroundStopsAgain) {
  if (!TmuxShell::available()) GTEST_SKIP() << "no tmux or bash";
  ShellRun run;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.stop(SIGTSTP));
  run.shell().run("set -b");  // the shell tells of a stop at once
  run.shell().run("bg");
  ASSERT_TRUE(run.shell().wait_for([&] { return stop_notices(run.shell()) == 2; }))
      << run.shell().dump();
  run.shell().run("");  // a prompt again below the notice
  ASSERT_TRUE(run.shell().wait_for_prompt());
  EXPECT_TRUE(TmuxShell::stopped(run.pid()));
  run.shell().run("kill %1");
  ASSERT_TRUE(run.ends());
  run.shell().run("echo END");
  ASSERT_TRUE(run.shell().wait_for([&] { return run.shell().shows("END"); }));
  ASSERT_TRUE(run.shell().wait_for_prompt());
  EXPECT_TRUE(rows_in_order(
      run.shell(), {kTyped, "[1]+  Stopped", "$ bg", "[1]+  Stopped", "$ kill %1", "END"}));
  EXPECT_EQ(run.shell().modes(), run.modes_before());
}

// Started with `&`, the run waits stopped, the terminal untouched, until
// `fg`, and then runs as if started in the foreground; `kill %1` ends it
// meanwhile.
TEST(ShellJobControl, StartedInTheBackgroundWaitsForTheForeground) {
  if (!TmuxShell::available()) GTEST_SKIP() << "no tmux or bash";
  for (const std::string command : {"fg", "kill %1"}) {
    SCOPED_TRACE(command);
    ShellRun run;
    run.shell().run("set -b");  // the shell tells of a stop at once
    run.shell().run(std::string(program_path()) + " &");
    ASSERT_TRUE(run.shell().wait_for([&] { return stop_notices(run.shell()) == 1; }))
        << run.shell().dump();
    run.shell().run("");  // a prompt again below the notice
    ASSERT_TRUE(run.shell().wait_for_prompt());
    const pid_t pid = run.shell().child();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(TmuxShell::stopped(pid));
    EXPECT_FALSE(run.shell().shows(text::title)) << "drawn from the background";
    EXPECT_EQ(run.shell().modes(), run.modes_before());
    run.shell().run(command);
    if (command == "fg") {
      ASSERT_TRUE(run.shell().wait_for([&] { return run.shell().shows(kEntry); }))
          << run.shell().dump();
      run.shell().type("12");
      ASSERT_TRUE(run.shell().wait_for([&] { return run.shell().shows(kTyped); }));
      run.shell().type("3\r0\r0\r\r");
    }
    ASSERT_TRUE(run.shell().wait_for([&] { return TmuxShell::gone(pid); })) << run.shell().dump();
    run.shell().run("echo END");
    ASSERT_TRUE(run.shell().wait_for([&] { return run.shell().shows("END"); }));
    ASSERT_TRUE(run.shell().wait_for_prompt()) << run.shell().dump();
    EXPECT_TRUE(rows_in_order(run.shell(), {"END"}));
    EXPECT_EQ(run.shell().modes(), run.modes_before());
  }
}

}  // namespace
}  // namespace loncalc::test
