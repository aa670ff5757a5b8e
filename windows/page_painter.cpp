#include "windows/page_painter.hpp"

#include <algorithm>

#include "pc/cp437.hpp"

namespace loncalc::windows {
using pc::Cell;
using pc::cp437_to_unicode;
using pc::CursorShape;
using pc::normal_attribute;
using pc::RowChange;
using pc::Screen;
using pc::Scroll;

namespace {

constexpr int kUnderlinePercent = 25;
constexpr int kBlockPercent = 100;

bool holds_something(Cell cell) {
  return cp437_to_unicode(cell.code) != U' ' || (cell.attribute & 0x70) != 0;
}

}  // namespace

ConsoleCell console_cell(Cell cell) {
  // Every glyph of code page 437 is in Unicode's basic plane: one UTF-16 unit.
  return {static_cast<char16_t>(cp437_to_unicode(cell.code)),
          static_cast<std::uint16_t>(cell.attribute & 0x7F)};
}

ConsoleCursorLook console_cursor_look(CursorShape shape, ConsoleCursorLook found) {
  switch (shape) {
    case CursorShape::hidden:
      return {found.size, false};
    case CursorShape::underline:
      return {kUnderlinePercent, true};
    case CursorShape::block:
      return {kBlockPercent, true};
    default:
      return found;
  }
}

PagePainter::PagePainter(Screen& page, ConsoleApi& console, ConsoleCursorLook found)
    : page_(page),
      console_(console),
      found_look_(found),
      shown_(static_cast<std::size_t>(page.width() * page.height())) {}

void PagePainter::set_area(const ConsoleBufferInfo& info) {
  window_columns_ = std::max(info.window_columns, 1);
  window_rows_ = std::max(info.window_rows, 1);
  buffer_rows_ = std::max(info.buffer_rows, top_ + 1);
  shown_valid_ = false;
  look_.reset();
  cursor_at_.reset();
}

int PagePainter::view_rows() const {
  return std::min({window_rows_, page_.height(), buffer_rows_ - top_});
}

int PagePainter::view_columns() const {
  return std::min(window_columns_, page_.width());
}

// A window smaller than the page shows the part of it that holds the cursor,
// moved only as far as it must be.
void PagePainter::follow_cursor() {
  const int rows = view_rows();
  const int columns = view_columns();
  int top = std::clamp(view_top_, page_.cursor_row() - rows + 1, page_.cursor_row());
  top = std::clamp(top, 1, page_.height() - rows + 1);
  int left = std::clamp(view_left_, page_.cursor_column() - columns + 1, page_.cursor_column());
  left = std::clamp(left, 1, page_.width() - columns + 1);
  if (top == view_top_ && left == view_left_) return;
  view_top_ = top;
  view_left_ = left;
  shown_valid_ = false;
}

Cell& PagePainter::shown(int row, int column) {
  return shown_[static_cast<std::size_t>((row - 1) * page_.width() + column - 1)];
}

void PagePainter::take_over(const ConsoleBufferInfo& info) {
  taken_over_ = true;
  left_ = info.window_left;
  top_ = info.window_top;
  set_area(info);
  // The window's columns beyond the page are blanked once; the page's own
  // cells are drawn by the flush.
  if (window_columns_ > page_.width()) {
    const std::vector<ConsoleCell> blanks(static_cast<std::size_t>(window_columns_ - page_.width()),
                                          ConsoleCell{u' ', normal_attribute});
    for (int row = 0; row < view_rows(); ++row)
      console_.write_cells(top_ + row, left_ + page_.width(), blanks);
  }
  flush();
}

void PagePainter::repaint(const ConsoleBufferInfo& info) {
  if (!taken_over_) return;
  set_area(info);
  flush();
}

void PagePainter::flush() {
  if (!taken_over_) return;
  follow_cursor();
  std::vector<bool> dirty(static_cast<std::size_t>(page_.height() + 1), !shown_valid_);
  // The page reports its changes after its scrolls; the rows a scroll moved
  // are compared with what the console shows.
  for (const Scroll& s : page_.take_scrolls())
    for (int row = s.top; row <= s.bottom; ++row) dirty[static_cast<std::size_t>(row)] = true;
  for (const RowChange& c : page_.take_changes()) dirty[static_cast<std::size_t>(c.row)] = true;
  const int bottom = view_top_ + view_rows() - 1;
  const int right = view_left_ + view_columns() - 1;
  for (int row = view_top_; row <= bottom; ++row)
    if (dirty[static_cast<std::size_t>(row)]) paint_row(row, view_left_, right);
  shown_valid_ = true;
  send_cursor();
}

// The row's columns that differ from what the console shows, in one write.
void PagePainter::paint_row(int page_row, int first, int last) {
  if (shown_valid_) {
    while (first <= last && page_.cell(page_row, first) == shown(page_row, first)) ++first;
    while (last >= first && page_.cell(page_row, last) == shown(page_row, last)) --last;
  }
  if (first > last) return;
  std::vector<ConsoleCell> cells;
  cells.reserve(static_cast<std::size_t>(last - first + 1));
  for (int column = first; column <= last; ++column) {
    const Cell cell = page_.cell(page_row, column);
    cells.push_back(console_cell(cell));
    shown(page_row, column) = cell;
  }
  console_.write_cells(top_ + page_row - view_top_, left_ + first - view_left_, cells);
}

void PagePainter::send_cursor() {
  const ConsoleCursorLook look = console_cursor_look(page_.cursor_shape(), found_look_);
  if (look.visible) {
    const std::pair<int, int> at{top_ + page_.cursor_row() - view_top_,
                                 left_ + page_.cursor_column() - view_left_};
    if (cursor_at_ != at) console_.set_cursor_position(at.first, at.second);
    cursor_at_ = at;
  }
  if (look_ != look) console_.set_cursor_look(look);
  look_ = look;
}

int PagePainter::lowest_row_in_use() const {
  for (int row = page_.height(); row >= 1; --row)
    for (int column = 1; column <= page_.width(); ++column)
      if (holds_something(page_.cell(row, column))) return row;
  return 0;
}

void PagePainter::restore(int print_row, int print_column, std::uint16_t found_attributes) {
  if (!taken_over_) return;
  page_.set_cursor(print_row, print_column);
  flush();
  hand_back(found_attributes);
}

void PagePainter::hand_back(std::uint16_t found_attributes) {
  if (!taken_over_) return;
  const int below = std::clamp(lowest_row_in_use() - view_top_ + 1, 0, view_rows());
  console_.set_text_attributes(found_attributes);
  console_.set_cursor_look(found_look_);
  // The page's black blanks below give way to the colours found, which the
  // next program writes in (a console's rows keep the colours of their
  // cells), so that its lines do not stand on black patches.
  const std::vector<ConsoleCell> blanks(static_cast<std::size_t>(window_columns_),
                                        ConsoleCell{u' ', found_attributes});
  for (int row = below; row < view_rows(); ++row) console_.write_cells(top_ + row, left_, blanks);
  if (top_ + below < buffer_rows_) {
    console_.set_cursor_position(top_ + below, 0);
  } else {
    // The row after the last one: the buffer moves up by a line, its new
    // row in the colours found.
    console_.set_cursor_position(buffer_rows_ - 1, 0);
    console_.write_text(u"\n");
  }
  look_ = found_look_;
  cursor_at_.reset();
}

}  // namespace loncalc::windows
