#pragma once
// The Windows console host: the page drawn on the console's screen buffer
// by the painter, the keys from the console's key events, the standard
// handles through the file API when they are redirected, and the console's
// control handler in place of the break checking. It stands on the console
// API seam (windows/console_api), so it runs the same on a fake console.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.hpp"
#include "pc/screen.hpp"
#include "windows/console_api.hpp"
#include "windows/page_painter.hpp"

namespace loncalc::windows {

// The console's input modes (wincon.h) that the run changes.
namespace console_mode {
inline constexpr std::uint32_t processed_input = 0x0001;  // Ctrl-C as a signal
inline constexpr std::uint32_t line_input = 0x0002;
inline constexpr std::uint32_t echo_input = 0x0004;
inline constexpr std::uint32_t window_input = 0x0008;  // size changes as events
inline constexpr std::uint32_t mouse_input = 0x0010;
inline constexpr std::uint32_t virtual_terminal_input = 0x0200;  // keys as byte sequences
}  // namespace console_mode

// A process that the console's window closing (or the session ending) ends,
// as Windows ends it.
inline constexpr std::uint32_t kControlExitCode = 0xC000013A;

// The input mode of the run: keys as key events, Ctrl-C among them, no
// echo, no line editing, size changes reported; the rest as found.
std::uint32_t run_input_mode(std::uint32_t found);

class WindowsHost : public pc::Host {
 public:
  // viewport_cells: the cells that the text viewport (every row but the
  // bottom one) must hold at least; a lower window is a display set-up
  // failure.
  explicit WindowsHost(ConsoleApi& console, int viewport_cells = 0);
  ~WindowsHost() override;
  WindowsHost(const WindowsHost&) = delete;
  WindowsHost& operator=(const WindowsHost&) = delete;

  std::optional<pc::DisplayState> display() override { return display_; }
  void attach(pc::Screen& page) override;
  void take_over_display() override;
  void present() override;
  void write_plain(std::uint8_t code) override;
  void bell() override;

  bool key_waiting() override;
  pc::Key read_key() override;
  void discard_keys() override;
  void pause() override { console_.sleep_milliseconds(50); }

  bool stdout_is_console() override { return stdout_console_; }
  bool stdin_is_console() override { return stdin_console_; }
  pc::InputByte read_stdin_byte() override { return console_.read_stdin_byte(); }
  bool write_stdout(std::string_view bytes) override { return console_.write_stdout(bytes); }
  std::vector<std::string> environment() override;

  void switch_break_checking_off() override;
  void restore_display(int print_row, int print_column) override;
  void restore_break_checking() override;
  [[noreturn]] void exit(int code) override;

  // What the control handler does with an event (on the system's thread).
  bool on_control_event(ControlEvent event);

 private:
  bool shown() const { return painter_ && painter_->taken_over(); }
  // Reads the events that are waiting, without waiting; false when the
  // console's input is gone.
  bool read_waiting_events();
  void take_event(const ConsoleInputEvent& event);
  void take_requests();

  ConsoleApi& console_;
  bool stdin_console_;
  bool stdout_console_;
  bool has_screen_;
  bool has_keyboard_;
  std::optional<ConsoleBufferInfo> found_buffer_;
  ConsoleCursorLook found_look_{};
  std::optional<std::uint32_t> found_output_mode_;
  std::optional<std::uint32_t> found_input_mode_;
  std::optional<pc::DisplayState> display_;
  std::optional<PagePainter> painter_;  // once the page is attached
  std::deque<pc::Key> queue_;
  bool input_gone_ = false;
  bool resize_pending_ = false;
  bool break_checking_off_ = false;
  std::atomic<bool> break_requested_{false};
  std::atomic<bool> given_back_{false};
  // Held by every drawing and by the control handler's hand-back, so that
  // the window's closing never cuts into a write.
  std::mutex drawing_;
};

}  // namespace loncalc::windows
