/*
 * Routes console output by whether standard output is the console and whether the display was
 * taken over. Redirected bytes go to the host unchanged, and early characters go out as plain
 * text. Later ones are drawn on the page and shown at a line end, at a bell or before a key wait.
 */
#include "pc/platform.hpp"

#include <stdexcept>

#include "pc/control_codes.hpp"
#include "pc/plain_text.hpp"
#include "pc/teletype.hpp"

namespace loncalc::pc {
namespace {

// A missing display still gets a default-size page, so the failure surfaces only in
// display_at_start().
Screen page_for(Host& host) {
  const std::optional<DisplayState> display = host.display();
  return display ? Screen(display->width, display->height) : Screen(default_width, default_height);
}

}  // namespace

Platform::Platform(Host& host)
    : host_(host), page_(page_for(host)), taken_over_(host.page_shown_from_start()) {
  host_.attach(page_);
}

DisplayState Platform::display_at_start() {
  const std::optional<DisplayState> display = host_.display();
  if (!display) throw std::runtime_error("the display is too small for the screen");
  return *display;
}

void Platform::take_over_display() {
  if (taken_over_) return;
  taken_over_ = true;
  host_.take_over_display();
}

void Platform::present() {
  // Any present shows the whole page, waiting teletype output included, so nothing stays pending.
  teletype_pending_ = false;
  host_.present();
}

Key Platform::read_key() {
  present_teletype();
  return host_.read_key();
}

void Platform::pause() {
  present_teletype();
  host_.pause(key_wait_pause);
}

void Platform::write_stdout(std::string_view bytes) {
  if (!host_.stdout_is_console()) {
    host_.write_stdout(bytes);
    return;
  }
  for (char c : bytes) direct_console_output(static_cast<std::uint8_t>(c));
}

void Platform::direct_console_output(std::uint8_t c) {
  if (!host_.stdout_is_console()) {
    const char byte = static_cast<char>(c);
    host_.write_stdout(std::string_view(&byte, 1));
    return;
  }
  if (!taken_over_) {
    host_.write_plain(plain_character(c));
    return;
  }
  if (c == control::bell) {
    present();
    host_.bell();
    return;
  }
  teletype(page_, c);
  teletype_pending_ = true;
  // Other characters wait: "AB" and a carriage return cost one present, not three.
  if (c == control::carriage_return || c == control::line_feed) present_teletype();
}

void Platform::present_teletype() {
  if (teletype_pending_) present();
}

void Platform::restore_display(int print_row, int print_column) {
  host_.restore_display(print_row, print_column);
}

}  // namespace loncalc::pc
