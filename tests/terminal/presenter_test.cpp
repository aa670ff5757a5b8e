#include "terminal/presenter.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pc/screen.hpp"
#include "support/virtual_terminal.hpp"

namespace loncalc::terminal {
using pc::Cell;
using pc::CursorShape;
using pc::Screen;

namespace {

using test::CursorState;
using test::pc_glyph;
using test::shows_cursor;
using test::shows_grid;
using test::TerminalCell;
using test::VirtualTerminal;

// A grid, the terminal it is mirrored onto, and the presenter between them.
struct Mirror {
  explicit Mirror(int width = 80, int height = 25, int terminal_columns = 0)
      : screen(width, height),
        terminal(height, terminal_columns ? terminal_columns : width),
        presenter(screen, terminal, terminal.columns()) {}
  // Takes the terminal over with the cursor hidden and forgets those bytes.
  void start() {
    screen.set_cursor_shape(CursorShape::hidden);
    presenter.take_over();
    terminal.writes.clear();
  }
  std::string flushed() {
    terminal.writes.clear();
    presenter.flush();
    std::string all;
    for (const auto& w : terminal.writes) all += w;
    return all;
  }
  Screen screen;
  VirtualTerminal terminal;
  Presenter presenter;
};

void fill_with_text(Screen& screen, std::uint8_t attribute) {
  for (int row = 1; row <= screen.height(); ++row)
    for (int column = 1; column <= screen.width(); ++column)
      screen.put(row, column,
                 Cell{static_cast<std::uint8_t>('A' + (row * 7 + column) % 26), attribute});
}

TEST(PresenterCells, EveryCodeInEveryAttribute) {
  Mirror m;
  m.start();
  // 256 codes x 256 attributes, a screen of 2000 cells at a time.
  const int cells = m.screen.width() * m.screen.height();
  for (int first = 0; first < 256 * 256; first += cells) {
    for (int i = 0; i < cells; ++i) {
      const int k = (first + i) % (256 * 256);
      m.screen.put(1 + i / m.screen.width(), 1 + i % m.screen.width(),
                   Cell{static_cast<std::uint8_t>(k & 0xFF), static_cast<std::uint8_t>(k >> 8)});
    }
    m.presenter.flush();
    ASSERT_TRUE(shows_grid(m.terminal, m.screen)) << "from combination " << first;
  }
  EXPECT_EQ(m.terminal.bells(), 0) << "code 7 is a glyph on the screen, never the bell";
  EXPECT_TRUE(shows_cursor(m.terminal, m.screen));
}

TEST(PresenterCells, ControlCodesNeverMoveTheTerminal) {
  // Codes that are line ends, tabs, escapes and deletes to a terminal, written
  // into the middle of a row whose neighbours must stay where they are.
  Mirror m(40, 5);
  m.start();
  fill_with_text(m.screen, 0x1E);
  const std::uint8_t codes[] = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                0x1B, 0x7F, 0x9B, 0xFF, 0x84, 0x8D, 0x90, 0x9D};
  int column = 5;
  for (std::uint8_t code : codes) m.screen.put(3, column++, Cell{code, 0x4F});
  m.presenter.flush();
  EXPECT_TRUE(shows_grid(m.terminal, m.screen));
  EXPECT_EQ(m.terminal.bells(), 0);
}

TEST(PresenterCells, RandomEditsOverManyFlushes) {
  for (const auto& [width, height, terminal_columns] :
       {std::tuple{80, 25, 80}, std::tuple{40, 12, 40}, std::tuple{80, 24, 97}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " on " +
                 std::to_string(terminal_columns));
    Mirror m(width, height, terminal_columns);
    m.start();
    std::mt19937 random(20261222);
    auto pick = [&random](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 300; ++round) {
      const int edits = pick(0, 3) == 0 ? pick(100, 600) : pick(0, 8);
      for (int e = 0; e < edits; ++e)
        m.screen.put(
            pick(1, height), pick(1, width),
            Cell{static_cast<std::uint8_t>(pick(0, 255)), static_cast<std::uint8_t>(pick(0, 255))});
      if (pick(0, 4) == 0) {
        const int times = pick(1, 3);
        const auto attribute = static_cast<std::uint8_t>(pick(0, 255));
        for (int t = 0; t < times; ++t) m.screen.scroll_up(1, height - 1, attribute);
      }
      if (pick(0, 9) == 0) m.screen.fill_rows(pick(1, height), height, 0x07);
      if (pick(0, 3) == 0) {
        m.screen.set_cursor(pick(1, height), pick(1, width));
        m.screen.set_cursor_shape(static_cast<CursorShape>(pick(0, 2)));
      }
      m.presenter.flush();
      ASSERT_TRUE(shows_grid(m.terminal, m.screen)) << "round " << round;
      ASSERT_TRUE(shows_cursor(m.terminal, m.screen)) << "round " << round;
    }
  }
}

TEST(PresenterCells, LastColumnOfTheTerminalDoesNotWrapIntoTheNextRow) {
  Mirror m(80, 4);
  m.start();
  for (int row = 1; row <= 4; ++row) m.screen.put(row, 80, Cell{'#', 0x07});
  m.presenter.flush();
  m.screen.put(2, 1, Cell{'a', 0x07});
  m.screen.put(4, 1, Cell{'b', 0x70});
  m.presenter.flush();
  EXPECT_TRUE(shows_grid(m.terminal, m.screen));
}

TEST(PresenterScroll, ViewportScrollsLeaveTheBottomRowAlone) {
  for (const int times : {1, 2, 5, 23, 24, 30}) {
    SCOPED_TRACE("scrolled " + std::to_string(times) + " times");
    Mirror m(80, 25);
    m.start();
    fill_with_text(m.screen, 0x1F);
    for (int column = 1; column <= 80; ++column) m.screen.put(25, column, Cell{'=', 0x4E});
    m.presenter.flush();
    for (int t = 0; t < times; ++t) m.screen.scroll_up(1, 24, 0x0E);
    const std::string bytes = m.flushed();
    EXPECT_TRUE(shows_grid(m.terminal, m.screen));
    EXPECT_NE(bytes.find("\x1b[1;24r"), std::string::npos) << "the terminal's region is scrolled";
    EXPECT_NE(bytes.find("\x1b[r"), std::string::npos) << "and the region reset afterwards";
  }
}

TEST(PresenterScroll, BlinkingBlanksFreedByAScrollAreSentAsCells) {
  // The terminal's freed rows never blink; the grid's blank cells do.
  Mirror m(40, 6);
  m.start();
  fill_with_text(m.screen, 0x07);
  m.presenter.flush();
  m.screen.scroll_up(1, 5, 0x9C);
  m.presenter.flush();
  EXPECT_TRUE(shows_grid(m.terminal, m.screen));
}

TEST(PresenterScroll, ScrollsInterleavedWithWritesEndAsTheGrid) {
  // Like lines printed at the bottom of the viewport: a row written, then a
  // scroll, many times between two flushes.
  Mirror m(80, 25);
  m.start();
  fill_with_text(m.screen, 0x07);
  m.presenter.flush();
  for (int line = 0; line < 10; ++line) {
    for (int column = 1; column <= 12; ++column)
      m.screen.put(24, column, Cell{static_cast<std::uint8_t>('0' + line), 0x0E});
    m.screen.scroll_up(1, 24, line % 2 ? 0x07 : 0x0E);
  }
  m.presenter.flush();
  EXPECT_TRUE(shows_grid(m.terminal, m.screen));
}

TEST(PresenterScroll, FarFewerBytesThanARepaint) {
  Mirror m(80, 25);
  m.start();
  fill_with_text(m.screen, 0x07);
  m.presenter.flush();
  m.screen.scroll_up(1, 24, 0x07);
  const std::string scroll = m.flushed();
  EXPECT_TRUE(shows_grid(m.terminal, m.screen));

  m.terminal.writes.clear();
  m.presenter.repaint();
  ASSERT_EQ(m.terminal.writes.size(), 1u);
  const std::size_t repaint = m.terminal.writes[0].size();
  EXPECT_TRUE(shows_grid(m.terminal, m.screen));
  // The scroll costs its control sequences and the one new row at most.
  EXPECT_LE(scroll.size(), 120u);
  EXPECT_GT(repaint, 20 * scroll.size());
  RecordProperty("bytes_for_one_scroll", static_cast<int>(scroll.size()));
  RecordProperty("bytes_for_repaint", static_cast<int>(repaint));
}

struct SmallChange {
  const char* name;
  int row;
  int column;
  Cell cell;
  CursorShape shape;
  int cursor_row;
  int cursor_column;
  std::string expected;
};

TEST(PresenterBytes, OneChangeIsOneShortWrite) {
  // The start: attribute 7 everywhere, the cursor shown as an underline at
  // (5, 10), the terminal's pen light grey on black.
  const SmallChange cases[] = {
      {"a typed character, the cursor moving on with it", 5, 10, Cell{'x', 0x07},
       CursorShape::underline, 5, 11, "x"},
      {"a typed character in another colour", 5, 10, Cell{'x', 0x0E}, CursorShape::underline, 5, 11,
       "\x1b[93mx"},
      {"a cell elsewhere on the row, the cursor back", 5, 30, Cell{'y', 0x07},
       CursorShape::underline, 5, 10, "\x1b[30Gy\x1b[10G"},
      {"a cell on another row with the cursor hidden", 12, 40, Cell{'z', 0x07}, CursorShape::hidden,
       5, 10, "\x1b[?25l\x1b[12;40Hz"},
      {"a glyph of a control code", 5, 10, Cell{0x01, 0x07}, CursorShape::underline, 5, 11,
       "\xE2\x98\xBA"},
      {"only the cursor: insert mode", 0, 0, Cell{}, CursorShape::block, 5, 10, "\x1b[1 q"},
  };
  for (const SmallChange& c : cases) {
    SCOPED_TRACE(c.name);
    Mirror m(80, 25);
    m.screen.fill_rows(1, 25, 0x07);
    m.screen.set_cursor(5, 10);
    m.screen.set_cursor_shape(CursorShape::underline);
    m.presenter.take_over();
    if (c.row) m.screen.put(c.row, c.column, c.cell);
    m.screen.set_cursor(c.cursor_row, c.cursor_column);
    m.screen.set_cursor_shape(c.shape);
    m.terminal.writes.clear();
    m.presenter.flush();
    ASSERT_EQ(m.terminal.writes.size(), 1u);
    EXPECT_EQ(m.terminal.writes[0], c.expected);
    EXPECT_TRUE(shows_grid(m.terminal, m.screen));
    EXPECT_TRUE(shows_cursor(m.terminal, m.screen));
  }
}

TEST(PresenterBytes, NothingChangedSendsNothing) {
  Mirror m;
  m.start();
  m.presenter.flush();
  EXPECT_TRUE(m.terminal.writes.empty());
  m.screen.put(3, 3, m.screen.cell(3, 3));  // the same cell again
  m.presenter.flush();
  EXPECT_TRUE(m.terminal.writes.empty());
}

TEST(PresenterBytes, NothingBeforeTheTakeover) {
  Mirror m;
  m.screen.put(1, 1, Cell{'q', 0x0E});
  m.presenter.flush();
  m.presenter.repaint();
  m.presenter.restore(1, 1);
  EXPECT_TRUE(m.terminal.writes.empty());
}

// The key modes: set with the takeover, given back with the terminal (at the
// end, and as a stop gives it back), set again with the repaint after a
// stop; Alt as Esc ends as the user's own settings had it, on or off.
TEST(PresenterKeyModes, SetForTheRunAndGivenBackAsFound) {
  using test::KeyModes;
  constexpr KeyModes kRun{true, true, true};
  for (const bool users_meta : {false, true}) {
    SCOPED_TRACE(users_meta ? "metaSendsEscape set by the user" : "metaSendsEscape off");
    const KeyModes users{false, false, users_meta};
    Mirror m;
    m.terminal.set_meta_sends_escape(users_meta);
    m.screen.put(2, 2, Cell{'k', 0x07});
    m.presenter.take_over();
    EXPECT_EQ(m.terminal.key_modes(), kRun) << "taken over";
    m.terminal.feed(Presenter::hand_back_in_place());  // a stop
    EXPECT_EQ(m.terminal.key_modes(), users) << "stopped";
    m.presenter.repaint("\x1b[?1036s\x1b[?1036h\x1b[?1h\x1b=");
    EXPECT_EQ(m.terminal.key_modes(), kRun) << "continued";
    m.presenter.repaint();  // a resize
    EXPECT_EQ(m.terminal.key_modes(), kRun) << "resized";
    m.presenter.restore(3, 1);
    EXPECT_EQ(m.terminal.key_modes(), users) << "ended";
  }
}

TEST(PresenterCursor, ShapesAndVisibility) {
  struct Step {
    CursorShape shape;
    int row;
    int column;
  };
  const Step steps[] = {{CursorShape::hidden, 3, 3},     {CursorShape::underline, 7, 20},
                        {CursorShape::block, 7, 21},     {CursorShape::hidden, 1, 1},
                        {CursorShape::block, 25, 80},    {CursorShape::underline, 24, 1},
                        {CursorShape::underline, 2, 80}, {CursorShape::hidden, 2, 80}};
  Mirror m;
  m.start();
  int index = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    m.screen.set_cursor(s.row, s.column);
    m.screen.set_cursor_shape(s.shape);
    m.presenter.flush(true);  // the program waits: nothing is held back
    EXPECT_TRUE(shows_cursor(m.terminal, m.screen));
  }
}

