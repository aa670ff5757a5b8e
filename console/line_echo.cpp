/*
 * Copies row and column back from the console after each character written, since the console
 * decides on wrap and scroll; above row 1 it counts them itself until put() comes back to row 1
 * and sets the console's position again.
 */
#include "console/line_echo.hpp"

#include <algorithm>

namespace loncalc::console {

LineEcho::LineEcho(Console& console, bool enabled)
    : console_(console),
      enabled_(enabled),
      width_(console.width()),
      row_(console.print_row()),
      column_(console.print_column()) {}

void LineEcho::put(std::uint8_t code) {
  if (!enabled_) return;
  if (row_ < 1) {
    // At width 80, row 0, column 81 becomes row 1, column 1, and the character is written after
    // all.
    if (column_ == width_ + 1) {
      column_ = 1;
      ++row_;
    }
    if (row_ < 1) {
      ++column_;
      return;
    }
    console_.set_print_position(row_, column_);
  }
  console_.write_char_on_screen(code);
  row_ = console_.print_row();
  column_ = console_.print_column();
}

void LineEcho::back(std::size_t cells) {
  if (!enabled_ || cells == 0) return;
  for (std::size_t i = 0; i < cells; ++i) {
    // Column width_ + 1 is just behind the last cell, so one step back from it gives width_.
    if (column_ > width_) {
      column_ = width_;
    } else if (column_ > 1) {
      --column_;
    } else {
      column_ = width_;
      --row_;
    }
  }
  if (row_ >= 1) console_.set_print_position(row_, column_);
}

bool LineEcho::beyond_last_column() const {
  return enabled_ && column_ == width_ + 1;
}

void LineEcho::settle() {
  if (enabled_) console_.set_print_position(std::max(row_, 1), column_);
}

void LineEcho::show_cursor(pc::CursorShape shape) {
  if (enabled_) console_.show_cursor(shape);
}

void LineEcho::hide_cursor() {
  if (enabled_) console_.hide_cursor();
}

}  // namespace loncalc::console
