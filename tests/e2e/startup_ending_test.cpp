// Start-up and ending as seen from outside: the NO87 text, a terminal too
// small for the display, and the terminal given back as it was found after
// every way out, job control included.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/redirected_run.hpp"
#include "e2e/harness/screen_expect.hpp"
#include "e2e/harness/screen_layouts.hpp"

namespace loncalc::test {
namespace {

// --- NO87 --------------------------------------------------------------------------

// (What it writes on a redirected output: the case folders No87*.) On the
// terminal the text is written before the terminal is taken over, and the
// dialogue's first clear wipes it.
TEST(No87Text, WipedFromTheScreenByTheFirstClear) {
  PtySession session({.environment = {"NO87=coprocessor off"}});
  ASSERT_TRUE(answer_time(session, "1", "2", "3"));
  ASSERT_TRUE(answer(session, kFinishRow, text::finish_prompt, ""));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_NE(session.terminal_output().find("coprocessor off"), std::string::npos);
  EXPECT_FALSE(session.screen_contains("coprocessor off")) << session.screen_dump();
  EXPECT_TRUE(screen_matches(session, finished_layout("1", "2", "3", "15", "30", "45")));
}

// --- a terminal too small for the display -------------------------------------------

struct SmallTerminal {
  std::string name;
  int rows, columns;
};

void PrintTo(const SmallTerminal& size, std::ostream* out) {
  *out << size.name;
}

class TooSmallTerminal : public testing::TestWithParam<SmallTerminal> {};

// The display set-up fails: a line end, the message, a line end, exit code 0,
// and the terminal as it was.
TEST_P(TooSmallTerminal, ReportsTheInitializationError) {
  const SmallTerminal& size = GetParam();
  PtySession session({.rows = size.rows, .columns = size.columns});
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  // Written to the terminal as it stands (it may wrap on a narrow one).
  EXPECT_NE(session.terminal_output().find(text::init_error), std::string::npos)
      << session.screen_dump();
  EXPECT_FALSE(session.screen_contains("HOURS")) << session.screen_dump();
}

TEST_P(TooSmallTerminal, ReportBytesOnARedirectedOutput) {
  const SmallTerminal& size = GetParam();
  PtySession session({.rows = size.rows, .columns = size.columns, .stdout_to_pipe = true});
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_EQ(printable(session.stdout_bytes()),
            printable("\r\nError during run-time initialization\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TooSmallTerminal,
                         testing::Values(SmallTerminal{"ThirtyNineColumns", 25, 39},
                                         SmallTerminal{"TwentyColumns", 25, 20},
                                         SmallTerminal{"TwoRows", 2, 80}),
                         [](const auto& instance) { return instance.param.name; });

TEST(TooSmallTerminal, MessageOnTheNextRowOfTheTerminal) {
  PtySession session({.rows = 25, .columns = 39});
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(rows_read(session, 1, {"", std::string(text::init_error), ""}, 39));
  EXPECT_EQ(session.cursor().row, 3);
  EXPECT_EQ(session.cursor().column, 1);
}

// The NO87 text comes before the display set-up and is written even when
// that fails.
TEST(TooSmallTerminal, No87TextComesFirst) {
  PtySession session(
      {.rows = 25, .columns = 39, .environment = {"NO87=soft"}, .stdout_to_pipe = true});
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_EQ(printable(session.stdout_bytes()),
            printable("soft\r\n\r\nError during run-time initialization\r\n"));
}

// --- terminating signals -----------------------------------------------------------

class TerminatingSignal : public testing::TestWithParam<int> {};

// The ending's restoring steps run, then the process ends by that signal.
TEST_P(TerminatingSignal, AtAnEntryRestoresTheTerminalAndEndsByTheSignal) {
  PtySession session;
  ASSERT_TRUE(answer(session, kHoursRow, text::hours_prompt, "12", false));
  ASSERT_TRUE(
      session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "12", kAfterPrompt + 2))
      << session.screen_dump();
  session.signal(GetParam());
  EXPECT_TRUE(ended_cleanly(session, ExitStatus::killed_by(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminatingSignal, testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& instance) {
                           return std::string(sigabbrev_np(instance.param));
                         });

// --- job control ------------------------------------------------------------------

bool raw_mode(const termios& modes) {
  return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

TEST(JobControl, StoppedWithTheTerminalAsFoundAndRepaintedWhenContinued) {
  PtySession session;
  ASSERT_TRUE(answer(session, kHoursRow, text::hours_prompt, "12", false));
  ASSERT_TRUE(
      session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "12", kAfterPrompt + 2))
      << session.screen_dump();
  ASSERT_TRUE(raw_mode(session.modes_now()));

  session.signal(SIGTSTP);
  ASSERT_TRUE(session.wait_until_stopped()) << session.screen_dump();
  EXPECT_EQ(modes_difference(session.modes_before(), session.modes_now()), "");
  // Meanwhile a shell uses the terminal.
  session.feed_emulator("\x1b[H\x1b[2J$ jobs\r\n[1]+  Stopped\r\n$ fg\r\n");

  session.signal(SIGCONT);
  ASSERT_TRUE(session.wait_for([&] {
    return raw_mode(session.modes_now()) && !session.screen_contains("Stopped") &&
           session.row_text(kHoursRow).starts_with(std::string(text::hours_prompt) + "12");
  })) << session.screen_dump();
  ASSERT_TRUE(
      session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "12", kAfterPrompt + 2))
      << session.screen_dump();

  // Typing goes on where it stood: 123 hours.
  session.send("3\r");
  ASSERT_TRUE(answer(session, kMinutesRow, text::minutes_prompt, "0"));
  ASSERT_TRUE(answer(session, kSecondsRow, text::seconds_prompt, "0"));
  ASSERT_TRUE(answer(session, kFinishRow, text::finish_prompt, ""));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(screen_matches(session, finished_layout("123", "0", "0", "1845", "0", "0")));
}

// A resize signal brings a whole repaint; the geometry stays as it was.
TEST(JobControl, RepaintedAfterAResizeSignal) {
  PtySession session;
  ASSERT_TRUE(answer(session, kHoursRow, text::hours_prompt, "12", false));
  ASSERT_TRUE(
      session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "12", kAfterPrompt + 2))
      << session.screen_dump();
  session.feed_emulator("\x1b[H\x1b[2Jgarbage");
  session.signal(SIGWINCH);
  ASSERT_TRUE(session.wait_for([&] {
    return !session.screen_contains("garbage") &&
           session.row_text(kHoursRow).starts_with(std::string(text::hours_prompt) + "12") &&
           session.row_text(4).starts_with(text::title);
  })) << session.screen_dump();
  ASSERT_TRUE(
      session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "12", kAfterPrompt + 2))
      << session.screen_dump();
  session.send("3\r0\r0\r\r");
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(screen_matches(session, finished_layout("123", "0", "0", "1845", "0", "0")));
}

// --- the terminal after the ending ---------------------------------------------------

enum class Way { normal_end, break_report, overflow_report, input_past_end };

struct Ending {
  std::string name;
  Way way;
};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

class EndingWay : public testing::TestWithParam<Ending> {};

// Whatever the way out: the cells keep their colours, but what the shell
// writes next is in the terminal's own colours, at the cursor, which is shown
// in the terminal's default shape.
TEST_P(EndingWay, LeavesTheTerminalsOwnColoursAndCursorShape) {
  Way way = GetParam().way;
  PtySession session(way == Way::input_past_end ? PtyOptions{.stdin_bytes = std::string("1\r2")}
                                                : PtyOptions{});
  if (way == Way::normal_end) {
    ASSERT_TRUE(answer_time(session, "1", "2", "3"));
    ASSERT_TRUE(answer(session, kFinishRow, text::finish_prompt, ""));
  } else if (way == Way::break_report) {
    ASSERT_TRUE(answer(session, kHoursRow, text::hours_prompt, "1", false));
    ASSERT_TRUE(
        session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "1", kAfterPrompt + 1));
    session.send(key::ctrl_c);
    ASSERT_TRUE(session.wait_for_text(text::key_wait)) << session.screen_dump();
    ASSERT_TRUE(press_until_exit(session, "q"));
  } else if (way == Way::overflow_report) {
    ASSERT_TRUE(answer_time(session, "3E37", "0", "0"));
    ASSERT_TRUE(session.wait_for_text(text::key_wait)) << session.screen_dump();
    ASSERT_TRUE(press_until_exit(session, "q"));
  }
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_EQ(session.cursor().shape, VTERM_PROP_CURSORSHAPE_BLOCK);
  CursorState end = session.cursor();
  session.feed_emulator("$ ");
  for (int column = end.column; column < end.column + 2; ++column) {
    TerminalCell cell = session.cell(end.row, column);
    EXPECT_EQ(cell.foreground, TerminalCell::kDefaultColour) << "column " << column;
    EXPECT_EQ(cell.background, TerminalCell::kDefaultColour) << "column " << column;
    EXPECT_FALSE(cell.blink);
  }
  EXPECT_TRUE(rows_read(session, end.row,
                        {std::string(static_cast<std::size_t>(end.column - 1), ' ') + "$"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingWay,
                         testing::Values(Ending{"NormalEnd", Way::normal_end},
                                         Ending{"BreakReport", Way::break_report},
                                         Ending{"OverflowReport", Way::overflow_report},
                                         Ending{"InputPastEnd", Way::input_past_end}),
                         [](const auto& instance) { return instance.param.name; });

TEST(Ending, RawForTheRunAndGivenBackAsFound) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  // Raw for the run: the break key and the others arrive as keys.
  termios during = session.modes_now();
  EXPECT_TRUE(raw_mode(during));
  EXPECT_EQ(during.c_lflag & ISIG, 0u);
  EXPECT_EQ(during.c_iflag & (IXON | ICRNL), 0u);
  session.send("1\r2\r3\r\r");
  EXPECT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
}

}  // namespace
}  // namespace loncalc::test
