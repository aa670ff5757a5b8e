#pragma once
// The host in a browser tab (the WebAssembly build): the page drawn by the
// web page, the keys from its key events, the few services a web page can
// give. The page's script (web/) does the drawing, the
// tone and the key events; the waits for a key suspend the program while the
// page runs (Asyncify), so the program above this floor stays synchronous.
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "browser/keys.hpp"
#include "pc/host.hpp"
#include "pc/screen.hpp"

namespace loncalc::browser {

class BrowserHost : public pc::Host {
 public:
  // The page always holds the dialogue's longest entry: its size is fixed.
  explicit BrowserHost(int viewport_cells = 0);
  ~BrowserHost() override;

  // The one host of the page, to which its key events go.
  static BrowserHost* current() { return current_; }
  // A key event of the page; false when it stands for no PC key.
  bool key_event(const BrowserKeyEvent& event);

  std::optional<pc::DisplayState> display() override { return display_; }
  void attach(pc::Screen& page) override { page_ = &page; }
  void take_over_display() override {}
  void present() override;
  // The page is shown from the start: the console's output goes onto it as
  // onto a display taken over, and never as plain text.
  bool page_shown_from_start() const override { return true; }
  void write_plain(char32_t) override {}
  void bell() override;

  bool key_waiting() override { return !queue_.empty(); }
  pc::Key read_key() override;
  void discard_keys() override { queue_.clear(); }
  void show_entry(std::string_view line, std::size_t cursor) override;
  void pause(std::chrono::milliseconds length) override;

  // The page is the console: there is no redirected input or output.
  bool stdout_is_console() override { return true; }
  bool stdin_is_console() override { return true; }
  std::vector<std::string> environment() override;
  pc::InputByte read_stdin_byte() override { return pc::InputByte{}; }
  void write_stdout(std::string_view) override {}

  // The page has no break checking to switch off: keys always come as keys.
  void switch_break_checking_off() override {}
  void restore_display(int print_row, int print_column) override;
  void restore_break_checking() override {}
  [[noreturn]] void exit(int code) override;

 private:
  static BrowserHost* current_;

  pc::DisplayState display_;
  pc::Screen* page_ = nullptr;
  std::deque<pc::Key> queue_;
  std::vector<std::uint32_t> frame_;  // the cells as the page draws them
  void draw_frame();                  // before each turn of the browser's
  bool drawn_ = false;                // the program's first output has been drawn
  // A bell rung since the program last waited: the page sounds one tone for
  // all of them (a paste refused run after run would ring hundreds at once).
  bool bell_pending_ = false;
  void sound_pending_bell();
  // The line editor's line (code points) and cursor, until the next key.
  std::vector<std::uint32_t> entry_;
  int entry_cursor_ = 0;
  bool entry_shown_ = false;
};

}  // namespace loncalc::browser
