/*
 * Checks which cells a page reports as changed and where its cursor may stand. A fixed table pins
 * the exact spans, one for each touched row in ascending order; a random run then compares the
 * page with a separately kept copy; the last tests cover a very tall page and cursor positions
 * outside the page. Taking the changes empties the list, so the change tests take once before
 * their own operations to drop what the setup left.
 */
#include "pc/screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace loncalc::pc {
namespace {

// Row 5 with columns 3 to 9 becomes "5:3-9 ", and the blank stays after the last span too; no
// changes give an empty string. The order is the page's own, so the comparisons check it as well.
std::string describe(const std::vector<RowChange>& changes) {
  std::string out;
  for (const RowChange& c : changes)
    out +=
        std::to_string(c.row) + ":" + std::to_string(c.first) + "-" + std::to_string(c.last) + " ";
  return out;
}

// What the page reports as changed after a few operations on a 10 x 6 page
// whose cells were all taken before.
TEST(ScreenChanges, TheRowsAndColumnsThatChanged) {
  const struct {
    const char* name;
    std::function<void(Screen&)> operations;
    std::string changes;
  } cases[] = {
      {"nothing", [](Screen&) {}, ""},
      {"a cell written with what it holds", [](Screen& s) { s.put(3, 4, s.cell(3, 4)); }, ""},
      {"one cell",
       [](Screen& s) {
         s.put(3, 4, Cell{'a', 0x07});
       },
       "3:4-4 "},
      {"cells of two rows, given bottom first",
       [](Screen& s) {
         s.put(5, 9, Cell{'a', 0x07});
         s.put(2, 2, Cell{'b', 0x07});
         // Columns 9 and 3 join into one span, 3-9, though columns 4 to 8 were not written.
         s.put(5, 3, Cell{'c', 0x07});
       },
       "2:2-2 5:3-9 "},
      {"only a cell's colour",
       [](Screen& s) {
         s.put(1, 10, Cell{' ', 0x1E});
       },
       "1:10-10 "},
      {"rows filled in another colour", [](Screen& s) { s.fill_rows(4, 5, 0x70); },
       "4:1-10 5:1-10 "},
      {"rows filled as they are", [](Screen& s) { s.fill_rows(4, 5, 0x07); }, ""},
      {"a scroll: the changes move up, the freed row is new",
       [](Screen& s) {
         s.put(1, 5, Cell{'x', 0x07});  // scrolled away
         // Row 3 becomes row 2 in the scroll and its pending change goes with it, while the freed
         // row 5 is reported whole.
         s.put(3, 2, Cell{'y', 0x07});
         s.scroll_up(1, 5, 0x07);
       },
       "2:2-2 5:1-10 "},
      {"a scroll of rows below a change",
       [](Screen& s) {
         s.put(1, 5, Cell{'x', 0x07});
         s.put(6, 1, Cell{'z', 0x07});
         s.scroll_up(3, 5, 0x07);
       },
       "1:5-5 5:1-10 6:1-1 "},
      {"a change after a scroll stays on its row",
       [](Screen& s) {
         s.scroll_up(1, 5, 0x07);
         // Row 5 is already reported whole, so this adds nothing; the write to row 2 comes after
         // the scroll and is not shifted.
         s.put(5, 7, Cell{'w', 0x07});
         s.put(2, 3, Cell{'v', 0x07});
       },
       "2:3-3 5:1-10 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen(10, 6);
    // Gives every cell the attribute 0x07, so that a later fill with 0x07 is no change while one
    // with 0x70 is.
    screen.fill_rows(1, 6, 0x07);
    screen.take_changes();
    screen.take_scrolls();
    c.operations(screen);
    EXPECT_EQ(describe(screen.take_changes()), c.changes);
    EXPECT_EQ(describe(screen.take_changes()), "") << "taken once";
  }
}

// Random writes, fills and scrolls: every cell outside the reported changes
// holds what it held at the last take, moved by the scrolls made since.
TEST(ScreenChanges, EveryCellOutsideTheChangesIsTheOldCellMoved) {
  Screen screen(20, 12);
  std::mt19937 random(1223);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto cells = [&screen] {
    std::vector<Cell> all;
    for (int row = 1; row <= screen.height(); ++row)
      for (int column = 1; column <= screen.width(); ++column)
        all.push_back(screen.cell(row, column));
    return all;
  };
  screen.take_changes();
  for (int round = 0; round < 500; ++round) {
    // This copy follows the scrolls only. Writes and fills are not applied to it, so wherever they
    // alter a cell the page has to report it.
    std::vector<Cell> old = cells();
    for (int step = pick(0, 6); step > 0; --step) {
      const int what = pick(0, 9);
      if (what < 7) {
        screen.put(
            pick(1, 12), pick(1, 20),
            Cell{static_cast<std::uint8_t>(pick('a', 'e')), static_cast<std::uint8_t>(pick(0, 2))});
      } else if (what == 7) {
        const int top = pick(1, 12);
        screen.fill_rows(top, pick(top, 12), static_cast<std::uint8_t>(pick(0, 2)));
      } else {
        const int top = pick(1, 12);
        const int bottom = pick(top, 12);
        // For rows 3 to 5, the copy's row 3 takes row 4 and row 4 takes row 5, from the top down
        // so that each row is read before it is overwritten. With top equal to bottom nothing is
        // copied.
        screen.scroll_up(top, bottom, static_cast<std::uint8_t>(pick(0, 2)));
        // The old content moves the same way, the freed row unknown.
        for (int row = top; row < bottom; ++row)
          for (int column = 1; column <= 20; ++column)
            old[static_cast<std::size_t>((row - 1) * 20 + column - 1)] =
                old[static_cast<std::size_t>(row * 20 + column - 1)];
      }
    }
    screen.take_scrolls();
    std::vector<bool> reported(12 * 20, false);
    for (const RowChange& change : screen.take_changes())
      for (int column = change.first; column <= change.last; ++column)
        reported[static_cast<std::size_t>((change.row - 1) * 20 + column - 1)] = true;
    const std::vector<Cell> now = cells();
    for (std::size_t i = 0; i < now.size(); ++i)
      if (!reported[i]) {
        // The check runs one way: a reported cell may still hold its old value, since a span also
        // covers untouched cells between two writes.
        ASSERT_EQ(now[i], old[i]) << "round " << round << ", cell " << i;
      }
  }
}

TEST(ScreenChanges, ATallPageReportsOnlyTheRowsTouched) {
  Screen screen(80, 65535);
  screen.take_changes();
  screen.put(65535, 80, Cell{'e', 0x0E});
  screen.put(30000, 1, Cell{'m', 0x0E});
  EXPECT_EQ(describe(screen.take_changes()), "30000:1-1 65535:80-80 ");
}

// The screen cursor never leaves the page: every cell it can stand on is a
// cell that output can be written to.
TEST(ScreenCursor, StaysOnThePage) {
  const struct {
    int row, column;
    int want_row, want_column;
  } cases[] = {
      {3, 4, 3, 4},     {1, 1, 1, 1},     {25, 80, 25, 80}, {0, 0, 1, 1},
      {26, 81, 25, 80}, {-5, 100, 1, 80}, {12, 81, 12, 80},
  };
  for (const auto& c : cases) {
    // Row and column are limited separately: for -5, 100 the row becomes 1 and the column 80.
    Screen s(80, 25);
    s.set_cursor(c.row, c.column);
    EXPECT_EQ(s.cursor_row(), c.want_row) << c.row << "," << c.column;
    EXPECT_EQ(s.cursor_column(), c.want_column) << c.row << "," << c.column;
  }
}

}  // namespace
}  // namespace loncalc::pc
