#pragma once
// The thin seam between the Windows console host and Windows: each call here
// is one or two calls of the Win32 console and file API (win32_api.cpp), in
// plain types, so that everything the host decides (which handle is the
// console, the keys, the cells, what changed, what is given back) is plain
// C++ that a fake console stands in for in the tests on any machine.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.hpp"

namespace loncalc::windows {

// A key event of the console's input (KEY_EVENT_RECORD).
struct ConsoleKeyEvent {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;    // VK_*
  std::uint16_t virtual_scan = 0;   // the PC keyboard's scan code of the key
  char16_t character = 0;           // the UTF-16 unit it types; 0 for none
  std::uint32_t control_state = 0;  // *_PRESSED, NUMLOCK_ON, ENHANCED_KEY
};

// An event of the console's input: a key, the screen buffer's size changed
// (WINDOW_BUFFER_SIZE_EVENT), or another (mouse, focus, menu) of no use here.
struct ConsoleInputEvent {
  enum class Kind : std::uint8_t { key, resize, other } kind = Kind::other;
  ConsoleKeyEvent key{};
};

// A cell of the screen buffer (CHAR_INFO): a UTF-16 unit and the colour
// attribute, foreground in bits 0..3 and background in bits 4..7.
struct ConsoleCell {
  char16_t character = u' ';
  std::uint16_t attributes = 0x07;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// The screen buffer as GetConsoleScreenBufferInfo reports it, 0-based.
struct ConsoleBufferInfo {
  int buffer_columns = 0;
  int buffer_rows = 0;
  int window_left = 0;  // the part of the buffer the console window shows
  int window_top = 0;
  int window_columns = 0;
  int window_rows = 0;
  int cursor_column = 0;
  int cursor_row = 0;
  std::uint16_t attributes = 0x07;  // what text written now is coloured with
};

// CONSOLE_CURSOR_INFO: the cursor's height in percent of the cell (1..100)
// and whether it shows.
struct ConsoleCursorLook {
  int size = 25;
  bool visible = true;
  friend bool operator==(const ConsoleCursorLook&, const ConsoleCursorLook&) = default;
};

// The console's control events (SetConsoleCtrlHandler).
enum class ControlEvent : std::uint8_t { ctrl_c, ctrl_break, close, logoff, shutdown };

// Where a console handle comes from: the standard handle, or the console's
// own (CONIN$, CONOUT$) when the standard handle is redirected.
enum class HandleSource : std::uint8_t { standard, console };

class ConsoleApi {
 public:
  virtual ~ConsoleApi() = default;

  // --- the standard handles ----------------------------------------------------
  // Each of standard input, output and error that is missing (closed, or an
  // invalid handle) is opened on NUL, as the Unix host opens /dev/null.
  virtual void replace_missing_standard_handles() = 0;
  // A standard handle is the console when it takes console modes.
  virtual bool stdin_is_console() = 0;
  virtual bool stdout_is_console() = 0;
  // One byte of standard input (a file or a pipe), waiting for it.
  virtual pc::InputByte read_stdin_byte() = 0;
  // All of the bytes to standard output; a write refused because the reader
  // went away or the disk is full counts as done, any other failure is false.
  virtual bool write_stdout(std::string_view bytes) = 0;
  // The environment block, "NAME=value" entries in their order.
  virtual std::vector<std::u16string> environment() = 0;

  // --- the console's screen buffer --------------------------------------------
  // Opens the screen buffer to draw on; false when there is none.
  virtual bool open_screen(HandleSource source) = 0;
  virtual std::optional<ConsoleBufferInfo> buffer_info() = 0;
  // Cells written at (row, column) of the buffer, 0-based, left to right
  // (WriteConsoleOutputW).
  virtual void write_cells(int row, int column, std::span<const ConsoleCell> cells) = 0;
  // Text at the console's cursor, as the console writes it (WriteConsoleW
  // with processed output: CR, LF and BEL act, the rest shows).
  virtual void write_text(std::u16string_view text) = 0;
  virtual void set_cursor_position(int row, int column) = 0;
  virtual std::optional<ConsoleCursorLook> cursor_look() = 0;
  virtual void set_cursor_look(ConsoleCursorLook look) = 0;
  virtual void set_text_attributes(std::uint16_t attributes) = 0;
  virtual std::optional<std::uint32_t> output_mode() = 0;
  virtual void set_output_mode(std::uint32_t mode) = 0;

  // --- the console's input -----------------------------------------------------
  // Opens the console's input to read keys from; false when there is none.
  virtual bool open_keyboard(HandleSource source) = 0;
  virtual std::optional<std::uint32_t> input_mode() = 0;
  virtual void set_input_mode(std::uint32_t mode) = 0;
  // The events that can be read without waiting; nullopt when the input is
  // gone (the console was closed).
  virtual std::optional<int> input_events_waiting() = 0;
  // The next event, waiting for it; nullopt when the input is gone.
  virtual std::optional<ConsoleInputEvent> read_input_event() = 0;
  // Waits until an event can be read or wake() is called (with no keyboard:
  // until wake()).
  virtual void wait_for_input_or_wake() = 0;
  // Ends the current or the next wait; callable from the control handler's
  // thread.
  virtual void wake() = 0;

  // --- control events, time and the end ---------------------------------------
  // The handler runs on a thread of the system's; true when it handled the
  // event. nullptr removes it.
  virtual void set_control_handler(std::function<bool(ControlEvent)> handler) = 0;
  virtual void sleep_milliseconds(int milliseconds) = 0;
  [[noreturn]] virtual void exit_process(std::uint32_t code) = 0;
};

// The Win32 console and file API itself (only in a Windows build).
ConsoleApi& win32_console_api();

}  // namespace loncalc::windows
