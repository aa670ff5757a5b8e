#pragma once
// The whole screen as the terminal shows it at one moment, and the check that
// the program's incremental writes left exactly what a repaint of its page
// shows: the program repaints its whole page on SIGWINCH, from the page
// itself, so any cell that a short edit sequence left wrong shows as a
// difference between the two.
#include <gtest/gtest.h>

#include <vector>

#include "e2e/harness/pty_session.hpp"

namespace loncalc::test {

struct ScreenSnapshot {
  int rows = 0;
  int columns = 0;
  std::vector<TerminalCell> cells;  // row by row; a never-written cell as a blank
  CursorState cursor;
};

ScreenSnapshot snapshot(const PtySession& session, int rows, int columns);
ScreenSnapshot snapshot(const PtySession& session);

// Cell for cell (glyph, colours, blink) and the cursor (visibility; when
// shown, place, shape and blink).
testing::AssertionResult same_screen(const ScreenSnapshot& expected, const ScreenSnapshot& got);

// Signals a repaint to the program (waiting for a key with the cursor shown),
// waits until it has been written, and compares the screen before and after.
testing::AssertionResult repaint_leaves_screen(PtySession& session);

}  // namespace loncalc::test
