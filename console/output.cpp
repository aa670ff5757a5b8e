#include "console/output.hpp"

#include <algorithm>
#include <string>

#include "console/number_text.hpp"
#include "pc/control_codes.hpp"
#include "runtime/errors.hpp"

namespace loncalc::console {
namespace {

constexpr int kTabStop = 8;
constexpr int kLastStdoutColumn = 255;
constexpr int kKeyLabelWidth = 8;

namespace control = pc::control;

bool is_control_action(std::uint8_t code) {
  switch (code) {
    case control::bell:
    case control::tab:
    case control::line_feed:
    case control::home:
    case control::form_feed:
    case control::carriage_return:
    case control::cursor_right:
    case control::cursor_left:
    case control::cursor_up:
    case control::cursor_down:
      return true;
    default:
      return false;
  }
}

bool colour_fits(std::optional<int> value, int highest) {
  return !value || (*value >= 0 && *value <= highest);
}

[[noreturn]] void illegal_function_call() {
  throw runtime::RunTimeError{runtime::error::illegal_function_call, std::nullopt};
}

}  // namespace

Console::Update::Update(Console& console) : console_(console) {
  ++console_.update_depth_;
}

Console::Update::~Update() {
  if (--console_.update_depth_ == 0) console_.finish_operation();
}

Console::Console(pc::Platform& platform) : platform_(platform) {
  const pc::DisplayState display = platform_.display_at_start();
  width_ = display.width;
  height_ = display.height;
  row_ = std::clamp(display.cursor_row, 1, height_);
  column_ = std::clamp(display.cursor_column, 1, width_);
  // The bottom row lies outside the text viewport: output that starts there
  // starts on the row above, after the viewport has made room for it.
  if (row_ == height_) {
    row_ = height_ - 1;
    start_scroll_pending_ = true;
  }
  target_ = platform_.stdout_is_console() ? Target::screen : Target::standard_output;
}

// --- bookkeeping of one operation ---------------------------------------------

void Console::use_display() {
  if (display_used_) return;
  platform_.take_over_display();
  display_used_ = true;
  if (start_scroll_pending_) {
    platform_.screen().scroll_up(1, height_ - 1, attribute_);
    start_scroll_pending_ = false;
  }
  hide_shape();
}

void Console::flush_stdout() {
  if (stdout_buffer_.empty()) return;
  // A write the operating system refuses is lost; printing goes on.
  platform_.write_stdout(stdout_buffer_);
  stdout_buffer_.clear();
}

void Console::finish_operation() {
  flush_stdout();
  if (display_used_) platform_.present();
}

void Console::place_screen_cursor() {
  platform_.screen().set_cursor(row_, std::min(column_, width_));
}

void Console::hide_shape() {
  platform_.screen().set_cursor_shape(pc::CursorShape::hidden);
}

// --- the screen ------------------------------------------------------------------

// The row advance of a line end, shared with the pending wrap: a print row
// of H is taken as H - 1, and the last row of the viewport scrolls it.
void Console::advance_row() {
  if (row_ == height_) row_ = height_ - 1;
  if (row_ == height_ - 1)
    platform_.screen().scroll_up(1, height_ - 1, attribute_);
  else
    ++row_;
}

void Console::screen_line_end() {
  column_ = 1;
  advance_row();
  place_screen_cursor();
  hide_shape();
}

void Console::screen_glyph(std::uint8_t code) {
  if (column_ == width_ + 1) {
    column_ = 1;
    advance_row();
  }
  platform_.screen().put(row_, column_, pc::Cell{code, attribute_});
  ++column_;
  // The first glyph after the entry showed the cursor takes it along, then
  // hides it; while hidden, the cursor stays where it was last placed.
  if (platform_.screen().cursor_shape() != pc::CursorShape::hidden) {
    place_screen_cursor();
    hide_shape();
  }
}

void Console::blank_screen() {
  platform_.screen().fill_rows(1, height_ - 1, attribute_);
  if (key_line_on_)
    draw_key_line();
  else
    platform_.screen().fill_rows(height_, height_, attribute_);
  row_ = 1;
  column_ = 1;
}

void Console::screen_control(std::uint8_t code) {
  const bool in_viewport = row_ >= 1 && row_ <= height_ - 1;
  switch (code) {
    case control::bell:
      flush_stdout();
      platform_.direct_console_output(control::bell);
      break;
    case control::tab:
      do {
        screen_glyph(pc::blank);
      } while ((column_ - 1) % kTabStop != 0 && column_ <= width_);
      break;
    case control::line_feed:
    case control::carriage_return:
      screen_line_end();
      return;
    case control::home:
      row_ = 1;
      column_ = 1;
      break;
    case control::form_feed:
      blank_screen();
      break;
    case control::cursor_right:
      if (column_ + 1 <= width_)
        ++column_;
      else if (row_ >= height_ - 1)
        column_ = width_;
      else {
        ++row_;
        column_ = 1;
      }
      break;
    case control::cursor_left:
      if (column_ - 1 >= 1)
        column_ = std::min(column_ - 1, width_);
      else if (row_ > 1) {
        --row_;
        column_ = width_;
      }
      break;
    case control::cursor_up:
      if (in_viewport && row_ > 1) --row_;
      break;
    case control::cursor_down:
      if (in_viewport && row_ < height_ - 1) ++row_;
      break;
    default:
      break;
  }
  place_screen_cursor();
  hide_shape();
}

void Console::screen_char(std::uint8_t code) {
  if (is_control_action(code))
    screen_control(code);
  else
    screen_glyph(code);
}

// --- standard output ---------------------------------------------------------------

void Console::stdout_line_end() {
  stdout_buffer_ += "\r\n";
  stdout_column_ = 1;
}

// Bytes go out as they are; CR and LF are line ends, the bell is the
// operating system's, and only printable characters move the column.
void Console::stdout_char(std::uint8_t code) {
  if (code == control::carriage_return || code == control::line_feed) {
    stdout_line_end();
  } else if (code == control::bell) {
    flush_stdout();
    platform_.direct_console_output(control::bell);
  } else {
    stdout_buffer_.push_back(static_cast<char>(code));
    if (code >= pc::blank) stdout_column_ = std::min(stdout_column_ + 1, kLastStdoutColumn);
  }
}

void Console::any_char(std::uint8_t code) {
  if (target_ == Target::screen)
    screen_char(code);
  else
    stdout_char(code);
}

void Console::any_line_end() {
  if (target_ == Target::screen)
    screen_line_end();
  else
    stdout_line_end();
}

// An item that does not fit into the room left on its row starts on the next
// row, unless it starts a row already.
void Console::fit(std::size_t length) {
  const int column = target_ == Target::screen ? column_ : stdout_column_;
  const int room = width_ - (column - 1);
  if (length > 0 && static_cast<long>(length) > room && column != 1) any_line_end();
}

// --- statements --------------------------------------------------------------------

void Console::clear_screen() {
  Update update(*this);
  use_display();
  blank_screen();
  place_screen_cursor();
  hide_shape();
}

void Console::set_colour(std::optional<int> foreground, std::optional<int> background,
                         std::optional<int> border) {
  if (!foreground && !background && !border) illegal_function_call();
  if (!colour_fits(foreground, 31) || !colour_fits(background, 15) || !colour_fits(border, 15))
    illegal_function_call();
  Update update(*this);
  use_display();
  if (foreground) foreground_ = *foreground;
  if (background) background_ = *background;
  // A colour display like this one has no border to set: the colour is only
  // kept.
  if (border) border_ = *border;
  attribute_ = static_cast<std::uint8_t>((background_ % 8) * 16 + (foreground_ >= 16 ? 128 : 0) +
                                         foreground_ % 16);
}

void Console::print_text(std::string_view text, Separator separator) {
  Update update(*this);
  use_display();
  fit(text.size());
  for (char c : text) any_char(static_cast<std::uint8_t>(c));
  if (separator == Separator::line_end) any_line_end();
}

void Console::print_number(runtime::Single value, Separator separator) {
  print_text(number_text(value) + ' ', separator);
}

void Console::end_line() {
  Update update(*this);
  use_display();
  any_line_end();
}

void Console::write_char(std::uint8_t code) {
  Update update(*this);
  use_display();
  any_char(code);
}

void Console::write_text(std::string_view text) {
  Update update(*this);
  use_display();
  for (char c : text) any_char(static_cast<std::uint8_t>(c));
}

void Console::write_char_on_screen(std::uint8_t code) {
  Update update(*this);
  use_display();
  screen_char(code);
}

void Console::end_line_on_screen() {
  Update update(*this);
  use_display();
  screen_line_end();
}

void Console::set_print_position(int row, int column) {
  Update update(*this);
  use_display();
  row_ = std::clamp(row, 1, height_);
  column_ = std::clamp(column, 1, width_ + 1);
  place_screen_cursor();
}

void Console::show_cursor(pc::CursorShape shape) {
  Update update(*this);
  use_display();
  place_screen_cursor();
  platform_.screen().set_cursor_shape(shape);
}

void Console::hide_cursor() {
  Update update(*this);
  use_display();
  hide_shape();
}

void Console::beep() {
  Update update(*this);
  flush_stdout();
  platform_.direct_console_output(control::bell);
}

// The report writes its CR LF itself through the operating system, which
// moves the screen cursor; only the print position is kept in step here.
void Console::report_line_end() {
  Update update(*this);
  column_ = 1;
  if (row_ >= height_ - 1)
    row_ = height_ - 1;
  else
    ++row_;
}

// --- the key line ------------------------------------------------------------------

void Console::draw_key_line() {
  pc::Screen& screen = platform_.screen();
  screen.fill_rows(height_, height_, attribute_);
  for (int key = 1; key <= width_ / kKeyLabelWidth; ++key) {
    const std::string label = std::to_string(key);
    int column = (key - 1) * kKeyLabelWidth + 1;
    for (char c : label)
      screen.put(height_, column++, pc::Cell{static_cast<std::uint8_t>(c), attribute_});
  }
}

void Console::switch_key_line() {
  Update update(*this);
  use_display();
  key_line_on_ = !key_line_on_;
  if (key_line_on_)
    draw_key_line();
  else
    platform_.screen().fill_rows(height_, height_, attribute_);
}

}  // namespace loncalc::console
