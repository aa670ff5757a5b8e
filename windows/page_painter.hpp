#pragma once
// The page drawn on the console's screen buffer. The console's cells carry
// the PC's own attribute bytes, so a page cell is one console cell: its
// glyph as a UTF-16 unit and its colours as they are. The painter keeps what
// the console shows and writes only the rows that changed, each as one
// WriteConsoleOutputW of its changed columns, then the cursor's place and
// shape. It never switches to another screen buffer, so what it drew stays
// when the program ends.
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/screen.hpp"
#include "windows/console_api.hpp"

namespace loncalc::windows {

// A page cell as the console shows it. The console has no blinking: its bit
// 7 is the bright background, which would show another colour, so the
// blinking cell shows in its colours, steady.
ConsoleCell console_cell(pc::Cell cell);

// The cursor as the console draws it: the PC's underline is its bottom two
// scan lines of eight (25 % of the cell), the block the whole cell.
ConsoleCursorLook console_cursor_look(pc::CursorShape shape, ConsoleCursorLook found);

class PagePainter {
 public:
  // found: the console's cursor as the program found it, given back at the
  // end and shown for the page's default shape.
  PagePainter(pc::Screen& page, ConsoleApi& console, ConsoleCursorLook found);

  // The page on the console window's rows from its top left on: those rows
  // are blanked whole, also beyond the page's width, and the page is drawn.
  void take_over(const ConsoleBufferInfo& info);
  bool taken_over() const { return taken_over_; }
  // Writes what changed since the last flush, then the cursor.
  void flush();
  // The console's size now (a WINDOW_BUFFER_SIZE_EVENT): while its window is
  // smaller than the page it shows the part that holds the cursor; the page
  // is drawn again whole.
  void repaint(const ConsoleBufferInfo& info);
  // The last flush with the cursor at the print position, then the console
  // given back (hand_back).
  void restore(int print_row, int print_column, std::uint16_t found_attributes);
  // The console's cursor at column 1 of the row after the lowest row that
  // holds anything (the buffer moved up by a line when that row is below it),
  // the cursor as found, the text colours as found, and the page's rows from
  // there down blank in those colours.
  void hand_back(std::uint16_t found_attributes);

 private:
  void set_area(const ConsoleBufferInfo& info);
  void follow_cursor();
  int view_rows() const;
  int view_columns() const;
  void paint_row(int page_row, int first, int last);
  void send_cursor();
  int lowest_row_in_use() const;
  pc::Cell& shown(int row, int column);

  pc::Screen& page_;
  ConsoleApi& console_;
  ConsoleCursorLook found_look_;
  bool taken_over_ = false;
  // The page's top left in the buffer, and the console window's size.
  int left_ = 0;
  int top_ = 0;
  int window_columns_ = 0;
  int window_rows_ = 0;
  int buffer_rows_ = 0;
  // The page's part in the window: page row view_top_ on the page's top row.
  int view_top_ = 1;
  int view_left_ = 1;
  // What the console shows of each page cell; meaningful while shown_valid_.
  std::vector<pc::Cell> shown_;
  bool shown_valid_ = false;
  std::optional<ConsoleCursorLook> look_;  // nullopt: not known
  std::optional<std::pair<int, int>> cursor_at_;
};

}  // namespace loncalc::windows
