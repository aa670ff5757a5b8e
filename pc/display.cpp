/*
 * Turns a screen's size into the geometry of the text page, or rejects it.
 */
#include "pc/display.hpp"

namespace loncalc::pc {

std::optional<DisplayState> geometry_for(DisplaySize size, int viewport_cells) {
  // One unknown dimension discards the known one too.
  if (size.rows == 0 || size.columns == 0) size = {default_height, default_width};
  if (size.columns < narrow_width || size.rows < 3) return std::nullopt;
  DisplayState display;
  display.width = size.columns >= default_width ? default_width : narrow_width;
  // At 80 x 25 the viewport has 24 * 80 = 1920 cells; exactly viewport_cells is enough.
  if ((size.rows - 1) * display.width < viewport_cells) return std::nullopt;
  display.height = size.rows;
  display.cursor_row = 1;
  display.cursor_column = 1;
  return display;
}

}  // namespace loncalc::pc
