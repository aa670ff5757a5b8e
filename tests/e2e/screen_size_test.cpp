// The smallest terminal the program starts on: for each screen width, the
// lowest height at which the longest entry (the last prompt, a full line of
// 255 characters and the cursor after them) fits the text viewport, and the
// height below it, which is the display set-up failure.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"

namespace loncalc::test {
namespace {

constexpr int kLineLimit = 255;

struct SizeCase {
  std::string name;
  int rows, columns;
  bool starts;
};

void PrintTo(const SizeCase& size, std::ostream* out) {
  *out << size.name;
}

// The row on which the text before the cursor ends with `text`, with the
// cursor shown: the entry whose prompt ends so waits for keys.
bool cursor_after(const PtySession& session, std::string_view text) {
  const CursorState now = session.cursor();
  if (!now.visible || now.column <= static_cast<int>(text.size())) return false;
  const std::string row = session.row_text(now.row);
  return row.substr(0, static_cast<std::size_t>(now.column - 1)).ends_with(text);
}

// The glyph under the terminal's cursor.
char32_t glyph_at_cursor(const PtySession& session) {
  const CursorState now = session.cursor();
  return session.cell(now.row, now.column).glyph;
}

class LowestHeight : public testing::TestWithParam<SizeCase> {};

// On the lowest accepted height the longest entry still shows its own start:
// a full line pasted into the last entry, then Home puts the cursor on the
// line's first character right after the prompt; after Esc a typed digit
// shows there. One row less is "Error during run-time initialization".
TEST_P(LowestHeight, TheLongestEntryFitsOrTheStartFails) {
  const SizeCase& size = GetParam();
  PtySession session({.rows = size.rows, .columns = size.columns});
  if (!size.starts) {
    ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
    EXPECT_NE(session.terminal_output().find(text::init_error), std::string::npos)
        << session.screen_dump();
    EXPECT_FALSE(session.screen_contains("HOURS")) << session.screen_dump();
    return;
  }
  ASSERT_TRUE(session.wait_for([&] { return cursor_after(session, "HOURS ......... "); }))
      << session.screen_dump();
  session.send("1\r2\r3\r");
  ASSERT_TRUE(session.wait_for([&] { return cursor_after(session, " finish"); }))
      << session.screen_dump();

  // The paste scrolls the viewport up, prompt and all; Home goes back to the
  // line's first character, which must still be on the screen.
  session.send("A" + std::string(kLineLimit - 2, '5') + "Z");
  ASSERT_TRUE(session.wait_for([&] { return session.screen_contains("5Z"); }))
      << session.screen_dump();
  session.send(key::home);
  ASSERT_TRUE(session.wait_for([&] { return glyph_at_cursor(session) == U'A'; }))
      << session.screen_dump();
  EXPECT_TRUE(cursor_after(session, " finish")) << session.screen_dump();
  const CursorState line_start = session.cursor();

  session.send(key::esc);
  ASSERT_TRUE(session.wait_for([&] { return !session.screen_contains("5Z"); }))
      << session.screen_dump();
  session.send("7");
  ASSERT_TRUE(session.wait_for([&] {
    const CursorState now = session.cursor();
    return now.row == line_start.row && now.column == line_start.column + 1;
  })) << session.screen_dump();
  EXPECT_EQ(session.cell(line_start.row, line_start.column).glyph, U'7') << session.screen_dump();

  session.send(key::enter);
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
}

// 47 + 255 + 1 = 303 cells: 4 rows of 80 (H = 5), 8 rows of 40 (H = 9).
INSTANTIATE_TEST_SUITE_P(EachWidth, LowestHeight,
                         testing::Values(SizeCase{"Width80Lowest", 5, 80, true},
                                         SizeCase{"Width80Below", 4, 80, false},
                                         SizeCase{"Width80WideTerminalLowest", 5, 132, true},
                                         SizeCase{"Width80WideTerminalBelow", 4, 132, false},
                                         SizeCase{"Width40Lowest", 9, 40, true},
                                         SizeCase{"Width40Below", 8, 40, false},
                                         SizeCase{"Width40From79ColumnsLowest", 9, 79, true},
                                         SizeCase{"Width40From79ColumnsBelow", 8, 79, false},
                                         SizeCase{"Width80ThreeRows", 3, 80, false}),
                         [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace loncalc::test
