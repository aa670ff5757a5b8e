#pragma once
// A test double of the Windows console API seam: a screen buffer of cells
// with its window, cursor and modes, an input queue of events, standard
// handles held in memory. It keeps what the calls did, so that a test sees
// the console as a user would and counts the writes the host made.
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "windows/console_api.hpp"

namespace loncalc::test {

// exit_process() throws this instead of ending the process.
struct ProcessExited {
  std::uint32_t code;
};

// A wait that nothing could ever end: the test would hang.
struct WaitsForever : std::runtime_error {
  WaitsForever() : std::runtime_error("the host waits for input that can never come") {}
};

class FakeConsole : public windows::ConsoleApi {
 public:
  // A console whose window shows `rows` x `columns` cells from `top` on in
  // a buffer of buffer_rows rows.
  explicit FakeConsole(int rows = 25, int columns = 80, int buffer_rows = 25, int top = 0)
      : cells(static_cast<std::size_t>(buffer_rows * columns), windows::ConsoleCell{u' ', 0x07}) {
    info.buffer_columns = columns;
    info.buffer_rows = buffer_rows;
    info.window_top = top;
    info.window_columns = columns;
    info.window_rows = rows;
  }

  // Knobs.
  bool stdin_console = true;
  bool stdout_console = true;
  bool console_device = true;  // CONIN$ and CONOUT$ can be opened
  windows::ConsoleBufferInfo info;
  windows::ConsoleCursorLook look{25, true};
  std::uint32_t input_mode_found = 0x1F7;
  std::uint32_t output_mode_found = 0x3;
  std::deque<windows::ConsoleInputEvent> events;
  bool input_gone = false;
  std::vector<std::u16string> environment_block;
  std::string stdin_bytes;
  std::function<void()> on_wait;  // runs in each wait; it queues events or wakes

  // What the host did.
  std::vector<windows::ConsoleCell> cells;
  std::vector<std::string> calls;  // the seam's calls in order, by name
  int cell_writes = 0;
  int cells_written = 0;
  std::vector<int> rows_written;
  std::u16string text;  // through write_text
  int bells = 0;
  std::string stdout_bytes;
  std::optional<windows::HandleSource> screen_source, keyboard_source;
  std::optional<std::uint32_t> input_mode_now, output_mode_now;
  std::uint16_t attributes_now = 0x07;
  std::function<bool(windows::ControlEvent)> handler;

  windows::ConsoleCell& at(int row, int column) {
    return cells[static_cast<std::size_t>(row * info.buffer_columns + column)];
  }
  // A row of the buffer as text (ASCII glyphs as they are, others as '?'),
  // trailing blanks removed.
  std::string row_text(int row) {
    std::string out;
    for (int c = 0; c < info.buffer_columns; ++c) {
      const char16_t u = at(row, c).character;
      out += u < 0x80 ? static_cast<char>(u) : '?';
    }
    return out.substr(0, out.find_last_not_of(' ') + 1);
  }
  void key(windows::ConsoleKeyEvent e) {
    events.push_back({windows::ConsoleInputEvent::Kind::key, e});
  }
  // Characters typed one key each, pressed and released.
  void type(std::u16string_view characters) {
    for (char16_t c : characters) {
      const std::uint16_t vk = c == u'\r' ? 0x0D : static_cast<std::uint16_t>(c);
      key({true, 1, vk, 0, c, 0});
      key({false, 1, vk, 0, c, 0});
    }
  }

  // windows::ConsoleApi
  void replace_missing_standard_handles() override { calls.push_back("replace_missing"); }
  bool stdin_is_console() override { return stdin_console; }
  bool stdout_is_console() override { return stdout_console; }
  pc::InputByte read_stdin_byte() override {
    if (stdin_index_ >= stdin_bytes.size()) return {pc::InputByte::Kind::end, 0};
    return {pc::InputByte::Kind::byte, static_cast<std::uint8_t>(stdin_bytes[stdin_index_++])};
  }
  bool write_stdout(std::string_view bytes) override {
    stdout_bytes += bytes;
    return true;
  }
  std::vector<std::u16string> environment() override { return environment_block; }

