#include "pc/screen.hpp"

#include <algorithm>
#include <cassert>

namespace loncalc::pc {

Screen::Screen(int width, int height)
    : width_(width), height_(height), cells_(static_cast<std::size_t>(width * height)) {}

int Screen::index(int row, int column) const {
  assert(row >= 1 && row <= height_ && column >= 1 && column <= width_);
  return (row - 1) * width_ + (column - 1);
}

const Cell& Screen::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>(index(row, column))];
}

void Screen::put(int row, int column, Cell c) {
  cells_[static_cast<std::size_t>(index(row, column))] = c;
}

void Screen::fill_rows(int top, int bottom, std::uint8_t attribute) {
  for (int row = top; row <= bottom; ++row)
    for (int column = 1; column <= width_; ++column) put(row, column, Cell{blank, attribute});
}

void Screen::scroll_up(int top, int bottom, std::uint8_t attribute) {
  auto first = cells_.begin() + index(top, 1);
  auto last = cells_.begin() + index(bottom, 1) + width_;
  std::move(first + width_, last, first);
  std::fill(last - width_, last, Cell{blank, attribute});
  scrolls_.push_back(Scroll{top, bottom, attribute});
}

void Screen::set_cursor(int row, int column) {
  cursor_row_ = std::clamp(row, 1, height_);
  cursor_column_ = std::clamp(column, 1, width_);
}

std::vector<Scroll> Screen::take_scrolls() {
  std::vector<Scroll> taken;
  taken.swap(scrolls_);
  return taken;
}

}  // namespace loncalc::pc
