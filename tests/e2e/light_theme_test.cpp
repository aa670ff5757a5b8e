// A light-themed terminal (its own colours black on white) after each way
// out: the program cleared the screen in the PC's black, and at the end the
// rows from the shell's next line down are blank in the terminal's own
// colours again, so that the shell's lines do not stand on black patches;
// the rows above keep every cell the program showed.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"

namespace loncalc::test {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

struct WayOut {
  const char* name;
  bool key_line;      // the key line on the bottom row first
  std::string keys;   // typed before the last step
  std::string shown;  // on the screen before the last step
  std::string last;   // the key that ends the run; empty: the signal
  int signal = 0;     // the signal that ends the run
  ExitStatus status;  // how the program ends
  int shift = 0;      // the rows the terminal moved up at the end
};

void PrintTo(const WayOut& c, std::ostream* out) {
  *out << c.name;
}

std::vector<TerminalCell> rows_of(const PtySession& session, int first, int last) {
  std::vector<TerminalCell> cells;
  for (int row = first; row <= last; ++row)
    for (int column = 1; column <= session.columns(); ++column)
      cells.push_back(session.cell(row, column));
  return cells;
}

bool same_cell(const TerminalCell& a, const TerminalCell& b) {
  return a.glyph == b.glyph && a.foreground == b.foreground && a.background == b.background &&
         a.blink == b.blink;
}

// Every cell from `row` down: blank, in the terminal's own colours.
testing::AssertionResult in_the_terminals_colours_from(const PtySession& session, int row) {
  for (int r = row; r <= session.rows(); ++r)
    for (int column = 1; column <= session.columns(); ++column) {
      const TerminalCell cell = session.cell(r, column);
      const bool blank = cell.glyph == 0 || cell.glyph == U' ';
      if (!blank || cell.foreground != TerminalCell::kDefaultColour ||
          cell.background != TerminalCell::kDefaultColour ||
          session.background_rgb(r, column) != kWhite)
        return testing::AssertionFailure()
               << "row " << r << " column " << column << ": glyph U+" << std::hex
               << static_cast<unsigned>(cell.glyph) << std::dec << ", foreground "
               << cell.foreground << ", background " << cell.background << "\n"
               << session.screen_dump();
    }
  return testing::AssertionSuccess();
}

class LightTheme : public testing::TestWithParam<WayOut> {};

TEST_P(LightTheme, RowsBelowTheHandBackAreTheTerminalsOwnAndThoseAboveAreKept) {
  const WayOut& c = GetParam();
  PtySession session({.light_theme = true});
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  // The page's black covers the whole terminal while the program runs.
  EXPECT_EQ(session.cell(session.rows() - 1, session.columns()).background, 0);
  if (c.key_line) {
    session.send(key::ctrl_t);
    ASSERT_TRUE(session.wait_for([&] { return session.row_text(25).starts_with("1"); }));
  }
  session.send(c.keys);
  // An entry waits with the cursor shown; the key wait after a report with
  // it hidden, and throws away the keys of its short pause.
  const bool key_wait = c.shown == text::key_wait;
  ASSERT_TRUE(session.wait_for([&] {
    return session.screen_contains(c.shown) && (key_wait || session.cursor().visible);
  })) << session.screen_dump();
  const std::vector<TerminalCell> before = rows_of(session, 1, session.rows());

  if (c.signal != 0) {
    session.signal(c.signal);
  } else if (key_wait) {
    ASSERT_TRUE(press_until_exit(session, c.last));
  } else {
    session.send(c.last);
  }
  ASSERT_TRUE(session.wait_for_exit()) << session.screen_dump();
  ASSERT_EQ(session.exit_status(), c.status);

  const int hand_back_row = session.cursor().row;
  EXPECT_EQ(session.cursor().column, 1);
  EXPECT_TRUE(in_the_terminals_colours_from(session, hand_back_row));
  // Above: every cell as it was before the end (moved up by the scroll).
  const std::vector<TerminalCell> after = rows_of(session, 1, hand_back_row - 1);
  const std::size_t skipped = static_cast<std::size_t>(c.shift * session.columns());
  ASSERT_GE(before.size(), skipped + after.size());
  for (std::size_t i = 0; i < after.size(); ++i)
    ASSERT_TRUE(same_cell(before[skipped + i], after[i]))
        << "row " << i / static_cast<std::size_t>(session.columns()) + 1 << " column "
        << i % static_cast<std::size_t>(session.columns()) + 1 << "\n"
        << session.screen_dump();
  EXPECT_TRUE(session.screen_contains(c.shown));

  // The shell's next line stands on its own background.
  session.feed_emulator("RC=0 $ ");
  EXPECT_TRUE(in_the_terminals_colours_from(session, hand_back_row + 1));
  EXPECT_EQ(session.background_rgb(hand_back_row, 1), kWhite);
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, LightTheme,
    testing::Values(WayOut{"NormalEnd", false, "1\r2\r3\r", std::string(text::finish_prompt), "\r",
                           0, ExitStatus::exit_code(0)},
                    WayOut{"OverflowReport", false, "3E37\r0\r0\r", std::string(text::key_wait),
                           "x", 0, ExitStatus::exit_code(0)},
                    WayOut{"Break", false, "12\x03", std::string(text::key_wait), "q", 0,
                           ExitStatus::exit_code(0)},
                    WayOut{"EndingSignal", false, "12", std::string(text::hours_prompt) + "12", "",
                           SIGTERM, ExitStatus::killed_by(SIGTERM)},
                    WayOut{"HangUpSignalWithTheTerminalStillThere", false, "1\r2",
                           std::string(text::minutes_prompt) + "2", "", SIGHUP,
                           ExitStatus::killed_by(SIGHUP)},
                    WayOut{"KeyLineOnTheBottomRowAtTheEnd", true, "1\r2\r3\r",
                           std::string(text::finish_prompt), "\r", 0, ExitStatus::exit_code(0), 1}),
    [](const auto& case_info) { return case_info.param.name; });

// Input redirected: the whole run goes by without a key; the end is the same.
TEST(LightTheme, RedirectedInputEndsOnTheTerminalsOwnColours) {
  for (const std::string input : {"1\r2\r3\r\r", "1\r2"}) {
    SCOPED_TRACE(testing::PrintToString(input));
    PtySession session({.stdin_bytes = input, .light_theme = true});
    ASSERT_TRUE(session.wait_for_exit()) << session.screen_dump();
    const int hand_back_row = session.cursor().row;
    EXPECT_TRUE(session.screen_contains(text::hours_prompt));
    EXPECT_EQ(session.cell(hand_back_row - 1, session.columns()).background, 0)
        << "the row above is the page's";
    EXPECT_TRUE(in_the_terminals_colours_from(session, hand_back_row));
  }
}

}  // namespace
}  // namespace loncalc::test
