#pragma once
// Which rows of the page hold anything: a display is given back below the
// lowest of them, so that what the program left stays in view and nothing
// after it is lost.
#include "pc/screen.hpp"

namespace loncalc::pc {

// A cell that shows something: a glyph that is not blank, or a background
// that is not black. The blink bit alone shows nothing on a blank.
[[nodiscard]] bool cell_in_use(Cell cell);
[[nodiscard]] bool row_in_use(const Screen& page, int row);
// The lowest row in use from row `from` up (the bottom row when from is
// beyond it); 0 when none is.
[[nodiscard]] int lowest_row_in_use(const Screen& page, int from);
[[nodiscard]] inline int lowest_row_in_use(const Screen& page) {
  return lowest_row_in_use(page, page.height());
}

}  // namespace loncalc::pc