TEST(PresenterCursor, ALoneHideGoesOutWithTheNextCells) {
  Mirror m(80, 25);
  m.start();
  m.screen.set_cursor(5, 10);
  m.screen.set_cursor_shape(CursorShape::underline);
  m.presenter.flush();
  m.terminal.writes.clear();

  // Output starts: the cursor is hidden, but no cell changed yet.
  m.screen.set_cursor_shape(CursorShape::hidden);
  m.presenter.flush();
  EXPECT_TRUE(m.terminal.writes.empty());
  EXPECT_TRUE(m.presenter.hide_held_back());
  // The cells: one write, the cursor hidden before them.
  m.screen.put(7, 1, Cell{'R', 0x07});
  m.presenter.flush();
  ASSERT_EQ(m.terminal.writes.size(), 1u);
  EXPECT_EQ(m.terminal.writes[0], "\x1b[?25l\r\n\nR");  // from (5, 10): CR and two LFs
  EXPECT_FALSE(m.presenter.hide_held_back());
  EXPECT_TRUE(shows_cursor(m.terminal, m.screen));

  // Hidden and shown again before any cell: nothing at all to send.
  m.screen.set_cursor_shape(CursorShape::underline);
  m.screen.set_cursor(5, 10);
  m.presenter.flush();
  m.terminal.writes.clear();
  m.screen.set_cursor_shape(CursorShape::hidden);
  m.presenter.flush();
  m.screen.set_cursor_shape(CursorShape::underline);
  m.presenter.flush();
  EXPECT_TRUE(m.terminal.writes.empty());

  // A wait with the cursor hidden: the hide goes out alone.
  m.screen.set_cursor_shape(CursorShape::hidden);
  m.presenter.flush(true);
  ASSERT_EQ(m.terminal.writes.size(), 1u);
  EXPECT_EQ(m.terminal.writes[0], "\x1b[?25l");
  EXPECT_TRUE(shows_cursor(m.terminal, m.screen));
}

