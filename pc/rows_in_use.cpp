/*
 * Tests cells by what they show, scanning rows upward until one hits.
 */
#include "pc/rows_in_use.hpp"

#include <algorithm>

#include "pc/cp437.hpp"

namespace loncalc::pc {

bool cell_in_use(Cell cell) {
  // Mask 0x70 drops the blink bit: a blank in 0x87 is unused, in 0x17 used.
  return cp437_to_unicode(cell.code) != U' ' || (cell.attribute & 0x70) != 0;
}

bool row_in_use(const Screen& page, int row) {
  for (int column = 1; column <= page.width(); ++column)
    if (cell_in_use(page.cell(row, column))) return true;
  return false;
}

int lowest_row_in_use(const Screen& page, int from) {
  // With `from` below 1 the loop never runs, giving 0.
  for (int row = std::min(from, page.height()); row >= 1; --row)
    if (row_in_use(page, row)) return row;
  return 0;
}

}  // namespace loncalc::pc
