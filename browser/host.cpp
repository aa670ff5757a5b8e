#include "browser/host.hpp"

#include <emscripten.h>

#include "pc/cp437.hpp"

// The page's side (web/loncalc-page.js provides Module.page). JavaScript, not
// C++: kept out of the formatter's hands.
// clang-format off
EM_JS(int, page_columns, (), { return Module.page.columns(); });
EM_JS(void, page_draw,
      (const std::uint32_t* cells, int width, int height, int row, int column, int shape), {
        Module.page.draw(HEAPU32.subarray(cells >> 2, (cells >> 2) + width * height), width, height,
                         row, column, shape);
      });
// Rows top..bottom moved up by one, before the frame that shows it.
EM_JS(void, page_scrolled, (int top, int bottom), { Module.page.scrolled(top, bottom); });
// The line being edited (its code points) and the cursor's index in it, or
// no line (length -1) for a wait that is not the line editor's.
EM_JS(void, page_entry, (const std::uint32_t* points, int length, int cursor), {
  Module.page.entry(length < 0 ? null : String.fromCodePoint(...HEAPU32.subarray(points >> 2, (points >> 2) + length)),
                    cursor);
});
EM_JS(void, page_bell, (), { Module.page.bell(); });
EM_JS(void, page_ended, (int code), { Module.page.ended(code); });
EM_JS(int, page_no87_length, (), { return Module.page.no87Length(); });
EM_JS(int, page_no87_code_point, (int i), { return Module.page.no87CodePoint(i); });
EM_ASYNC_JS(void, page_wait_for_key, (), { await Module.page.keyArrived(); });
// A wait that never ends: the program's end, after which the page keeps the
// screen and nothing of the program runs again.
EM_ASYNC_JS(void, page_stop, (), { await Module.page.stopped(); });
// clang-format on

namespace loncalc::browser {
using pc::Cell;
using pc::cp437_to_unicode;
using pc::CursorShape;
using pc::DisplayState;
using pc::Key;
using pc::Screen;
using pc::Scroll;
using pc::unicode_to_cp437;

namespace {

DisplayState page_display() {
  DisplayState display;
  display.width = page_columns() == 40 ? 40 : 80;
  display.height = 25;
  return display;
}

// Cursor shapes as the page knows them.
int shape_number(CursorShape shape) {
  switch (shape) {
    case CursorShape::underline:
      return 1;
    case CursorShape::block:
      return 2;
    default:
      return 0;  // hidden; after the end there is no cursor of the page's own
  }
}

}  // namespace

BrowserHost* BrowserHost::current_ = nullptr;

BrowserHost::BrowserHost(int) : display_(page_display()) {
  current_ = this;
}

BrowserHost::~BrowserHost() {
  current_ = nullptr;
}

bool BrowserHost::key_event(const BrowserKeyEvent& event) {
  const auto key = pc_key_of_event(event);
  if (!key) return false;
  queue_.push_back(*key);
  return true;
}

// The page shows nothing new until the program gives the browser its turn
// (a wait for a key, a pause, the end): the frame is drawn then, once for
// all the program's writes since the last turn, and not at each write. Only
// the program's first output is drawn at once, so that what it writes
// before its screen (NO87's text) is a frame of its own for a reader of the
// page, as on the PC, where it shows until the screen replaces it.
void BrowserHost::present() {
  if (drawn_) return;
  drawn_ = true;
  draw_frame();
}

void BrowserHost::draw_frame() {
  if (page_ == nullptr) return;
  Screen& screen = *page_;
  // The page redraws the changed cells itself; the scrolls tell its reader
  // which lines only moved.
  for (const Scroll& scroll : screen.take_scrolls()) page_scrolled(scroll.top, scroll.bottom);
  const int w = screen.width();
  const int h = screen.height();
  frame_.resize(static_cast<std::size_t>(w * h));
  std::size_t i = 0;
  for (int row = 1; row <= h; ++row) {
    for (int column = 1; column <= w; ++column) {
      const Cell& c = screen.cell(row, column);
      frame_[i++] = static_cast<std::uint32_t>(cp437_to_unicode(c.code)) << 8 | c.attribute;
    }
  }
  page_draw(frame_.data(), w, h, screen.cursor_row(), screen.cursor_column(),
            shape_number(screen.cursor_shape()));
}

void BrowserHost::show_entry(std::string_view line, std::size_t cursor) {
  entry_.clear();
  for (char c : line) entry_.push_back(cp437_to_unicode(static_cast<std::uint8_t>(c)));
  entry_cursor_ = static_cast<int>(cursor);
  entry_shown_ = true;
}

Key BrowserHost::read_key() {
  draw_frame();
  if (queue_.empty()) {
    sound_pending_bell();
    // The page learns what is being edited only when the program waits; a
    // wait of the line editor's shows its line, any other wait none.
    page_entry(entry_.data(), entry_shown_ ? static_cast<int>(entry_.size()) : -1, entry_cursor_);
    while (queue_.empty()) page_wait_for_key();
  }
  entry_shown_ = false;
  const Key key = queue_.front();
  queue_.pop_front();
  return key;
}

void BrowserHost::pause(std::chrono::milliseconds length) {
  draw_frame();
  sound_pending_bell();
  emscripten_sleep(static_cast<unsigned>(length.count()));
}

std::vector<std::string> BrowserHost::environment() {
  const int length = page_no87_length();
  if (length < 0) return {};
  std::string entry = "NO87=";
  for (int i = 0; i < length; ++i) {
    const auto code = unicode_to_cp437(static_cast<char32_t>(page_no87_code_point(i)));
    entry += static_cast<char>(code.value_or('?'));
  }
  return {entry};
}

void BrowserHost::bell() {
  bell_pending_ = true;
}

// Before the program waits: the keys handled since the last wait are one
// batch, and one tone.
void BrowserHost::sound_pending_bell() {
  if (!bell_pending_) return;
  bell_pending_ = false;
  page_bell();
}

void BrowserHost::restore_display(int print_row, int print_column) {
  if (page_ == nullptr) return;
  page_->set_cursor(print_row, print_column);
  page_->set_cursor_shape(CursorShape::hidden);  // drawn at the end, which comes next
}

void BrowserHost::exit(int code) {
  draw_frame();
  sound_pending_bell();
  page_ended(code);
  // A page has no process to end: the program stays suspended for good (an
  // exit would unwind through the page's scripts as an error).
  for (;;) page_stop();
}

}  // namespace loncalc::browser

// The page hands each key event here: the event's code (KeyboardEvent.code,
// written into the buffer first, as UTF-8 with its terminating 0) and its
// character and modifiers. True when it was a PC key (the page then keeps the
// browser from acting on it). Plain exported functions, callable while the
// program waits for a key.
namespace {
char key_code_buffer[32];
}

extern "C" EMSCRIPTEN_KEEPALIVE char* loncalc_key_code_buffer() {
  return key_code_buffer;
}

extern "C" EMSCRIPTEN_KEEPALIVE int loncalc_key_event(int character, int shift, int ctrl, int alt) {
  auto* host = loncalc::browser::BrowserHost::current();
  if (host == nullptr) return 0;
  key_code_buffer[sizeof key_code_buffer - 1] = 0;
  const loncalc::browser::BrowserKeyEvent event{key_code_buffer, static_cast<char32_t>(character),
                                                shift != 0, ctrl != 0, alt != 0};
  return host->key_event(event) ? 1 : 0;
}
