#pragma once
// The display the PC finds: its text page's geometry on a screen of a given
// size, the same rule for every host.
#include <optional>

#include "pc/screen.hpp"

namespace loncalc::pc {

// The display found at start-up.
struct DisplayState {
  int width = default_width;  // or narrow_width on a narrower screen
  int height = default_height;
  int cursor_row = 1;  // where the screen's cursor stood, 1-based
  int cursor_column = 1;
};

// A host's screen (a terminal, a console window) in rows and columns; 0
// where it is not known.
struct DisplaySize {
  int rows = 0;
  int columns = 0;
};

// The page's geometry on a screen of that size: 80 columns when it has at
// least 80, 40 when it has 40 to 79, its row count. Fewer than 40 columns or
// 3 rows, or a text viewport (every row but the bottom one) of fewer than
// viewport_cells cells, is no usable display (nullopt). A size that is not
// known counts as 80 x 25.
[[nodiscard]] std::optional<DisplayState> geometry_for(DisplaySize size, int viewport_cells = 0);

}  // namespace loncalc::pc
