/*
 * Searches the emulated screen from the bottom row up for a cell that shows something.
 */
#include "e2e/harness/rows_in_use.hpp"

namespace loncalc::test {

bool holds_something(const TerminalCell& cell) {
  const bool glyph = cell.glyph != 0 && cell.glyph != U' ';
  const bool background = cell.background != TerminalCell::kDefaultColour && cell.background != 0;
  return glyph || background;
}

int lowest_row_in_use(const PtySession& session) {
  // Going upwards, the first hit is already the lowest row.
  for (int row = session.rows(); row >= 1; --row)
    for (int column = 1; column <= session.columns(); ++column)
      if (holds_something(session.cell(row, column))) return row;
  return 0;
}

}  // namespace loncalc::test
