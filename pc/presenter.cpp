#include "pc/presenter.hpp"

#include <algorithm>
#include <array>

#include "pc/control_codes.hpp"
#include "pc/cp437.hpp"
#include "pc/dos.hpp"

namespace loncalc::pc {
namespace {

constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetRegion = "\x1b[r";

// The PC's colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown,
// light grey) as the terminal's: the PC puts blue in bit 0, the terminal red.
constexpr std::array<int, 8> kTerminalColour = {0, 4, 2, 6, 1, 5, 3, 7};

int foreground_code(std::uint8_t attribute) {
  const int colour = attribute & 0x0F;
  return (colour < 8 ? 30 : 90) + kTerminalColour[colour & 7];
}
int background_code(std::uint8_t attribute) {
  return 40 + kTerminalColour[(attribute >> 4) & 7];
}
bool blinks(std::uint8_t attribute) {
  return (attribute & 0x80) != 0;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string cursor_position(int row, int column) {
  return std::string(kCsi) + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

std::string_view cursor_shape_sequence(CursorShape shape) {
  switch (shape) {
    case CursorShape::underline:
      return "\x1b[4 q";
    case CursorShape::block:
      return "\x1b[2 q";
    default:
      return "\x1b[0 q";
  }
}

}  // namespace

void FdOutput::write(std::string_view bytes) {
  static_cast<void>(write_bytes(fd_, bytes));
}

std::string glyph_utf8(std::uint8_t code) {
  std::string out;
  append_utf8(out, cp437_to_unicode(code));
  return out;
}

std::string plain_text(std::uint8_t code) {
  if (code == control::bell || code == control::line_feed || code == control::carriage_return)
    return std::string(1, static_cast<char>(code));
  return glyph_utf8(code);
}

std::string give_back_sequence(int row, int column) {
  return cursor_position(row, column) +
         std::string(cursor_shape_sequence(CursorShape::terminal_default)) +
         std::string(kShowCursor) + "\x1b[0m";
}

Presenter::Presenter(Screen& screen, TerminalOutput& output, int terminal_columns)
    : screen_(screen),
      output_(output),
      terminal_columns_(std::max(terminal_columns, screen.width())),
      shadow_(static_cast<std::size_t>(screen.width() * screen.height())) {}

Cell& Presenter::shadow(int row, int column) {
  return shadow_[static_cast<std::size_t>((row - 1) * screen_.width() + (column - 1))];
}

void Presenter::forget_terminal_state() {
  shadow_valid_ = false;
  pen_.reset();
  cursor_.reset();
  cursor_visible_.reset();
  cursor_shape_.reset();
}

void Presenter::take_over() {
  taken_over_ = true;
  forget_terminal_state();
  std::string out;
  set_pen(out, normal_attribute);
  out += kCsi;
  out += "H";
  out += kCsi;
  out += "2J";
  cursor_ = Position{1, 1};
  std::fill(shadow_.begin(), shadow_.end(), Cell{});
  shadow_valid_ = true;
  screen_.take_scrolls();  // the grid is compared whole against the blank terminal
  send_cells(out);
  send_cursor(out);
  output_.write(out);
}

void Presenter::flush() {
  if (!taken_over_) return;
  std::string out;
  if (screen_.cursor_shape() == CursorShape::hidden && cursor_visible_ != false) {
    out += kHideCursor;
    cursor_visible_ = false;
  }
  send_scrolls(out);
  send_cells(out);
  send_cursor(out);
  if (!out.empty()) output_.write(out);
}

void Presenter::repaint() {
  if (!taken_over_) return;
  forget_terminal_state();
  flush();
}

void Presenter::restore(int print_row, int print_column) {
  if (!taken_over_) return;
  std::string out;
  send_scrolls(out);
  send_cells(out);
  const int row = std::clamp(print_row, 1, screen_.height());
  const int column = std::clamp(print_column, 1, screen_.width());
  out += give_back_sequence(row, column);
  output_.write(out);
  pen_.reset();
  cursor_ = Position{row, column};
  cursor_visible_ = true;
  cursor_shape_ = CursorShape::terminal_default;
}

// Runs of scrolls of the same rows in the same attribute become one scroll of
// the terminal's region by as many rows. The rows that the terminal frees are
// blank in its current colours; whether they blink differs from terminal to
// terminal, so the shadow takes them as not blinking and a blinking blank is
// sent again as a cell.
void Presenter::send_scrolls(std::string& out) {
  std::vector<Scroll> scrolls = screen_.take_scrolls();
  if (!shadow_valid_) return;
  const int width = screen_.width();
  std::optional<Position> region;  // top and bottom row of the region in force
  for (std::size_t i = 0; i < scrolls.size();) {
    const Scroll s = scrolls[i];
    std::size_t j = i + 1;
    while (j < scrolls.size() && scrolls[j].top == s.top && scrolls[j].bottom == s.bottom &&
           scrolls[j].attribute == s.attribute)
      ++j;
    const int height = s.bottom - s.top + 1;
    const int count = std::min(static_cast<int>(j - i), height);
    i = j;
    if (height < 2) continue;  // nothing moves; the cells are compared as usual
    if (region != Position{s.top, s.bottom}) {
      out += std::string(kCsi) + std::to_string(s.top) + ';' + std::to_string(s.bottom) + 'r';
      region = Position{s.top, s.bottom};
    }
    set_pen(out, s.attribute);
    out += kCsi;
    if (count > 1) out += std::to_string(count);
    out += 'S';
    auto first = shadow_.begin() + (s.top - 1) * width;
    auto last = shadow_.begin() + s.bottom * width;
    std::move(first + count * width, last, first);
    std::fill(last - count * width, last,
              Cell{blank, static_cast<std::uint8_t>(s.attribute & 0x7F)});
  }
  if (region) {
    out += kResetRegion;
    cursor_.reset();  // setting the region homes the cursor
  }
}

void Presenter::send_cells(std::string& out) {
  for (int row = 1; row <= screen_.height(); ++row)
    for (int column = 1; column <= screen_.width(); ++column) {
      const Cell cell = screen_.cell(row, column);
      if (shadow_valid_ && shadow(row, column) == cell) continue;
      send_cell(out, row, column, cell);
    }
  shadow_valid_ = true;
}

void Presenter::send_cell(std::string& out, int row, int column, Cell cell) {
  move_to(out, Position{row, column});
  set_pen(out, cell.attribute);
  append_utf8(out, cp437_to_unicode(cell.code));
  shadow(row, column) = cell;
  // On the terminal's last column the cursor stays put with a wrap pending;
  // the next cell is then placed explicitly.
  if (column < terminal_columns_)
    cursor_ = Position{row, column + 1};
  else
    cursor_.reset();
}

// The cheapest way there: unchanged cells just left of the target are written
// again when that is shorter than a cursor move.
void Presenter::move_to(std::string& out, Position target) {
  if (cursor_ == target) return;
  const std::string move = cursor_ && cursor_->row == target.row
                               ? std::string(kCsi) + std::to_string(target.column) + 'G'
                               : cursor_position(target.row, target.column);
  if (cursor_ && shadow_valid_ && pen_ && cursor_->row == target.row &&
      cursor_->column < target.column) {
    std::string gap;
    for (int column = cursor_->column; column < target.column && gap.size() < move.size();
         ++column) {
      const Cell cell = shadow(target.row, column);
      if (cell.attribute != *pen_) {
        gap = move;
        break;
      }
      append_utf8(gap, cp437_to_unicode(cell.code));
    }
    if (gap.size() < move.size()) {
      out += gap;
      cursor_ = target;
      return;
    }
  }
  out += move;
  cursor_ = target;
}

// Only what differs from the terminal's current colours is sent; colours that
// are unknown are set from scratch.
void Presenter::set_pen(std::string& out, std::uint8_t attribute) {
  if (pen_ == attribute) return;
  std::string params;
  auto add = [&params](int code) {
    if (!params.empty()) params += ';';
    params += std::to_string(code);
  };
  if (!pen_) {
    add(0);
    add(foreground_code(attribute));
    add(background_code(attribute));
    if (blinks(attribute)) add(5);
  } else {
    if (foreground_code(*pen_) != foreground_code(attribute)) add(foreground_code(attribute));
    if (background_code(*pen_) != background_code(attribute)) add(background_code(attribute));
    if (blinks(*pen_) != blinks(attribute)) add(blinks(attribute) ? 5 : 25);
  }
  out += kCsi;
  out += params;
  out += 'm';
  pen_ = attribute;
}

void Presenter::send_cursor(std::string& out) {
  const CursorShape shape = screen_.cursor_shape();
  if (shape == CursorShape::hidden) {
    if (cursor_visible_ != false) out += kHideCursor;
    cursor_visible_ = false;
    return;
  }
  move_to(out, Position{screen_.cursor_row(), screen_.cursor_column()});
  if (cursor_shape_ != shape) out += cursor_shape_sequence(shape);
  if (cursor_visible_ != true) out += kShowCursor;
  cursor_shape_ = shape;
  cursor_visible_ = true;
}

}  // namespace loncalc::pc
