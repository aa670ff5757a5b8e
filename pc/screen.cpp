/*
 * Keeps the page as one row-by-row array of cells, plus two records of what happened to it: the
 * scrolls, and a span of changed columns per row. A write through put() is recorded only if the
 * cell really differs. Each take function hands over its own record and empties it, leaving the
 * other alone.
 */
#include "pc/screen.hpp"

#include <algorithm>
#include <cassert>

namespace loncalc::pc {

Screen::Screen(int width, int height)
    : width_(width),
      height_(height),
      cells_(static_cast<std::size_t>(width * height)),
      changed_(static_cast<std::size_t>(height)) {}

// On an 80-column page, row 2, column 3 gives 1 * 80 + 2 = 82.
int Screen::index(int row, int column) const {
  assert(row >= 1 && row <= height_ && column >= 1 && column <= width_);
  return (row - 1) * width_ + (column - 1);
}

const Cell& Screen::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>(index(row, column))];
}

void Screen::put(int row, int column, Cell c) {
  Cell& cell = cells_[static_cast<std::size_t>(index(row, column))];
  if (cell == c) return;
  cell = c;
  mark_changed(row, column, column);
}

void Screen::mark_changed(int row, int first, int last) {
  Span& span = changed_[static_cast<std::size_t>(row - 1)];
  // A row is listed only when its span goes from unset to set, so it appears once; changes at
  // columns 5 and 9 then give 5..9.
  if (span.first == 0) {
    span = Span{first, last};
    changed_rows_.push_back(row);
    return;
  }
  span.first = std::min(span.first, first);
  span.last = std::max(span.last, last);
}

void Screen::fill_rows(int top, int bottom, std::uint8_t attribute) {
  for (int row = top; row <= bottom; ++row)
    for (int column = 1; column <= width_; ++column) put(row, column, Cell{blank, attribute});
}

// The rows' changes move up with their rows; the freed row is new whole. The
// presenter moves its copy of the rows the same way.
void Screen::scroll_up(int top, int bottom, std::uint8_t attribute) {
  auto first = cells_.begin() + index(top, 1);
  auto last = cells_.begin() + index(bottom, 1) + width_;
  std::move(first + width_, last, first);
  std::fill(last - width_, last, Cell{blank, attribute});
  scrolls_.push_back(Scroll{top, bottom, attribute});

  // For rows 1..25, the spans of rows 2..25 become those of rows 1..24; row 1's old span goes with
  // its content.
  auto spans = changed_.begin();
  std::move(spans + top, spans + bottom, spans + (top - 1));
  changed_[static_cast<std::size_t>(bottom - 1)] = Span{};
  // The listed row numbers are stale after the move, so the list is rebuilt from the spans.
  changed_rows_.clear();
  for (int row = 1; row <= height_; ++row)
    if (changed_[static_cast<std::size_t>(row - 1)].first != 0) changed_rows_.push_back(row);
  mark_changed(bottom, 1, width_);
}

void Screen::set_cursor(int row, int column) {
  cursor_row_ = std::clamp(row, 1, height_);
  cursor_column_ = std::clamp(column, 1, width_);
}

std::vector<RowChange> Screen::take_changes() {
  std::sort(changed_rows_.begin(), changed_rows_.end());
  std::vector<RowChange> taken;
  taken.reserve(changed_rows_.size());
  for (int row : changed_rows_) {
    Span& span = changed_[static_cast<std::size_t>(row - 1)];
    taken.push_back(RowChange{row, span.first, span.last});
    span = Span{};
  }
  changed_rows_.clear();
  return taken;
}

std::vector<Scroll> Screen::take_scrolls() {
  std::vector<Scroll> taken;
  taken.swap(scrolls_);
  return taken;
}

}  // namespace loncalc::pc