  bool open_screen(windows::HandleSource source) override {
    calls.push_back("open_screen");
    if (source == windows::HandleSource::console && !console_device) return false;
    screen_source = source;
    return true;
  }
  std::optional<windows::ConsoleBufferInfo> buffer_info() override { return info; }
  void write_cells(int row, int column, std::span<const windows::ConsoleCell> written) override {
    ++cell_writes;
    cells_written += static_cast<int>(written.size());
    rows_written.push_back(row);
    if (row < 0 || row >= info.buffer_rows || column < 0 ||
        column + static_cast<int>(written.size()) > info.buffer_columns)
      throw std::out_of_range("cells written outside the screen buffer");
    for (std::size_t i = 0; i < written.size(); ++i)
      at(row, column + static_cast<int>(i)) = written[i];
  }
  void write_text(std::u16string_view written) override {
    text += written;
    for (char16_t c : written) put_text(c);
  }
  void set_cursor_position(int row, int column) override {
    calls.push_back("set_cursor_position");
    info.cursor_row = row;
    info.cursor_column = column;
  }
  std::optional<windows::ConsoleCursorLook> cursor_look() override { return look; }
  void set_cursor_look(windows::ConsoleCursorLook l) override {
    calls.push_back("set_cursor_look");
    look = l;
  }
  void set_text_attributes(std::uint16_t a) override { attributes_now = a; }
  std::optional<std::uint32_t> output_mode() override {
    return output_mode_now.value_or(output_mode_found);
  }
  void set_output_mode(std::uint32_t mode) override { output_mode_now = mode; }

  bool open_keyboard(windows::HandleSource source) override {
    if (source == windows::HandleSource::console && !console_device) return false;
    keyboard_source = source;
    return true;
  }
  std::optional<std::uint32_t> input_mode() override {
    return input_mode_now.value_or(input_mode_found);
  }
  void set_input_mode(std::uint32_t mode) override { input_mode_now = mode; }
  std::optional<int> input_events_waiting() override {
    if (input_gone && events.empty()) return std::nullopt;
    return static_cast<int>(events.size());
  }
  std::optional<windows::ConsoleInputEvent> read_input_event() override {
    if (events.empty()) return std::nullopt;
    const windows::ConsoleInputEvent e = events.front();
    events.pop_front();
    return e;
  }
  void wait_for_input_or_wake() override {
    if (woken_ || !events.empty()) {
      woken_ = false;
      return;
    }
    if (on_wait) on_wait();
    if (!woken_ && events.empty()) throw WaitsForever();
    woken_ = false;
  }
  void wake() override { woken_ = true; }
  void set_control_handler(std::function<bool(windows::ControlEvent)> h) override {
    handler = std::move(h);
  }
  void sleep_milliseconds(int) override {}
  [[noreturn]] void exit_process(std::uint32_t code) override { throw ProcessExited{code}; }

 private:
  // The console's processed output: CR, LF (with a scroll of the buffer at
  // its bottom row) and BEL act, the rest shows at the cursor.
  void put_text(char16_t c) {
    if (c == u'\a') {
      ++bells;
    } else if (c == u'\r') {
      info.cursor_column = 0;
    } else if (c == u'\n') {
      info.cursor_column = 0;
      if (info.cursor_row + 1 < info.buffer_rows) {
        ++info.cursor_row;
      } else {
        cells.erase(cells.begin(), cells.begin() + info.buffer_columns);
        cells.resize(cells.size() + static_cast<std::size_t>(info.buffer_columns),
                     windows::ConsoleCell{u' ', attributes_now});
      }
    } else {
      at(info.cursor_row, info.cursor_column) = {c, attributes_now};
      if (++info.cursor_column == info.buffer_columns) put_text(u'\n');
    }
  }

  std::size_t stdin_index_ = 0;
  bool woken_ = false;
};

}  // namespace loncalc::test
