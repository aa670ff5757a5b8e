#include "windows/host.hpp"

#include <algorithm>
#include <cstdlib>

#include "pc/control_codes.hpp"
#include "pc/cp437.hpp"
#include "pc/display.hpp"
#include "windows/keys.hpp"

namespace loncalc::windows {
using pc::cp437_to_unicode;
using pc::ctrl_break_key;
using pc::default_height;
using pc::default_width;
using pc::geometry_for;
using pc::Key;
using pc::KeyboardGone;
using pc::Screen;
using pc::unicode_to_cp437;
namespace control = pc::control;

namespace {

// A console text unit as a byte of the PC's character set; '?' for what it
// lacks (as the console's own OEM conversion gives).
char byte_of(char16_t unit) {
  const auto code = unicode_to_cp437(unit);
  return static_cast<char>(code.value_or('?'));
}

}  // namespace

std::uint32_t run_input_mode(std::uint32_t found) {
  using namespace console_mode;
  const std::uint32_t off =
      processed_input | line_input | echo_input | mouse_input | virtual_terminal_input;
  return (found & ~off) | window_input;
}

WindowsHost::WindowsHost(ConsoleApi& console, int viewport_cells) : console_(console) {
  // First of all, so that every later call finds a handle in each place.
  console_.replace_missing_standard_handles();
  stdin_console_ = console_.stdin_is_console();
  stdout_console_ = console_.stdout_is_console();
  // The screen is standard output when it is the console, else, when
  // standard input is (the keyboard is there, so its echo must show), the
  // console's own screen buffer; else there is none and the page is kept but
  // never shown. Keys come from standard input when it is the console, else
  // from the console the screen is on.
  has_screen_ = stdout_console_ ? console_.open_screen(HandleSource::standard)
                                : stdin_console_ && console_.open_screen(HandleSource::console);
  if (has_screen_) found_buffer_ = console_.buffer_info();
  has_screen_ = has_screen_ && found_buffer_.has_value();
  has_keyboard_ = stdin_console_ ? console_.open_keyboard(HandleSource::standard)
                                 : has_screen_ && console_.open_keyboard(HandleSource::console);
  if (has_screen_) {
    found_look_ = console_.cursor_look().value_or(ConsoleCursorLook{});
    found_output_mode_ = console_.output_mode();
    display_ =
        geometry_for({found_buffer_->window_rows, found_buffer_->window_columns}, viewport_cells);
  } else {
    display_ = geometry_for({default_height, default_width});  // headless
  }
}

WindowsHost::~WindowsHost() {
  restore_break_checking();
}

void WindowsHost::attach(Screen& page) {
  if (has_screen_) painter_.emplace(page, console_, found_look_);
}

void WindowsHost::take_over_display() {
  if (!painter_ || painter_->taken_over()) return;
  const std::lock_guard<std::mutex> hold(drawing_);
  painter_->take_over(console_.buffer_info().value_or(*found_buffer_));
}

void WindowsHost::present() {
  if (!shown()) return;
  const std::lock_guard<std::mutex> hold(drawing_);
  if (resize_pending_) {
    resize_pending_ = false;
    painter_->repaint(console_.buffer_info().value_or(*found_buffer_));
  } else {
    painter_->flush();
  }
}

void WindowsHost::write_plain(std::uint8_t code) {
  if (!has_screen_) return;
  const bool acts =
      code == control::bell || code == control::line_feed || code == control::carriage_return;
  const char16_t unit = acts ? code : static_cast<char16_t>(cp437_to_unicode(code));
  console_.write_text(std::u16string_view(&unit, 1));
}

void WindowsHost::bell() {
  if (has_screen_) console_.write_text(u"\a");
}

void WindowsHost::take_event(const ConsoleInputEvent& event) {
  if (event.kind == ConsoleInputEvent::Kind::resize) {
    resize_pending_ = true;
    return;
  }
  if (event.kind != ConsoleInputEvent::Kind::key) return;
  const std::optional<Key> key = pc_key_of_console_event(event.key);
  if (!key) return;
  // A key held down comes as one event with its repeats counted.
  for (int i = 0; i < std::max<int>(event.key.repeat_count, 1); ++i) queue_.push_back(*key);
}

bool WindowsHost::read_waiting_events() {
  if (!has_keyboard_ || input_gone_) return false;
  for (;;) {
    const std::optional<int> waiting = console_.input_events_waiting();
    if (!waiting) break;
    if (*waiting <= 0) return true;
    for (int i = 0; i < *waiting; ++i) {
      const std::optional<ConsoleInputEvent> event = console_.read_input_event();
      if (!event) {
        input_gone_ = true;
        return false;
      }
      take_event(*event);
    }
  }
  input_gone_ = true;
  return false;
}

// What came from elsewhere than the keys: the break key from the control
// handler, and a size change, shown at once (also while the program waits).
void WindowsHost::take_requests() {
  if (break_requested_.exchange(false)) queue_.push_back(ctrl_break_key);
  if (resize_pending_ && shown()) present();
}

// The events that wait in the console were typed before a break that comes
// now, so they are read first.
bool WindowsHost::key_waiting() {
  if (!queue_.empty()) return true;
  read_waiting_events();
  take_requests();
  return !queue_.empty();
}

Key WindowsHost::read_key() {
  for (;;) {
    if (queue_.empty()) {
      read_waiting_events();
      take_requests();
    }
    if (!queue_.empty()) {
      const Key key = queue_.front();
      queue_.pop_front();
      return key;
    }
    // Without a keyboard only the control handler can bring a key.
    if (has_keyboard_ && input_gone_) throw KeyboardGone();
    console_.wait_for_input_or_wake();
  }
}

void WindowsHost::discard_keys() {
  read_waiting_events();
  take_requests();
  queue_.clear();
}

std::vector<std::string> WindowsHost::environment() {
  std::vector<std::string> entries;
  for (const std::u16string& entry : console_.environment()) {
    std::string bytes;
    bytes.reserve(entry.size());
    for (char16_t unit : entry) bytes += byte_of(unit);
    entries.push_back(std::move(bytes));
  }
  return entries;
}

void WindowsHost::switch_break_checking_off() {
  if (break_checking_off_) return;
  if (has_keyboard_) {
    found_input_mode_ = console_.input_mode();
    if (found_input_mode_) console_.set_input_mode(run_input_mode(*found_input_mode_));
  }
  console_.set_control_handler([this](ControlEvent event) { return on_control_event(event); });
  break_checking_off_ = true;
}

bool WindowsHost::on_control_event(ControlEvent event) {
  if (event == ControlEvent::ctrl_c || event == ControlEvent::ctrl_break) {
    break_requested_ = true;
    console_.wake();
    return true;
  }
  // The console's window is closing, or the session ends: the console is
  // given back before the process ends as Windows ends it. The lock stays
  // held to the end, so that nothing is drawn after the hand-back.
  const std::lock_guard<std::mutex> hold(drawing_);
  if (shown() && !given_back_.exchange(true)) painter_->hand_back(found_buffer_->attributes);
  if (found_output_mode_) console_.set_output_mode(*found_output_mode_);
  if (found_input_mode_) console_.set_input_mode(*found_input_mode_);
  console_.exit_process(kControlExitCode);
  std::abort();  // the exit does not return; the call through the seam hides that
}

void WindowsHost::restore_display(int print_row, int print_column) {
  if (!shown()) return;
  const std::lock_guard<std::mutex> hold(drawing_);
  if (given_back_.exchange(true)) return;
  painter_->restore(print_row, print_column, found_buffer_->attributes);
  if (found_output_mode_) console_.set_output_mode(*found_output_mode_);
}

void WindowsHost::restore_break_checking() {
  if (!break_checking_off_) return;
  console_.set_control_handler(nullptr);
  if (found_input_mode_) console_.set_input_mode(*found_input_mode_);
  break_checking_off_ = false;
}

void WindowsHost::exit(int code) {
  restore_break_checking();  // in case the ending did not
  console_.exit_process(static_cast<std::uint32_t>(code));
  std::abort();
}

}  // namespace loncalc::windows
