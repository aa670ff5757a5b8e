/*
 * Copies the terminal's cells and cursor into a value and compares two such copies. The repaint
 * check joins both steps: it takes one copy, marks the end of the output, signals the program,
 * waits for enough new output and compares a second copy with the first. Cells are stored row by
 * row from 1-based positions, and the comparison relies on that order to turn an index back into a
 * place.
 */
#include "e2e/harness/screen_snapshot.hpp"

#include <signal.h>

#include <string>

namespace loncalc::test {

ScreenSnapshot snapshot(const PtySession& session, int rows, int columns) {
  ScreenSnapshot shot;
  shot.rows = rows;
  shot.columns = columns;
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= columns; ++column) {
      TerminalCell cell = session.cell(row, column);
      // Glyph 0 and a written blank look alike, so both are stored as a blank; otherwise a repaint
      // that writes blanks would count as a difference.
      if (cell.glyph == 0) cell.glyph = U' ';
      shot.cells.push_back(cell);
    }
  shot.cursor = session.cursor();
  return shot;
}

ScreenSnapshot snapshot(const PtySession& session) {
  return snapshot(session, session.rows(), session.columns());
}

testing::AssertionResult same_screen(const ScreenSnapshot& expected, const ScreenSnapshot& got) {
  if (expected.rows != got.rows || expected.columns != got.columns)
    return testing::AssertionFailure() << "sizes differ";
  int differences = 0;
  std::string report;
  // One index serves both vectors because snapshot() stores rows * columns cells and the sizes
  // were found equal above.
  for (std::size_t i = 0; i < expected.cells.size(); ++i) {
    const TerminalCell& a = expected.cells[i];
    const TerminalCell& b = got.cells[i];
    if (a.glyph == b.glyph && a.foreground == b.foreground && a.background == b.background &&
        a.blink == b.blink)
      continue;
    // Every difference is counted but only the first six are described. At 80 columns, index 165
    // is reported as (3,6): 165 / 80 + 1 and 165 % 80 + 1.
    if (++differences <= 6)
      report += "\n  (" + std::to_string(static_cast<int>(i) / expected.columns + 1) + "," +
                std::to_string(static_cast<int>(i) % expected.columns + 1) + "): U+" +
                std::to_string(static_cast<unsigned>(a.glyph)) + " fg " +
                std::to_string(a.foreground) + " bg " + std::to_string(a.background) +
                " expected, U+" + std::to_string(static_cast<unsigned>(b.glyph)) + " fg " +
                std::to_string(b.foreground) + " bg " + std::to_string(b.background) + " shown";
  }
  const CursorState& c = expected.cursor;
  const CursorState& d = got.cursor;
  // A hidden cursor has no place to be seen at.
  const bool cursor_same =
      c.visible == d.visible && (!c.visible || (c.row == d.row && c.column == d.column &&
                                                c.shape == d.shape && c.blink == d.blink));
  if (differences == 0 && cursor_same) return testing::AssertionSuccess();
  auto failure = testing::AssertionFailure();
  if (differences) failure << differences << " cells differ:" << report << "\n";
  if (!cursor_same)
    failure << "cursor (" << c.row << "," << c.column << ") shown " << c.visible << " shape "
            << c.shape << " blink " << c.blink << " expected, (" << d.row << "," << d.column
            << ") shown " << d.visible << " shape " << d.shape << " blink " << d.blink;
  return failure;
}

testing::AssertionResult repaint_leaves_screen(PtySession& session) {
  const ScreenSnapshot before = snapshot(session);
  // Taken before the signal, so that a cursor sequence already in the output cannot pass for the
  // end of the repaint.
  const std::size_t mark = session.terminal_output().size();
  session.signal(SIGWINCH);
  const bool repainted = session.wait_for([&] {
    const std::string_view since = std::string_view(session.terminal_output()).substr(mark);
    // The repaint's write ends with the cursor shown (a bell may follow it).
    return since.size() > 100 && since.find("\x1b[?25h") != std::string_view::npos;
  });
  if (!repainted)
    return testing::AssertionFailure()
           << "no repaint; received since the signal: "
           << testing::PrintToString(session.terminal_output().substr(mark)) << "\n"
           << session.screen_dump();
  return same_screen(snapshot(session), before) << "\n" << session.screen_dump();
}

}  // namespace loncalc::test
