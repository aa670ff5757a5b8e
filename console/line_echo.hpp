#pragma once
// Where the line editor stands on the screen, and its writing there cell by
// cell through the console's character output. The place is followed also
// above the top row, where a long line can have scrolled away: cells there
// are gone, so writing them only moves the place on.
#include <cstddef>
#include <cstdint>

#include "console/output.hpp"

namespace loncalc::console {

class LineEcho {
 public:
  // Starts at the console's print position. A disabled echo writes and moves
  // nothing (both standard handles redirected).
  LineEcho(Console& console, bool enabled);

  // One character at the place, with the console's pending wrap and scroll.
  void put(std::uint8_t code);
  // `cells` cells to the left; from column 1 to the last column of the row
  // above.
  void back(std::size_t cells);
  // True when the place is beyond the last column of its row.
  bool beyond_last_column() const;
  // Makes the place the print position, so that the screen cursor is there.
  void settle();

  void show_cursor(pc::CursorShape shape);
  void hide_cursor();

 private:
  Console& console_;
  bool enabled_;
  int width_;
  int row_;  // below 1 once scrolled away above the top row
  int column_;
};

}  // namespace loncalc::console
