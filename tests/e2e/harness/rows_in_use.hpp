#pragma once
// Which rows of the terminal show something, as the hand-back counts them.
#include "e2e/harness/pty_session.hpp"

namespace loncalc::test {

// A cell that shows something: a glyph that is not blank, or a background
// that is not the terminal's default or black.
bool holds_something(const TerminalCell& cell);

// The lowest row of the terminal holding something (0: none).
int lowest_row_in_use(const PtySession& session);

}  // namespace loncalc::test
