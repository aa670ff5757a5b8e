/*
 * Draws a page on a fake console through PagePainter and compares the cells, cursor and colours
 * the console ends up with. The fixture takes the console over before each of its tests; a test
 * then edits the page, calls flush, repaint or restore, and checks the result. Page rows and
 * columns count from 1 and the console's from 0, so with the window's top at buffer row 10, page
 * row r lies on buffer row r + 9.
 */
#include "windows/page_painter.hpp"

#include <gtest/gtest.h>

#include "pc/cp437.hpp"
#include "windows/fake_console.hpp"

namespace loncalc::windows {
using pc::Cell;
using pc::CursorShape;
using pc::Screen;

namespace {

using test::FakeConsole;

// Size 40 is neither the underline's 25 nor the block's 100, so a look given back as found cannot
// be mistaken for one the painter set.
constexpr ConsoleCursorLook kFound{40, true};

// Every page cell of the part shown (page row view_top.. on console row
// top..) is the console cell that stands for it.
::testing::AssertionResult console_shows(FakeConsole& console, const Screen& page, int top,
                                         int view_top = 1, int view_left = 1) {
  // Only the overlap of window and page is compared; window columns to the right of the page need
  // their own check.
  const int rows = std::min(console.info.window_rows, page.height());
  const int columns = std::min(console.info.window_columns, page.width());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const Cell cell = page.cell(view_top + r, view_left + c);
      // The console column is c whatever view_left is, so this holds for a window that starts at
      // buffer column 0.
      if (!(console.at(top + r, c) == console_cell(cell)))
        return ::testing::AssertionFailure()
               << "page row " << view_top + r << ", column " << view_left + c << " differs";
    }
  return ::testing::AssertionSuccess();
}

TEST(ConsoleCell, TheGlyphAndThePcsColoursWithoutBlinking) {
  EXPECT_EQ(console_cell(Cell{0x41, 0x1E}), (ConsoleCell{u'A', 0x1E}));
  EXPECT_EQ(console_cell(Cell{0x01, 0x07}), (ConsoleCell{u'\u263A', 0x07}));
  EXPECT_EQ(console_cell(Cell{0xDB, 0x4F}), (ConsoleCell{u'\u2588', 0x4F}));
  EXPECT_EQ(console_cell(Cell{0x00, 0x07}), (ConsoleCell{u' ', 0x07}));
  // The blink bit would be the console's bright background.
  EXPECT_EQ(console_cell(Cell{0x2A, 0x8C}), (ConsoleCell{u'*', 0x0C}));
}

TEST(ConsoleCursor, UnderlineBlockHiddenAndTheFoundOne) {
  EXPECT_EQ(console_cursor_look(CursorShape::underline, kFound), (ConsoleCursorLook{25, true}));
  EXPECT_EQ(console_cursor_look(CursorShape::block, kFound), (ConsoleCursorLook{100, true}));
  // Hiding keeps the found size and changes visibility alone.
  EXPECT_EQ(console_cursor_look(CursorShape::hidden, kFound), (ConsoleCursorLook{40, false}));
  EXPECT_EQ(console_cursor_look(CursorShape::terminal_default, kFound), kFound);
}

// A page on a console whose buffer holds earlier text above and around the
// window (rows 10..34 of 50, 100 columns wide).
struct PainterFixture : ::testing::Test {
  FakeConsole console{25, 100, 50, 10};
  Screen page{80, 25};
  // Declared after the page and the console because members are initialised in order and it is
  // built from both.
  PagePainter painter{page, console, kFound};

