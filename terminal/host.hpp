#pragma once
// The platform on a Unix terminal: the grid mirrored by the presenter, the
// keyboard read from the terminal in raw mode, the operating system's
// services, and the signal handlers that stand in for the break checking.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/posix_io.hpp"
#include "terminal/keyboard_poll.hpp"
#include "pc/platform.hpp"
#include "terminal/presenter.hpp"
#include "pc/screen.hpp"
#include "terminal/terminal_modes.hpp"

namespace loncalc::pc {

class UnixPlatform : public Platform {
 public:
  // viewport_cells: the cells that the text viewport (every row but the
  // bottom one) must hold at least; a lower terminal is a display set-up
  // failure.
  explicit UnixPlatform(int viewport_cells = 0);
  ~UnixPlatform() override;
  UnixPlatform(const UnixPlatform&) = delete;
  UnixPlatform& operator=(const UnixPlatform&) = delete;

  // The display: throws std::runtime_error for a terminal too small to use.
  DisplayState display_at_start() override;
  Screen& screen() override { return screen_; }
  void take_over_display() override;
  void present() override;

  bool key_waiting() override { return keyboard_.key_waiting(); }
  Key read_key() override {
    present_teletype();
    return keyboard_.read_key();
  }
  void discard_keys() override { keyboard_.discard_keys(); }
  void pause() override;

  DosVersion dos_version() override { return DosVersion{5, 0}; }
  bool memory_fits() override { return true; }
  bool stack_fits() override { return true; }
  bool stdout_is_console() override { return stdout_console_; }
  bool stdin_is_console() override { return stdin_console_; }
  std::vector<std::string> environment() override { return environment_entries(); }
  InputByte read_stdin_byte() override;
  bool write_stdout(std::string_view bytes) override;
  void direct_console_output(std::uint8_t c) override;

  void switch_break_checking_off() override;
  void restore_display(int print_row, int print_column) override;
  void restore_break_checking() override;
  [[noreturn]] void exit(int code) override;

 private:
  struct Setup {
    bool stdin_console;
    bool stdout_console;
    TerminalChoice terminal;
    int terminal_columns;
    std::optional<DisplayState> display;
    int keyboard_fd;
  };
  static Setup find_setup(int viewport_cells);
  explicit UnixPlatform(const Setup& setup);

  bool shown() const { return terminal_.fd >= 0 && presenter_.taken_over(); }
  void flush(bool whole);
  void keep_give_back_current();
  void present_teletype();
  void on_keyboard_wake();

  bool stdin_console_;
  bool stdout_console_;
  TerminalChoice terminal_;
  std::optional<DisplayState> display_;
  int keyboard_fd_;
  Screen screen_;
  FdOutput output_;
  Presenter presenter_;
  Keyboard keyboard_;
  std::optional<TerminalModes> modes_;
  bool break_checking_off_ = false;
  bool taken_over_ = false;
  // Direct console output written onto the grid but not yet presented.
  bool teletype_pending_ = false;
};

}  // namespace loncalc::pc
