#pragma once
// The Unix terminal host: the page mirrored by the presenter, the keyboard
// read from the terminal in raw mode, the standard handles through POSIX, and
// the signal handlers that stand in for the break checking.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.hpp"
#include "pc/screen.hpp"
#include "terminal/keyboard_poll.hpp"
#include "terminal/posix_io.hpp"
#include "terminal/presenter.hpp"
#include "terminal/terminal_modes.hpp"

namespace loncalc::terminal {

class TerminalHost : public pc::Host {
 public:
  // viewport_cells: the cells that the text viewport (every row but the
  // bottom one) must hold at least; a lower terminal is a display set-up
  // failure.
  explicit TerminalHost(int viewport_cells = 0);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  std::optional<pc::DisplayState> display() override { return display_; }
  void attach(pc::Screen& page) override;
  void take_over_display() override;
  void present() override;
  void write_plain(std::uint8_t code) override;
  void bell() override;

  bool key_waiting() override { return keyboard_.key_waiting(); }
  pc::Key read_key() override;
  void discard_keys() override { keyboard_.discard_keys(); }
  void pause() override;

  bool stdout_is_console() override { return stdout_console_; }
  bool stdin_is_console() override { return stdin_console_; }
  pc::InputByte read_stdin_byte() override;
  bool write_stdout(std::string_view bytes) override;
  std::vector<std::string> environment() override { return environment_entries(); }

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
    std::optional<pc::DisplayState> display;
    int keyboard_fd;
  };
  static Setup find_setup(int viewport_cells);
  explicit TerminalHost(const Setup& setup);

  bool shown() const { return terminal_.fd >= 0 && presenter_ && presenter_->taken_over(); }
  void flush(bool whole);
  void keep_give_back_current();
  void present_held_back_hide();
  void release_held_bells();
  void on_keyboard_wake();

  bool stdin_console_;
  bool stdout_console_;
  TerminalChoice terminal_;
  std::optional<pc::DisplayState> display_;
  int keyboard_fd_;
  int terminal_columns_;
  FdOutput output_;
  std::optional<Presenter> presenter_;  // once the page is attached
  Keyboard keyboard_;
  std::optional<TerminalModes> modes_;
  bool break_checking_off_ = false;
};

}  // namespace loncalc::terminal
