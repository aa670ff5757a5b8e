// Every signal from outside whose default action ends the process, at an
// entry and at the last prompt: the terminal is given back as after any
// other ending (its modes as found, the cursor shown in the terminal's
// default shape below everything shown, the shell's next text in the
// terminal's own colours), and the run ends by that same signal. And the
// file size limit, which ends no run: the output past it is lost, as on a
// full disk.
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/rows_in_use.hpp"

namespace loncalc::test {
namespace {

enum class Where { hours_entry, last_prompt };

std::string signal_name(int signal) {
  if (signal == SIGRTMIN) return "RTMIN";
  if (signal == SIGRTMAX) return "RTMAX";
  const char* name = sigabbrev_np(signal);
  return name ? name : std::to_string(signal);
}

class EndingSignal : public testing::TestWithParam<std::tuple<int, Where>> {};

TEST_P(EndingSignal, GivesTheTerminalBackAndEndsByThatSignal) {
  const auto [signal, where] = GetParam();
  PtySession session;
  if (where == Where::hours_entry) {
    ASSERT_TRUE(answer(session, kHoursRow, text::hours_prompt, "12", false));
    ASSERT_TRUE(
        session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "12", kAfterPrompt + 2))
        << session.screen_dump();
  } else {
    ASSERT_TRUE(answer_time(session, "1", "2", "3"));
    ASSERT_TRUE(session.wait_for_entry(kFinishRow, text::finish_prompt,
                                       static_cast<int>(text::finish_prompt.size()) + 1))
        << session.screen_dump();
  }
  session.signal(signal);
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::killed_by(signal)));
  EXPECT_EQ(session.cursor().shape, VTERM_PROP_CURSORSHAPE_BLOCK);
  const CursorState end = session.cursor();
  EXPECT_EQ(end.column, 1);
  EXPECT_EQ(end.row, lowest_row_in_use(session) + 1) << session.screen_dump();
  session.feed_emulator("$ shell");
  for (int column = 1; column <= 7; ++column) {
    const TerminalCell cell = session.cell(end.row, column);
    EXPECT_EQ(cell.foreground, TerminalCell::kDefaultColour) << "column " << column;
    EXPECT_EQ(cell.background, TerminalCell::kDefaultColour) << "column " << column;
    EXPECT_FALSE(cell.blink);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignal,
    testing::Combine(testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                     SIGPROF, SIGXCPU, SIGPOLL, SIGPWR, SIGSTKFLT, SIGRTMIN,
                                     SIGRTMAX),
                     testing::Values(Where::hours_entry, Where::last_prompt)),
    [](const auto& instance) {
      return signal_name(std::get<0>(instance.param)) +
             (std::get<1>(instance.param) == Where::hours_entry ? "AtAnEntry" : "AtTheLastPrompt");
    });

// --- the file size limit -------------------------------------------------------------

std::string temporary_file() {
  const char* directory = std::getenv("TMPDIR");
  return std::string(directory && *directory ? directory : "/tmp") + "/loncalc-e2e-limit-" +
         std::to_string(getpid());
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  return whole.str();
}

struct Refusal {
  const char* name;
  std::string shell_line;  // runs the program ("$0") with its output redirected
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

class RefusedOutput : public testing::TestWithParam<Refusal> {};

// Standard output redirected to a file that can take nothing more (at the
// file size limit, SIGXFSZ at its default; or on a full disk): the
// dialogue goes on to its normal end, the bytes past the limit lost.
TEST_P(RefusedOutput, LosesTheBytesAndTheRunGoesOn) {
  const std::string file = temporary_file();
  std::remove(file.c_str());
  PtySession session({.wrapper = {"/bin/sh", "-c", GetParam().shell_line + " " + file}});
  // Keys typed once the program reads them as keys (raw modes).
  ASSERT_TRUE(session.wait_for([&] { return (session.modes_now().c_lflag & ICANON) == 0; }));
  session.type({"1", "\r", "2", "\r", "3", "\r", "\r"});
  EXPECT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_EQ(contents(file), "");
  std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedOutput,
                         testing::Values(Refusal{"AtTheFileSizeLimit",
                                                 "ulimit -f 0; exec \"$0\" >"},
                                         Refusal{"OnAFullDisk", "exec \"$0\" > /dev/full #"}),
                         [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace loncalc::test