  void SetUp() override {
    // A filler unlike anything on the page makes each cell the painter leaves alone recognisable.
    for (ConsoleCell& cell : console.cells) cell = {u'x', 0x02};
    page.fill_rows(1, 25, 0x07);
    page.put(1, 1, Cell{'T', 0x0E});
    page.put(25, 80, Cell{'B', 0x1F});
    page.set_cursor(9, 27);
    page.set_cursor_shape(CursorShape::underline);
    painter.take_over(console.info);
  }
};

TEST_F(PainterFixture, TakeOverDrawsThePageOnTheWindowAndBlanksTheRestOfItsRows) {
  EXPECT_TRUE(console_shows(console, page, 10));
  for (int row = 10; row < 35; ++row)
    for (int column = 80; column < 100; ++column)
      ASSERT_EQ(console.at(row, column), (ConsoleCell{u' ', 0x07})) << row << "," << column;
  EXPECT_EQ(console.row_text(9), std::string(100, 'x')) << "the row above the window is kept";
  EXPECT_EQ(console.row_text(35), std::string(100, 'x')) << "the row below the window is kept";
  // Page row 9 is buffer row 10 + 9 - 1 = 18, and column 27 is 26.
  EXPECT_EQ(console.info.cursor_row, 18);
  EXPECT_EQ(console.info.cursor_column, 26);
  EXPECT_EQ(console.look, (ConsoleCursorLook{25, true}));
}

TEST_F(PainterFixture, OnlyTheChangedColumnsOfTheChangedRowsAreWritten) {
  // The take-over in SetUp has already written cells, so the counts start afresh here.
  console.cell_writes = console.cells_written = 0;
  console.calls.clear();
  painter.flush();
  EXPECT_EQ(console.cell_writes, 0) << "nothing changed";
  EXPECT_TRUE(console.calls.empty()) << "nor the cursor";

  page.put(5, 30, Cell{'Q', 0x0C});
  page.put(5, 31, Cell{'R', 0x0C});
  page.put(7, 2, Cell{' ', 0x07});  // the same as before
  console.rows_written.clear();
  painter.flush();
  EXPECT_EQ(console.rows_written, std::vector<int>{14});
  // The two neighbouring cells go out in one write.
  EXPECT_EQ(console.cell_writes, 1);
  EXPECT_EQ(console.cells_written, 2);
  EXPECT_TRUE(console_shows(console, page, 10));
}

TEST_F(PainterFixture, ScrolledRowsAreComparedWithWhatTheConsoleShows) {
  // Each row gets its own letter, 'B' to 'Z', so a row left unscrolled on the console would
  // differ.
  for (int row = 1; row <= 25; ++row)
    page.put(row, 10, Cell{static_cast<std::uint8_t>('A' + row), 0x0E});
  painter.flush();
  page.scroll_up(1, 24, 0x07);
  page.scroll_up(1, 24, 0x07);
  painter.flush();
  EXPECT_TRUE(console_shows(console, page, 10));
}

TEST_F(PainterFixture, ASmallerWindowShowsThePartWithTheCursorAndTheWholePageWhenItFits) {
  console.info.window_rows = 10;
  console.info.window_columns = 40;
  page.set_cursor(20, 60);
  painter.repaint(console.info);
  // Rows 11..20 and columns 21..60 of the page, the cursor on its cell.
  EXPECT_TRUE(console_shows(console, page, 10, 11, 21));
  // The cursor lands in the window's last row and column: 20 - 11 = 9 and 60 - 21 = 39.
  EXPECT_EQ(console.info.cursor_row, 10 + 9);
  EXPECT_EQ(console.info.cursor_column, 39);

  console.info.window_rows = 25;
  console.info.window_columns = 100;
  painter.repaint(console.info);
  EXPECT_TRUE(console_shows(console, page, 10));
  EXPECT_EQ(console.info.cursor_row, 10 + 19);
}

TEST_F(PainterFixture, TheHandBackPutsTheCursorBelowTheLowestRowInUseAsFound) {
  // Clears the 'B' from SetUp, which would otherwise keep the bottom row in use.
  page.put(25, 80, Cell{' ', 0x07});
  page.put(12, 40, Cell{'Z', 0x07});
  page.set_cursor_shape(CursorShape::hidden);
  painter.restore(13, 1, 0x1F);
  EXPECT_EQ(console.info.cursor_row, 10 + 12) << "column 1 of page row 13";
  EXPECT_EQ(console.info.cursor_column, 0);
  EXPECT_EQ(console.look, kFound);
  EXPECT_EQ(console.attributes_now, 0x1F);
  // The page's rows above stay; from the cursor's row to the window's bottom
  // every column is blank in the colours found; the buffer below is kept.
  for (int row = 10; row < 22; ++row)
    for (int column = 0; column < 80; ++column)
      ASSERT_EQ(console.at(row, column), console_cell(page.cell(row - 9, column + 1)))
          << row << "," << column;
  // Buffer rows 22..34 are page rows 13..25.
  for (int row = 22; row < 35; ++row)
    for (int column = 0; column < 100; ++column)
      ASSERT_EQ(console.at(row, column), (ConsoleCell{u' ', 0x1F})) << row << "," << column;
  EXPECT_EQ(console.row_text(35), std::string(100, 'x'));
}

TEST(PagePainter, AHandBackBelowTheBufferMovesItUpByALine) {
  // The window fills the whole buffer, so there is no row below page row 25 for the cursor until
  // the contents move up.
  FakeConsole console{25, 80, 25, 0};
  Screen page(80, 25);
  PagePainter painter(page, console, kFound);
  painter.take_over(console.info);
  page.put(25, 1, Cell{'L', 0x07});
  painter.restore(25, 2, 0x07);
  EXPECT_EQ(console.row_text(23), "L") << "the page's last row moved up";
  EXPECT_EQ(console.row_text(24), "");
  EXPECT_EQ(console.info.cursor_row, 24);
  EXPECT_EQ(console.info.cursor_column, 0);
}

}  // namespace
}  // namespace loncalc::windows