TEST(PresenterCursor, ShownCursorFollowsCellWritesOnItsRow) {
  // The cells are written with the cursor shown; it must end where the grid
  // has it, not where the last cell left the terminal's cursor.
  Mirror m(40, 10);
  m.start();
  m.screen.set_cursor(4, 1);
  m.screen.set_cursor_shape(CursorShape::underline);
  m.presenter.flush();
  for (int column = 1; column <= 40; ++column) {
    m.screen.put(4, column, Cell{'k', 0x07});
    m.screen.set_cursor(4, column < 40 ? column + 1 : 40);
    m.presenter.flush();
    ASSERT_TRUE(shows_cursor(m.terminal, m.screen)) << "column " << column;
  }
  EXPECT_TRUE(shows_grid(m.terminal, m.screen));
}

TEST(PresenterTakeover, BlanksEveryColumnAndLeavesThoseBeyondTheWidthAfterwards) {
  Mirror m(40, 6, 60);
  const std::string junk(60 * 6, '%');
  m.terminal.feed(junk);
  m.start();
  for (int row = 1; row <= 6; ++row)
    for (int column = 41; column <= 60; ++column)
      EXPECT_EQ(VirtualTerminal::glyph(m.terminal.cell(row, column)), U' ') << row << "," << column;
  EXPECT_TRUE(shows_grid(m.terminal, m.screen));

  // Something else writes beyond the width; edits and a repaint leave it.
  m.terminal.feed("\x1b[3;50H@");
  m.screen.put(3, 40, Cell{'e', 0x07});
  m.presenter.flush();
  m.presenter.repaint();
  EXPECT_EQ(VirtualTerminal::glyph(m.terminal.cell(3, 50)), U'@');
  EXPECT_TRUE(shows_grid(m.terminal, m.screen));
}

