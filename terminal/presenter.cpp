#include "terminal/presenter.hpp"

#include <algorithm>

#include "pc/rows_in_use.hpp"
#include "pc/view_place.hpp"
#include "terminal/posix_io.hpp"
#include "terminal/presenter_sequences.hpp"
#include "terminal/terminal_modes.hpp"

namespace loncalc::terminal {
using pc::blank;
using pc::Cell;
using pc::CursorShape;
using pc::lowest_row_in_use;
using pc::normal_attribute;
using pc::row_in_use;
using pc::Screen;
using pc::Scroll;
using pc::ViewPlace;

namespace {

using sequence::kCsi;

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetRegion = "\x1b[r";
constexpr std::string_view kResetColours = "\x1b[0m";
constexpr std::string_view kEraseBelow = "\x1b[J";

std::string_view cursor_shape_sequence(CursorShape shape) {
  switch (shape) {
    case CursorShape::underline:
      return "\x1b[3 q";  // blinking, as the PC's cursor blinks
    case CursorShape::block:
      return "\x1b[1 q";
    default:
      return "\x1b[0 q";
  }
}

// The modes the run set, given back: the terminal's default cursor shape,
// the cursor shown, `colours`, the key modes.
std::string modes_given_back(std::string_view colours) {
  return std::string(cursor_shape_sequence(CursorShape::terminal_default)) +
         std::string(kShowCursor) + std::string(colours) + std::string(key_modes_given_back);
}

// The bytes that give the terminal back to the user with the cursor where it
// is: the modes given back with the terminal's colours reset. The cells on
// the screen keep their colours.
std::string give_back_in_place() {
  return modes_given_back(kResetColours);
}

std::string give_back_sequence(int row, int column) {
  return std::string(kCsi) + std::to_string(row) + ';' + std::to_string(column) + 'H' +
         give_back_in_place();
}

}  // namespace

void FdOutput::write(std::string_view bytes) {
  if (held_.empty()) {
    write_bytes(fd_, bytes, give_way_);
    return;
  }
  held_ += bytes;
  release();
}

void FdOutput::hold(std::string_view bytes) {
  held_ += bytes;
  if (held_.size() >= kMostHeld) release();
}

void FdOutput::release() {
  if (held_.empty()) return;
  write_bytes(fd_, held_, give_way_);
  held_.clear();
}

std::string plain_text(char32_t character) {
  std::string out;
  sequence::append_utf8(out, character);
  return out;
}

Presenter::Presenter(Screen& screen, TerminalOutput& output, int terminal_columns,
                     int terminal_rows)
    : screen_(screen),
      output_(output),
      terminal_columns_(std::max(terminal_columns, screen.width())),
      terminal_rows_(std::max(terminal_rows, screen.height())),
      shadow_(static_cast<std::size_t>(screen.width() * screen.height())) {}

int Presenter::view_rows() const {
  return std::min(terminal_rows_, screen_.height());
}

int Presenter::view_columns() const {
  return std::min(terminal_columns_, screen_.width());
}

// A terminal smaller than the page shows the part of it that the PC's view
// rule gives.
void Presenter::follow_cursor() {
  const ViewPlace place = pc::follow_cursor(screen_, view_, view_rows(), view_columns());
  if (place != view_) shadow_valid_ = false;  // the whole part is sent at its new place
  view_ = place;
}

std::optional<Presenter::Position> Presenter::on_terminal(int page_row, int page_column) const {
  if (page_row < view_.top || page_row > view_bottom() || page_column < view_.left ||
      page_column > view_right())
    return std::nullopt;
  return Position{page_row - view_.top + 1, page_column - view_.left + 1};
}

void Presenter::forget_terminal_state() {
  shadow_valid_ = false;
  pen_.reset();
  cursor_.reset();
  cursor_visible_.reset();
  cursor_shape_.reset();
}

// Every cell of the terminal blank in the page's normal colours, the cursor
// at the top left.
void Presenter::clear_terminal(std::string& out) {
  set_pen(out, normal_attribute);
  out += kCsi;
  out += "H";
  out += kCsi;
  out += "2J";
  cursor_ = TerminalCursor{Position{1, 1}};
}

void Presenter::take_over() {
  taken_over_ = true;
  resized_ = false;
  forget_terminal_state();
  follow_cursor();
  std::string out(key_modes_for_the_run);
  clear_terminal(out);
  std::fill(shadow_.begin(), shadow_.end(), Cell{});
  shadow_valid_ = true;
  screen_.take_scrolls();  // the grid is compared whole against the blank terminal
  screen_.take_changes();
  find_lowest_row_in_use(screen_.height());
  for (int row = view_.top; row <= view_bottom(); ++row)
    send_row(out, row, view_.left, view_right());
  if (screen_.cursor_shape() == CursorShape::hidden) {
    out.insert(key_modes_for_the_run.size(), kHideCursor);
    cursor_visible_ = false;
  } else {
    send_cursor(out);
  }
  output_.write(out);
}

std::string Presenter::flush_bytes() {
  follow_cursor();
  std::string body;
  send_scrolls(body);
  send_cells(body);
  return body;
}

bool Presenter::hide_held_back() const {
  return taken_over_ && screen_.cursor_shape() == CursorShape::hidden && cursor_visible_ != false;
}

void Presenter::flush(bool waiting) {
  send(std::string(), waiting);
}

// What changed after `out`, in one write.
void Presenter::send(std::string out, bool waiting) {
  if (!taken_over_) return;
  out += flush_bytes();
  if (screen_.cursor_shape() == CursorShape::hidden) {
    // The cursor hides in the write that changes the cells, before them.
    if (cursor_visible_ != false) {
      if (out.empty() && !waiting) return;
      out.insert(0, kHideCursor);
      cursor_visible_ = false;
    }
  } else {
    send_cursor(out);
  }
  if (!out.empty()) output_.write(out);
}

void Presenter::repaint(std::string_view first) {
  if (!taken_over_) return;
  forget_terminal_state();
  std::string out(first);
  if (resized_) clear_terminal(out);
  resized_ = false;
  send(std::move(out), true);
}

void Presenter::resize(int terminal_rows, int terminal_columns) {
  if (terminal_rows <= 0 || terminal_columns <= 0) return;  // unknown: the last size stays
  if (terminal_rows == terminal_rows_ && terminal_columns == terminal_columns_) return;
  terminal_rows_ = terminal_rows;
  terminal_columns_ = terminal_columns;
  resized_ = true;
  forget_terminal_state();  // the terminal may have moved or cut what it showed
}

void Presenter::restore(int print_row, int print_column) {
  if (!taken_over_) return;
  screen_.set_cursor(print_row, print_column);
  std::string out = flush_bytes();
  out += hand_back_sequence();
  output_.write(out);
  pen_.reset();
  cursor_.reset();
  cursor_visible_ = true;
  cursor_shape_ = CursorShape::terminal_default;
}

// The shell's next output goes below everything the program showed; when
// that is below the terminal's last row, the terminal moves up by a line
// (after the colours are reset, so that the new row is in the shell's).
// From there down the terminal is erased after the reset: the page's black
// blanks give way to the terminal's own background, so that the shell's
// lines stand on it, whatever its theme.
std::string Presenter::hand_back_sequence() const {
  const int row = std::clamp(lowest_in_use_ - view_.top + 2, 1, view_rows() + 1);
  if (row <= terminal_rows_) return give_back_sequence(row, 1) + std::string(kEraseBelow);
  return give_back_sequence(terminal_rows_, 1) + "\n" + std::string(kEraseBelow);
}

std::string Presenter::hand_back_in_place() {
  return give_back_in_place();
}

// The colours are left too: the pen is the shell's, which may be writing
// in colours of its own at that moment.
std::string Presenter::hand_back_from_background() {
  return modes_given_back({});
}

void Presenter::find_lowest_row_in_use(int from) {
  lowest_in_use_ = lowest_row_in_use(screen_, from);
}

void Presenter::note_row_in_use(int page_row) {
  if (page_row > lowest_in_use_) {
    if (row_in_use(screen_, page_row)) lowest_in_use_ = page_row;
  } else if (page_row == lowest_in_use_ && !row_in_use(screen_, page_row)) {
    find_lowest_row_in_use(page_row - 1);
  }
}

// Scrolls of the same rows in a row become one scroll of the terminal's
// region by as many rows. The rows that the terminal frees are blank in its
// current colours, never blinking (terminals differ there); the page marks
// them changed, so where the page's blanks differ they are sent as cells.
void Presenter::send_scrolls(std::string& out) {
  const std::vector<Scroll> scrolls = screen_.take_scrolls();
  for (const Scroll& s : scrolls) {
    if (lowest_in_use_ > s.top && lowest_in_use_ <= s.bottom)
      --lowest_in_use_;
    else if (lowest_in_use_ == s.top)
      find_lowest_row_in_use(s.top - 1);
  }
  if (!shadow_valid_ || scrolls.empty()) return;
  if (lower_than_page()) {
    shadow_valid_ = false;  // the rows shown are a part of the page: sent again
    return;
  }
  const int width = screen_.width();
  std::optional<Position> region;  // top and bottom row of the region in force
  for (std::size_t i = 0; i < scrolls.size();) {
    const Scroll s = scrolls[i];
    std::size_t j = i + 1;
    while (j < scrolls.size() && scrolls[j].top == s.top && scrolls[j].bottom == s.bottom) ++j;
    const std::uint8_t attribute = scrolls[j - 1].attribute;
    const int height = s.bottom - s.top + 1;
    const int count = std::min(static_cast<int>(j - i), height);
    i = j;
    if (height < 2) continue;  // nothing moves; the cells are compared as usual
    if (region != Position{s.top, s.bottom}) {
      out += std::string(kCsi) + std::to_string(s.top) + ';' + std::to_string(s.bottom) + 'r';
      region = Position{s.top, s.bottom};
    }
    set_pen(out, attribute);
    out += sequence::with_count(count, 'S');
    auto first = shadow_.begin() + (s.top - 1) * width;
    auto last = shadow_.begin() + s.bottom * width;
    std::move(first + count * width, last, first);
    std::fill(last - count * width, last, Cell{blank, static_cast<std::uint8_t>(attribute & 0x7F)});
  }
  if (region) {
    out += kResetRegion;
    cursor_.reset();  // setting the region homes the cursor
  }
}

// Only what differs from the terminal's current colours is sent; colours that
// are unknown are set from scratch.
void Presenter::set_pen(std::string& out, std::uint8_t attribute) {
  if (pen_ == attribute) return;
  static constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const auto foreground = [](std::uint8_t a) {
    const int colour = a & 0x0F;
    return (colour < 8 ? 30 : 90) + kTerminalColour[colour & 7];
  };
  const auto background = [](std::uint8_t a) { return 40 + kTerminalColour[(a >> 4) & 7]; };
  const auto blinks = [](std::uint8_t a) { return (a & 0x80) != 0; };
  std::string params;
  auto add = [&params](int code) {
    if (!params.empty()) params += ';';
    params += std::to_string(code);
  };
  if (!pen_) {
    add(0);
    add(foreground(attribute));
    add(background(attribute));
    if (blinks(attribute)) add(5);
  } else {
    if (foreground(*pen_) != foreground(attribute)) add(foreground(attribute));
    if (background(*pen_) != background(attribute)) add(background(attribute));
    if (blinks(*pen_) != blinks(attribute)) add(blinks(attribute) ? 5 : 25);
  }
  out += kCsi;
  out += params;
  out += 'm';
  pen_ = attribute;
}

void Presenter::send_cursor(std::string& out) {
  const CursorShape shape = screen_.cursor_shape();
  const std::optional<Position> target = on_terminal(screen_.cursor_row(), screen_.cursor_column());
  if (target) {
    const Cell* shown =
        shadow_valid_
            ? &shadow_[static_cast<std::size_t>((screen_.cursor_row() - 1) * screen_.width())]
            : nullptr;
    move_to(out, *target, shown);
  }
  if (cursor_shape_ != shape) out += cursor_shape_sequence(shape);
  if (cursor_visible_ != true) out += kShowCursor;
  cursor_shape_ = shape;
  cursor_visible_ = true;
}

}  // namespace loncalc::terminal
