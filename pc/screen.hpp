#pragma once
// The text page: W x H cells of a character code and an attribute, and the
// screen cursor. The console writes only to this grid; the presenter mirrors
// it onto the terminal.
#include <cstdint>
#include <vector>

namespace loncalc::pc {

// The blank, and the attribute of a cleared screen: light grey on black.
inline constexpr std::uint8_t blank = 0x20;
inline constexpr std::uint8_t normal_attribute = 0x07;

// The page's size where no terminal decides it, and the width of the
// 40-column modes.
inline constexpr int default_width = 80;
inline constexpr int default_height = 25;
inline constexpr int narrow_width = 40;

struct Cell {
  std::uint8_t code = blank;
  std::uint8_t attribute = normal_attribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The cursor shapes the program uses: the hidden one while output runs, the
// underline (overwrite mode) and the block (insert mode) while the line editor
// waits, and the terminal's own default shape given back at the end.
enum class CursorShape : std::uint8_t { hidden, underline, block, terminal_default };

// Rows top..bottom (1-based, inclusive) moved up by one row; the freed bottom
// row filled with blanks in `attribute`. Kept so that the presenter can scroll
// the terminal's region instead of resending the rows.
struct Scroll {
  int top;
  int bottom;
  std::uint8_t attribute;
};

// The columns first..last (1-based, inclusive) of a row that may differ from
// what they held at the last take_changes(), once the scrolls made since then
// are applied to that old content.
struct RowChange {
  int row;
  int first;
  int last;
};

class Screen {
 public:
  Screen(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // Rows and columns count from 1.
  const Cell& cell(int row, int column) const;
  void put(int row, int column, Cell c);
  void fill_rows(int top, int bottom, std::uint8_t attribute);  // blanks
  void scroll_up(int top, int bottom, std::uint8_t attribute);

  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  void set_cursor(int row, int column);
  CursorShape cursor_shape() const { return cursor_shape_; }
  void set_cursor_shape(CursorShape shape) { cursor_shape_ = shape; }

  // The scrolls made since the last call, oldest first.
  std::vector<Scroll> take_scrolls();
  // The rows changed since the last call, top first. A present costs what
  // changed, not the size of the page.
  std::vector<RowChange> take_changes();

 private:
  int index(int row, int column) const;
  void mark_changed(int row, int first, int last);

  // Per row, the changed columns; first == 0 for an unchanged row.
  struct Span {
    int first = 0;
    int last = 0;
  };

  int width_;
  int height_;
  std::vector<Cell> cells_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  CursorShape cursor_shape_ = CursorShape::terminal_default;
  std::vector<Scroll> scrolls_;
  std::vector<Span> changed_;
  std::vector<int> changed_rows_;  // the rows whose span is set, in no order
};

}  // namespace loncalc::pc
