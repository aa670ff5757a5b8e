// The terminal handed back to the shell: its cursor at column 1 of the row
// after the lowest row that holds anything (the terminal moved up by a line
// when that row is below its bottom), so that the shell's next output never
// overwrites what the program showed. And the cursor's shapes on the way:
// the blinking underline and block while the editor waits, the terminal's
// default at the end.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/rows_in_use.hpp"
#include "e2e/harness/screen_snapshot.hpp"

namespace loncalc::test {
namespace {

struct HandBackCase {
  const char* name;
  std::optional<std::string> stdin_bytes;  // standard input redirected
  std::string keys;                        // typed, one write each, Enter-separated runs
  int cursor_row;                          // where the shell's output starts
  bool moved_up;                           // the terminal scrolled by a line
};

void PrintTo(const HandBackCase& c, std::ostream* out) {
  *out << c.name;
}

class HandBack : public testing::TestWithParam<HandBackCase> {};

TEST_P(HandBack, TheShellsNextOutputGoesBelowEverythingShown) {
  const HandBackCase& c = GetParam();
  PtySession session({.stdin_bytes = c.stdin_bytes});
  if (!c.stdin_bytes) {
    ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
        << session.screen_dump();
    for (char key : c.keys) {
      session.send(std::string(1, key));
      if (key == '\x03') {
        ASSERT_TRUE(session.wait_for_text(text::key_wait));
      }
    }
    if (c.keys.find('\x03') != std::string::npos) {
      ASSERT_TRUE(press_until_exit(session, "q"));
    }
  }
  ASSERT_TRUE(session.wait_for_exit()) << session.screen_dump();
  const CursorState cursor = session.cursor();
  EXPECT_EQ(cursor.row, c.cursor_row) << session.screen_dump();
  EXPECT_EQ(cursor.column, 1);
  EXPECT_TRUE(cursor.visible);
  const int lowest = lowest_row_in_use(session);
  EXPECT_EQ(lowest + 1, c.moved_up ? session.rows() : c.cursor_row) << session.screen_dump();
  if (c.moved_up) {
    EXPECT_TRUE(session.row_text(kHoursRow - 1).starts_with(text::hours_prompt));
  }

  // The shell writes its next line: nothing the program showed is
  // overwritten.
  const ScreenSnapshot before = snapshot(session, cursor.row - 1, session.columns());
  session.feed_emulator("RC=0 $ ");
  ScreenSnapshot after = snapshot(session, cursor.row - 1, session.columns());
  after.cursor = before.cursor;  // the cells are compared, not where the shell left its cursor
  EXPECT_TRUE(same_screen(before, after)) << session.screen_dump();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HandBack,
    testing::Values(
        HandBackCase{"NormalEnd", std::nullopt, "1\r2\r3\r\r", 22, false},
        HandBackCase{"NormalEndRedirected", std::string("1\r2\r3\r\r"), "", 22, false},
        HandBackCase{"BreakAtHours", std::nullopt, "12\x03", 11, false},
        HandBackCase{"BreakAtMinutes", std::nullopt, "1\r5\x03", 12, false},
        HandBackCase{"BreakAtSeconds", std::nullopt, "1\r2\r7\x03", 13, false},
        HandBackCase{"BreakAtTheLastEntry", std::nullopt, "1\r2\r3\r\x03", 23, false},
        HandBackCase{"BreakAtHoursRedirected", std::string("12\x03"), "", 10, false},
        HandBackCase{"BreakAtMinutesRedirected", std::string("1\r5\x03"), "", 11, false},
        HandBackCase{"BreakAtSecondsRedirected", std::string("1\r2\r7\x03"), "", 12, false},
        HandBackCase{"BreakAtTheLastEntryRedirected", std::string("1\r2\r3\r\x03"), "", 22, false},
        HandBackCase{"InputPastEndRedirected", std::string("1\r2"), "", 12, false},
        HandBackCase{"KeyLineOn", std::nullopt,
                     "\x14"
                     "1\r2\r3\r\r",
                     25, true}),
    [](const auto& case_info) { return case_info.param.name; });

// Rejected entries until the entries reach the bottom, then an overflow:
// the report and its key wait at the bottom rows, and after the key the
// shell's output below them.
TEST(HandBack, AfterAnOverflowReportOnTheBottomRows) {
  PtySession session;
  int row = kHoursRow;
  ASSERT_TRUE(session.wait_for_entry(row, text::hours_prompt, kAfterPrompt));
  for (; row + 3 <= 24; row += 3) {
    session.send("x\r");
    ASSERT_TRUE(session.wait_for_entry(row + 3, text::hours_prompt, kAfterPrompt))
        << session.screen_dump();
  }
  session.send("3E37\r0\r0\r");
  ASSERT_TRUE(session.wait_for_text(text::key_wait)) << session.screen_dump();
  ASSERT_TRUE(press_until_exit(session, "x"));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  const CursorState cursor = session.cursor();
  EXPECT_EQ(cursor.column, 1);
  int key_wait_row = 0;
  for (int r = 1; r <= session.rows(); ++r)
    if (session.row_text(r).starts_with(text::key_wait)) key_wait_row = r;
  ASSERT_GT(key_wait_row, 0) << session.screen_dump();
  EXPECT_EQ(cursor.row, std::min(key_wait_row + 1, session.rows())) << session.screen_dump();
  EXPECT_EQ(lowest_row_in_use(session), cursor.row - 1) << session.screen_dump();
  session.feed_emulator("RC=0\r\n$ ");
  EXPECT_TRUE(session.screen_contains(text::key_wait)) << session.screen_dump();
}

// A signal that ends the program hands the terminal back at the same place:
// below the entry's row, the key line on the bottom row moving it up.
TEST(HandBack, WhenASignalEndsTheProgram) {
  for (const bool key_line : {false, true}) {
    SCOPED_TRACE(key_line ? "key line on" : "key line off");
    PtySession session;
    ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt));
    if (key_line) {
      session.send(key::ctrl_t);
      ASSERT_TRUE(session.wait_for([&] { return session.row_text(25).starts_with("1"); }));
    }
    session.send("12");
    ASSERT_TRUE(session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "12",
                                       kAfterPrompt + 2));
    session.signal(SIGTERM);
    ASSERT_TRUE(session.wait_for_exit()) << session.screen_dump();
    const int prompt_row = key_line ? kHoursRow - 1 : kHoursRow;
    EXPECT_TRUE(session.row_text(prompt_row).starts_with(std::string(text::hours_prompt) + "12"))
        << session.screen_dump();
    EXPECT_EQ(session.cursor().row, key_line ? 25 : kHoursRow + 1) << session.screen_dump();
    EXPECT_EQ(session.cursor().column, 1);
  }
}

TEST(CursorShape, BlinksWhileTheEditorWaitsAndIsTheTerminalsAtTheEnd) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt));
  CursorState cursor = session.cursor();
  EXPECT_EQ(cursor.shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_TRUE(cursor.blink);
  session.send(key::insert);
  ASSERT_TRUE(
      session.wait_for([&] { return session.cursor().shape == VTERM_PROP_CURSORSHAPE_BLOCK; }));
  EXPECT_TRUE(session.cursor().blink);
  session.send("1\r2\r3\r\r");
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  const std::string& bytes = session.terminal_output();
  EXPECT_NE(bytes.find("\x1b[3 q"), std::string::npos) << "the blinking underline";
  EXPECT_NE(bytes.find("\x1b[1 q"), std::string::npos) << "the blinking block";
  EXPECT_EQ(bytes.find("\x1b[4 q"), std::string::npos) << "no steady underline";
  EXPECT_EQ(bytes.find("\x1b[2 q"), std::string::npos) << "no steady block";
  EXPECT_GT(bytes.rfind("\x1b[0 q"), bytes.rfind("\x1b[1 q")) << "the default at the end";
}

}  // namespace
}  // namespace loncalc::test