TEST(PresenterRepaint, RestoresATerminalThatWasWrittenOver) {
  Mirror m(80, 25);
  m.start();
  fill_with_text(m.screen, 0x1E);
  m.screen.set_cursor(10, 10);
  m.screen.set_cursor_shape(CursorShape::block);
  m.presenter.flush();
  // A shell ran while the program was stopped: text, colours, cursor changed.
  m.terminal.feed("\x1b[0m\x1b[2J\x1b[H$ fg\r\n\x1b[31mred\x1b[?25l\x1b[4 q");
  m.presenter.repaint();
  EXPECT_TRUE(shows_grid(m.terminal, m.screen));
  EXPECT_TRUE(shows_cursor(m.terminal, m.screen));
}

// The shell's next output goes to column 1 of the row after the lowest row
// that holds anything; below the terminal's bottom, the terminal scrolls a
// line. A coloured background holds something; a blank in black does not.
TEST(PresenterRestore, HandsTheTerminalBackBelowWhatItShows) {
  struct Case {
    const char* name;
    int lowest_row;          // of a mark; 0 for none
    std::uint8_t attribute;  // of the mark
    std::uint8_t code;
    int cursor_row;  // where the terminal's cursor ends
    bool scrolled;   // the terminal moved up by a line
  };
  const Case cases[] = {
      {"text down to row 21, the normal end", 21, 0x07, 'T', 22, false},
      {"nothing but the unflushed mark on row 1", 0, 0x07, ' ', 2, false},
      {"a blank in a coloured background counts", 12, 0x10, ' ', 13, false},
      {"a blank in black does not", 12, 0x0E, ' ', 11, false},
      {"the row above the bottom", 24, 0x07, 'T', 25, false},
      {"the bottom row: the terminal scrolls", 25, 0x07, 'T', 25, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mirror m(80, 25);
    m.start();
    for (int row = 1; row <= 10; ++row) m.screen.put(row, 5, Cell{'x', 0x0C});
    if (c.lowest_row) m.screen.put(c.lowest_row, 40, Cell{c.code, c.attribute});
    if (c.lowest_row == 0) m.screen.fill_rows(1, 25, 0x07);
    m.presenter.flush();
    m.screen.put(1, 1, Cell{'!', 0x0E});  // unflushed: the restore sends it
    m.terminal.writes.clear();
    m.presenter.restore(7, 1);
    ASSERT_EQ(m.terminal.writes.size(), 1u);
    EXPECT_NE(m.terminal.writes[0].find("\x1b[0 q"), std::string::npos);
    const CursorState pos = m.terminal.cursor();
    EXPECT_TRUE(pos.visible);
    EXPECT_EQ(pos.row, c.cursor_row);
    EXPECT_EQ(pos.column, 1);
    // The page stays in place above the shell's row, or one row higher after
    // the scroll; from that row down the terminal is blank in its own
    // colours, not in the page's black.
    if (!c.scrolled) {
      EXPECT_TRUE(shows_grid(m.terminal, m.screen, c.cursor_row - 1));
    }
    const int shift = c.scrolled ? 1 : 0;
    for (int row = 1 + shift; row < c.cursor_row + shift; ++row)
      for (int column = 1; column <= 80; ++column) {
        const pc::Cell want = m.screen.cell(row, column);
        const TerminalCell got = m.terminal.cell(row - shift, column);
        ASSERT_EQ(VirtualTerminal::glyph(got), pc_glyph(want.code)) << row << "," << column;
      }
    for (int row = c.cursor_row; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        const TerminalCell got = m.terminal.cell(row, column);
        ASSERT_EQ(VirtualTerminal::glyph(got), U' ') << row << "," << column;
        ASSERT_EQ(got.background, TerminalCell::kDefaultColour) << row << "," << column;
        ASSERT_EQ(got.foreground, TerminalCell::kDefaultColour) << row << "," << column;
      }
    // The shell's next output is in the terminal's own colours.
    m.terminal.feed("s");
    const TerminalCell next = m.terminal.cell(c.cursor_row, 1);
    EXPECT_EQ(next.foreground, TerminalCell::kDefaultColour);
    EXPECT_EQ(next.background, TerminalCell::kDefaultColour);
  }
}

// A line of text as the line editor keeps it on the page: from (row,
// column) on, wrapping at the page's width, each change written from the
// changed place to the old end, blanks where the line got shorter.
struct EditedLine {
  Screen& screen;
  int row;
  int column;
  std::string text;
  std::uint8_t attribute;

  void show(const std::string& next, std::size_t from, std::size_t cursor) {
    const std::size_t end = std::max(text.size(), next.size());
    for (std::size_t i = from; i < end; ++i) {
      const auto [r, c] = place(i);
      screen.put(r, c, Cell{static_cast<std::uint8_t>(i < next.size() ? next[i] : ' '), attribute});
    }
    text = next;
    const auto [r, c] = place(cursor);
    screen.set_cursor(r, c);
  }
  std::pair<int, int> place(std::size_t index) const {
    const int at = column - 1 + static_cast<int>(index);
    return {row + at / screen.width(), at % screen.width() + 1};
  }
};

TEST(PresenterShifts, LineEditsOnWrappingRowsEndAsTheGrid) {
  for (const auto& [width, terminal_columns] : {std::pair{80, 80}, {40, 40}, {80, 97}}) {
    SCOPED_TRACE(std::to_string(width) + " on " + std::to_string(terminal_columns));
    Mirror m(width, 25, terminal_columns);
    m.start();
    fill_with_text(m.screen, 0x07);
    m.screen.fill_rows(3, 24, 0x07);
    for (int column = 1; column <= width; column += 3) m.screen.put(12, column, Cell{' ', 0x1E});
    m.screen.set_cursor_shape(CursorShape::underline);
    EditedLine line{m.screen, 5, 27, "", 0x0E};
    m.presenter.flush();
    // Something else wrote beyond the page's width, on the line's rows: it
    // stays through every edit.
    for (int row = 5; row <= 9; ++row)
      for (int column = width + 1; column <= terminal_columns; ++column)
        m.terminal.feed("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H@");
    m.presenter.repaint();
    const auto beyond_kept = [&] {
      for (int row = 5; row <= 9; ++row)
        for (int column = width + 1; column <= terminal_columns; ++column)
          if (VirtualTerminal::glyph(m.terminal.cell(row, column)) != U'@') return false;
      return true;
    };
    std::mt19937 random(20261223);
    auto pick = [&random](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 400; ++round) {
      std::string next = line.text;
      const int at = pick(0, static_cast<int>(next.size()));
      const auto where = static_cast<std::size_t>(at);
      const int kind = pick(0, 4);
      std::size_t cursor = where;
      if (kind == 0 && next.size() < 250) {
        std::string run;
        for (int i = pick(1, 16); i > 0; --i) run += static_cast<char>('0' + pick(0, 9));
        next.insert(where, run);
        cursor = where + run.size();
      } else if (kind == 1 && where < next.size()) {
        next.erase(where, static_cast<std::size_t>(pick(1, 3)));
      } else if (kind == 2 && where < next.size()) {
        next[where] = static_cast<char>('a' + pick(0, 25));
        cursor = where + 1;
      } else if (kind == 3) {
        next.resize(where);
      } else if (next.size() < 250) {
        next.append(static_cast<std::size_t>(pick(1, 40)), static_cast<char>('A' + pick(0, 25)));
      }
      line.show(next, std::min(where, line.text.size()), cursor);
      m.presenter.flush();
      ASSERT_TRUE(shows_grid(m.terminal, m.screen)) << "round " << round;
      ASSERT_TRUE(shows_cursor(m.terminal, m.screen)) << "round " << round;
      ASSERT_TRUE(beyond_kept()) << "round " << round;
    }
  }
}

// Row 5 holds "abcdefghij" from column 1, the cursor waits on (5, 4).
TEST(PresenterShifts, AnEditCostsTheTerminalsOwnSequence) {
  struct Case {
    const char* name;
    std::string row;  // row 5 afterwards
    int cursor_column;
    std::string bytes;
  };
  const Case cases[] = {
      {"a character inserted", "abcXdefghij", 5, "\x1b[@X"},
      {"three characters inserted", "abcXYZdefghij", 7, "\x1b[3@XYZ"},
      {"a character deleted", "abcefghij", 4, "\x1b[P"},
      {"Backspace", "abdefghij", 3, "\b\x1b[P"},
      {"erased to the end", "abc", 4, "\x1b[K"},
      {"a character typed over", "abcXefghij", 5, "X"},
      {"a blank at the end, the cursor stays", "abcdefghi", 4, "\x1b[6C \x1b[4G"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mirror m(80, 25);
    m.screen.fill_rows(1, 25, 0x07);
    for (int column = 1; column <= 10; ++column)
      m.screen.put(5, column, Cell{static_cast<std::uint8_t>('a' + column - 1), 0x07});
    m.screen.set_cursor(5, 4);
    m.screen.set_cursor_shape(CursorShape::underline);
    m.presenter.take_over();
    for (int column = 1; column <= 80; ++column) {
      const std::size_t i = static_cast<std::size_t>(column - 1);
      m.screen.put(5, column,
                   Cell{static_cast<std::uint8_t>(i < c.row.size() ? c.row[i] : ' '), 0x07});
    }
    m.screen.set_cursor(5, c.cursor_column);
    EXPECT_EQ(m.flushed(), c.bytes);
    EXPECT_TRUE(shows_grid(m.terminal, m.screen));
    EXPECT_TRUE(shows_cursor(m.terminal, m.screen));
  }
}

// The terminal's part of the page: the cursor's cell on the terminal's
// cursor, every cell of the terminal the page's cell at the same offset, the
// part inside the page.
::testing::AssertionResult shows_window(const VirtualTerminal& terminal, const Screen& screen) {
  const CursorState pos = terminal.cursor();
  const int top = screen.cursor_row() - (pos.row - 1);
  const int left = screen.cursor_column() - (pos.column - 1);
  const int rows = std::min(terminal.rows(), screen.height());
  const int columns = std::min(terminal.columns(), screen.width());
  if (top < 1 || left < 1 || top + rows - 1 > screen.height() ||
      left + columns - 1 > screen.width())
    return ::testing::AssertionFailure()
           << "the part from (" << top << "," << left << ") is not inside the page";
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= columns; ++column) {
      const Cell want = screen.cell(top + row - 1, left + column - 1);
      if (VirtualTerminal::glyph(terminal.cell(row, column)) != pc_glyph(want.code))
        return ::testing::AssertionFailure()
               << "terminal cell (" << row << "," << column << ") differs from page cell ("
               << top + row - 1 << "," << left + column - 1 << ")";
    }
  return ::testing::AssertionSuccess();
}

TEST(PresenterWindow, ASmallerTerminalShowsThePartThatHoldsTheCursor) {
  struct Case {
    const char* name;
    int rows;
    int columns;
  };
  for (const Case c :
       {Case{"fewer rows", 20, 80}, Case{"fewer columns", 25, 60}, Case{"both", 12, 45},
        Case{"a single row", 1, 80}, Case{"wider but lower", 10, 100}}) {
    SCOPED_TRACE(c.name);
    Mirror m(80, 25);
    m.start();
    fill_with_text(m.screen, 0x07);
    m.screen.set_cursor(9, 27);
    m.screen.set_cursor_shape(CursorShape::underline);
    m.presenter.flush();

    m.terminal.resize(c.rows, c.columns);
    m.presenter.resize(c.rows, c.columns);
    m.presenter.repaint();
    ASSERT_TRUE(shows_window(m.terminal, m.screen));
    ASSERT_TRUE(m.terminal.cursor().visible);

    // Typing along the row, past the terminal's right edge, then down the
    // page past its bottom, and output with the cursor hidden.
    for (int column = 27; column <= 80; ++column) {
      m.screen.put(9, column, Cell{'#', 0x0E});
      m.screen.set_cursor(9, std::min(column + 1, 80));
      m.presenter.flush();
      ASSERT_TRUE(shows_window(m.terminal, m.screen)) << "column " << column;
    }
    for (int row = 9; row <= 25; ++row) {
      m.screen.put(row, 3, Cell{'@', 0x0E});
      m.screen.set_cursor(row, 4);
      m.presenter.flush();
      ASSERT_TRUE(shows_window(m.terminal, m.screen)) << "row " << row;
    }
    m.screen.set_cursor_shape(CursorShape::hidden);
    m.screen.set_cursor(24, 1);
    for (int line = 0; line < 5; ++line) {
      m.screen.scroll_up(1, 24, 0x07);
      m.screen.put(24, 1, Cell{static_cast<std::uint8_t>('0' + line), 0x07});
    }
    m.presenter.flush(true);
    m.screen.set_cursor_shape(CursorShape::block);
    m.presenter.flush();
    ASSERT_TRUE(shows_window(m.terminal, m.screen));

    // A size that cannot be read keeps the last one.
    m.presenter.resize(0, 0);
    m.presenter.repaint();
    ASSERT_TRUE(shows_window(m.terminal, m.screen));

    // Grown back: the whole page, as on a terminal never made smaller.
    m.terminal.resize(25, 80);
    m.presenter.resize(25, 80);
    m.presenter.repaint();
    EXPECT_TRUE(shows_grid(m.terminal, m.screen));
    EXPECT_TRUE(shows_cursor(m.terminal, m.screen));
  }
}

// A terminal that reflows its lines when its width changes may put any of
// the page's characters anywhere, beyond the page's columns and rows too: the
// first repaint after a change of size clears the terminal whole. Text put
// beyond the page stands for such characters.
TEST(PresenterRepaint, AfterAResizeLeavesNothingBesideOrBelowThePage) {
  Mirror m(40, 6, 60);
  m.start();
  fill_with_text(m.screen, 0x1E);
  m.screen.set_cursor(3, 20);
  m.screen.set_cursor_shape(CursorShape::underline);
  m.presenter.flush();
  for (const auto& [rows, columns] : {std::pair{6, 39}, std::pair{8, 60}}) {
    SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
    m.terminal.resize(rows, columns);
    m.terminal.feed("\x1b[2;" + std::to_string(columns) + "H@\x1b[" + std::to_string(rows) +
                    ";2H@");
    m.presenter.resize(rows, columns);
    m.presenter.repaint();
    for (int row = 1; row <= rows; ++row)
      for (int column = 1; column <= columns; ++column)
        if (row > 6 || column > 40) {
          EXPECT_EQ(VirtualTerminal::glyph(m.terminal.cell(row, column)), U' ')
              << row << "," << column;
        }
    EXPECT_TRUE(shows_window(m.terminal, m.screen));
  }
}

TEST(PlainText, ControlCodesOfTheConsoleBeforeTheTakeover) {
  const struct {
    std::uint8_t code;
    std::string bytes;
  } cases[] = {
      {'A', "A"},       {13, "\r"},       {10, "\n"},       {7, "\a"},        {0x00, " "},
      {0xFF, " "},      {0x01, "\u263A"}, {0x08, "\u25D8"}, {0x09, "\u25CB"}, {0x1B, "\u2190"},
      {0x7F, "\u2302"}, {0x9B, "\u00A2"}, {0xB0, "\u2591"}, {0xE0, "\u03B1"}, {0x0C, "\u2640"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_text(c.code), c.bytes) << int{c.code};
}

TEST(PlainText, TextBeforeTheTakeoverReadsOnATerminal) {
  VirtualTerminal terminal(5, 40);
  terminal.feed("\x1b[3;5H");  // wherever the user's cursor stood
  std::string out;
  for (char c : std::string("NO87 \x01 on\r\nx")) out += plain_text(static_cast<std::uint8_t>(c));
  terminal.feed(out);
  EXPECT_EQ(VirtualTerminal::glyph(terminal.cell(3, 5)), U'N');
  EXPECT_EQ(VirtualTerminal::glyph(terminal.cell(3, 10)), U'\u263A');
  EXPECT_EQ(VirtualTerminal::glyph(terminal.cell(4, 1)), U'x');
}

}  // namespace
}  // namespace loncalc::terminal
