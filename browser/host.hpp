#pragma once
// The platform in a browser tab (the WebAssembly build): the grid drawn by
// the page, the keys from the page's key events, the operating system's few
// services a page can give. The page's script (web/) does the drawing, the
// tone and the key events; the waits for a key suspend the program while the
// page runs (Asyncify), so the program above this floor stays synchronous.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "browser/keys.hpp"
#include "pc/platform.hpp"
#include "pc/screen.hpp"

namespace loncalc::pc {

class BrowserPlatform : public Platform {
 public:
  BrowserPlatform();
  ~BrowserPlatform() override;
  BrowserPlatform(const BrowserPlatform&) = delete;
  BrowserPlatform& operator=(const BrowserPlatform&) = delete;

  // The one platform of the page, to which its key events go.
  static BrowserPlatform* current() { return current_; }
  // A key event of the page; false when it stands for no PC key.
  bool key_event(const BrowserKeyEvent& event);

  DisplayState display_at_start() override { return display_; }
  Screen& screen() override { return screen_; }
  void take_over_display() override { taken_over_ = true; }
  void present() override;

  bool key_waiting() override { return !queue_.empty(); }
  Key read_key() override;
  void discard_keys() override { queue_.clear(); }
  void pause() override;

  DosVersion dos_version() override { return DosVersion{5, 0}; }
  bool memory_fits() override { return true; }
  bool stack_fits() override { return true; }
  // The page is the console: there is no redirected input or output.
  bool stdout_is_console() override { return true; }
  bool stdin_is_console() override { return true; }
  std::vector<std::string> environment() override;
  InputByte read_stdin_byte() override { return InputByte{}; }
  bool write_stdout(std::string_view bytes) override;
  void direct_console_output(std::uint8_t c) override;

  // The page has no break checking to switch off: keys always come as keys.
  void switch_break_checking_off() override {}
  void restore_display(int print_row, int print_column) override;
  void restore_break_checking() override {}
  [[noreturn]] void exit(int code) override;

 private:
  static BrowserPlatform* current_;

  DisplayState display_;
  Screen screen_;
  std::deque<Key> queue_;
  std::vector<std::uint32_t> frame_;  // the cells as the page draws them
  bool taken_over_ = false;
};

}  // namespace loncalc::pc
