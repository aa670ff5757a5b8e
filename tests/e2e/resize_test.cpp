// A terminal made smaller during the run, and grown back: while it is
// smaller than the page it shows the part of the page that holds the cursor,
// cell for cell, with the cursor on its cell; grown back, it shows the whole
// page exactly as a run never resized does. Each run here has a twin that
// gets the same keys on a terminal that keeps its size.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screen_snapshot.hpp"

namespace loncalc::test {
namespace {

constexpr int kKeyWaitRow = 17;

struct Offset {
  int top;
  int left;
};

// The terminal shows the page's cells from (top, left) on, every one of
// them.
bool shows_part(const ScreenSnapshot& page, const ScreenSnapshot& terminal, Offset at) {
  const int rows = std::min(terminal.rows, page.rows);
  const int columns = std::min(terminal.columns, page.columns);
  if (at.top < 1 || at.left < 1 || at.top + rows - 1 > page.rows ||
      at.left + columns - 1 > page.columns)
    return false;
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= columns; ++column) {
      const TerminalCell& want = page.cells[static_cast<std::size_t>(
          (at.top + row - 2) * page.columns + (at.left + column - 2))];
      const TerminalCell& got =
          terminal.cells[static_cast<std::size_t>((row - 1) * terminal.columns + (column - 1))];
      if (want.glyph != got.glyph || want.foreground != got.foreground ||
          want.background != got.background || want.blink != got.blink)
        return false;
    }
  return true;
}

// With the cursor shown, the part is where the cursor's cell says.
bool shows_part_with_cursor(const ScreenSnapshot& page, const ScreenSnapshot& terminal) {
  const CursorState& want = page.cursor;
  const CursorState& got = terminal.cursor;
  return want.visible && got.visible && want.shape == got.shape && want.blink == got.blink &&
         shows_part(page, terminal, Offset{want.row - got.row + 1, want.column - got.column + 1});
}

// With the cursor hidden (output, the key wait): a part of the page that
// holds `row`.
std::optional<Offset> part_shown(const ScreenSnapshot& page, const ScreenSnapshot& terminal,
                                 int row) {
  const int rows = std::min(terminal.rows, page.rows);
  for (int top = std::max(1, row - rows + 1); top <= row; ++top)
    for (int left = 1; left <= page.columns; ++left)
      if (shows_part(page, terminal, Offset{top, left})) return Offset{top, left};
  return std::nullopt;
}

struct Size {
  const char* name;
  int rows;
  int columns;
};

void PrintTo(const Size& size, std::ostream* out) {
  *out << size.name;
}

class Resized : public testing::TestWithParam<Size> {
 protected:
  // The same keys to both runs.
  void send(std::string_view keys) {
    resized.send(keys);
    twin.send(keys);
  }
  testing::AssertionResult part_follows_twin() {
    if (resized.wait_for([&] { return shows_part_with_cursor(snapshot(twin), snapshot(resized)); }))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "resized:\n"
                                       << resized.screen_dump() << "\ntwin:\n"
                                       << twin.screen_dump();
  }
  testing::AssertionResult grown_back_as_twin() {
    resized.resize(25, 80);
    if (resized.wait_for([&] { return same_screen(snapshot(twin), snapshot(resized)); }))
      return testing::AssertionSuccess();
    return same_screen(snapshot(twin), snapshot(resized));
  }
  testing::AssertionResult both_end_alike() {
    if (!resized.wait_for_exit() || !twin.wait_for_exit())
      return testing::AssertionFailure() << "not ended\n" << resized.screen_dump();
    return same_screen(snapshot(twin), snapshot(resized));
  }

  PtySession resized;
  PtySession twin;
};

// Shrunk at the first entry with the key line on the bottom row, typed on
// past the terminal's right edge, grown back, and the run finished.
TEST_P(Resized, AtAnEntry) {
  const Size size = GetParam();
  ASSERT_TRUE(twin.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt));
  ASSERT_TRUE(resized.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt));
  send(key::ctrl_t);
  ASSERT_TRUE(twin.wait_for([&] { return twin.row_text(25).starts_with("1"); }));
  ASSERT_TRUE(resized.wait_for([&] { return resized.row_text(25).starts_with("1"); }));
  resized.resize(size.rows, size.columns);
  ASSERT_TRUE(part_follows_twin());

  const std::string typed = "1234567890123456789012345";
  send(typed);
  ASSERT_TRUE(twin.wait_for_entry(kHoursRow, text::hours_prompt,
                                  kAfterPrompt + static_cast<int>(typed.size())));
  ASSERT_TRUE(part_follows_twin());
  send(key::home);
  ASSERT_TRUE(twin.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt));
  ASSERT_TRUE(part_follows_twin());

  ASSERT_TRUE(grown_back_as_twin());
  send("\r0\r0\r\r");
  EXPECT_TRUE(both_end_alike());
}

