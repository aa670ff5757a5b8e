/*
 * Applies one character to the page at its cursor, either moving the cursor or storing a glyph and
 * wrapping at once after the last column.
 */
#include "pc/teletype.hpp"

#include "pc/control_codes.hpp"

namespace loncalc::pc {

void teletype(Screen& screen, std::uint8_t c) {
  const int row = screen.cursor_row();
  const int column = screen.cursor_column();
  const int bottom = screen.height();
  switch (c) {
    case control::bell:
      return;
    case control::backspace:
      if (column > 1) screen.set_cursor(row, column - 1);
      return;
    case control::line_feed:
      if (row < bottom)
        screen.set_cursor(row + 1, column);
      else
        screen.scroll_up(1, bottom, screen.cell(row, column).attribute);
      return;
    case control::carriage_return:
      screen.set_cursor(row, 1);
      return;
    default:
      screen.put(row, column, Cell{c, screen.cell(row, column).attribute});
      if (column < screen.width()) {
        screen.set_cursor(row, column + 1);
      } else if (row < bottom) {
        screen.set_cursor(row + 1, 1);
      } else {
        // On an 80 x 25 page, a glyph put at (25,80) ends up at (24,80). The scroll leaves the
        // cursor alone, so it is set to column 1 separately.
        screen.scroll_up(1, bottom, screen.cell(row, column).attribute);
        screen.set_cursor(row, 1);
      }
  }
}

}  // namespace loncalc::pc