// Shrunk while the results are printed, then at the last entry (row 21,
// below a terminal of fewer rows).
TEST_P(Resized, DuringOutput) {
  const Size size = GetParam();
  ASSERT_TRUE(twin.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt));
  ASSERT_TRUE(resized.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt));
  send("1\r2\r3\r");
  resized.resize(size.rows, size.columns);
  ASSERT_TRUE(twin.wait_for_entry(kFinishRow, text::finish_prompt,
                                  static_cast<int>(text::finish_prompt.size()) + 1));
  ASSERT_TRUE(part_follows_twin());
  send("x");
  ASSERT_TRUE(twin.wait_for_entry(kFinishRow, text::finish_prompt,
                                  static_cast<int>(text::finish_prompt.size()) + 2));
  ASSERT_TRUE(part_follows_twin());
  send(key::backspace);
  ASSERT_TRUE(twin.wait_for_entry(kFinishRow, text::finish_prompt,
                                  static_cast<int>(text::finish_prompt.size()) + 1));
  ASSERT_TRUE(part_follows_twin());
  ASSERT_TRUE(grown_back_as_twin());
  send("\r");
  EXPECT_TRUE(both_end_alike());
}

// Shrunk while the report's key wait waits (the cursor hidden, after the
// key wait's text on row 17).
TEST_P(Resized, AtTheKeyWait) {
  const Size size = GetParam();
  ASSERT_TRUE(answer_time(twin, "3E37", "0", "0"));
  ASSERT_TRUE(answer_time(resized, "3E37", "0", "0"));
  ASSERT_TRUE(twin.wait_for_text(text::key_wait));
  ASSERT_TRUE(resized.wait_for_text(text::key_wait));
  resized.resize(size.rows, size.columns);
  std::optional<Offset> part;
  ASSERT_TRUE(resized.wait_for([&] {
    part = part_shown(snapshot(twin), snapshot(resized), kKeyWaitRow);
    return part.has_value();
  })) << resized.screen_dump();
  ASSERT_TRUE(grown_back_as_twin());
  ASSERT_TRUE(press_until_exit(resized, "x"));
  ASSERT_TRUE(press_until_exit(twin, "x"));
  EXPECT_TRUE(both_end_alike());
}

INSTANTIATE_TEST_SUITE_P(Sizes, Resized,
                         testing::Values(Size{"FewerRows", 20, 80}, Size{"FewerColumns", 25, 60},
                                         Size{"Both", 15, 60}, Size{"Small", 8, 45},
                                         Size{"WiderButLower", 12, 100}),
                         [](const auto& case_info) { return case_info.param.name; });

// A size of 0 x 0 is not a size: the terminal keeps showing the whole page.
TEST(ResizedTo, NothingKeepsTheLastSize) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt));
  const ScreenSnapshot before = snapshot(session);
  const std::size_t mark = session.terminal_output().size();
  session.report_size(0, 0);
  ASSERT_TRUE(session.wait_for([&] { return session.terminal_output().size() > mark + 100; }))
      << "repainted";
  ASSERT_TRUE(session.wait_for([&] { return same_screen(before, snapshot(session)); }))
      << session.screen_dump();
  session.send("12");
  ASSERT_TRUE(
      session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "12", kAfterPrompt + 2))
      << session.screen_dump();
  session.signal(SIGTERM);
  ASSERT_TRUE(session.wait_for_exit());
}

// Started with the window-size signal ignored (a shell may leave it so), the
// program still follows a resize: the smaller terminal is repainted with the
// part of the page that holds the cursor.
TEST(ResizedTo, SmallerWithTheSizeSignalIgnoredAtStart) {
  PtySession session({.ignored_signals = {SIGWINCH}});
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt));
  const ScreenSnapshot page = snapshot(session);
  const std::size_t mark = session.terminal_output().size();
  session.resize(8, 45);
  ASSERT_TRUE(session.wait_for([&] { return session.terminal_output().size() > mark + 100; }))
      << "repainted";
  ASSERT_TRUE(session.wait_for([&] { return shows_part_with_cursor(page, snapshot(session)); }))
      << session.screen_dump();
  session.signal(SIGTERM);
  ASSERT_TRUE(session.wait_for_exit());
}

}  // namespace
}  // namespace loncalc::test
