// The console API seam on Windows itself: each member one or two Win32
// calls. Only the Windows build compiles this file; everything it is used
// for is decided in the host, which the tests run on a fake.
#include <windows.h>

#include <mutex>

#include "windows/console_api.hpp"

namespace loncalc::windows {
using pc::InputByte;

namespace {

// GetStdHandle answers null when the process has no such handle and INVALID_HANDLE_VALUE on
// failure, which is also CreateFileW's failure value, so both count as no handle.
bool valid(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// GetConsoleMode succeeds only on a console handle; a file, a pipe or NUL fails it, which is how
// redirection is told from a real console.
bool takes_console_modes(HANDLE handle) {
  DWORD mode = 0;
  return valid(handle) && GetConsoleMode(handle, &mode) != 0;
}

// CONIN$ and CONOUT$ name the console itself, so they reach it even when the standard handles are
// redirected. Both access rights are asked for because the handle is queried as well as read or
// written.
HANDLE open_console_device(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The control handler is a plain function: it reaches the host's handler
// through this, set and cleared under the lock.
std::mutex handler_guard;
// Empty while no handler is set; on_control then answers FALSE.
std::function<bool(ControlEvent)> control_handler;

// Windows calls this on a thread of its own, so the handler runs alongside the program's other
// threads. TRUE marks the event as handled; FALSE passes it on to the next handler, in the end the
// system's default one.
BOOL WINAPI on_control(DWORD type) {
  ControlEvent event;
  switch (type) {
    case CTRL_C_EVENT:
      event = ControlEvent::ctrl_c;
      break;
    case CTRL_BREAK_EVENT:
      event = ControlEvent::ctrl_break;
      break;
    case CTRL_CLOSE_EVENT:
      event = ControlEvent::close;
      break;
    case CTRL_LOGOFF_EVENT:
      event = ControlEvent::logoff;
      break;
    default:
      event = ControlEvent::shutdown;
      break;
  }
  // The handler is copied under the lock and called after its release, so it may itself call
  // set_control_handler without a deadlock, and a slow handler holds nobody up.
  std::function<bool(ControlEvent)> handler;
  {
    const std::lock_guard<std::mutex> hold(handler_guard);
    handler = control_handler;
  }
  return handler && handler(event) ? TRUE : FALSE;
}

// The screen members work on screen_ and the keyboard members on keyboard_; both stay invalid
// until open_screen or open_keyboard has run, so those come first.
class Win32ConsoleApi : public ConsoleApi {
 public:
  Win32ConsoleApi() : wake_event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

  void replace_missing_standard_handles() override {
    const struct {
      DWORD which;
      DWORD access;
    } handles[] = {{STD_INPUT_HANDLE, GENERIC_READ},
                   {STD_OUTPUT_HANDLE, GENERIC_WRITE},
                   {STD_ERROR_HANDLE, GENERIC_WRITE}};
    for (const auto& h : handles) {
      // A handle that is already there, redirected or not, is left alone.
      if (valid(GetStdHandle(h.which))) continue;
      const HANDLE nul = CreateFileW(L"NUL", h.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
      // The handle stays open, since it is now the process's standard one. Reads from NUL end at
      // once and writes to it vanish.
      if (valid(nul)) SetStdHandle(h.which, nul);
    }
  }
  bool stdin_is_console() override { return takes_console_modes(GetStdHandle(STD_INPUT_HANDLE)); }
  bool stdout_is_console() override { return takes_console_modes(GetStdHandle(STD_OUTPUT_HANDLE)); }

  InputByte read_stdin_byte() override {
    unsigned char byte = 0;
    DWORD got = 0;
    if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr)) {
      if (got == 1) return {InputByte::Kind::byte, byte};
      // A read that succeeds with no bytes is the end of a file.
      return {InputByte::Kind::end, 0};
    }
    // A pipe whose writer closed it has ended; anything else is a failure.
    if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF)
      return {InputByte::Kind::end, 0};
    return {InputByte::Kind::failure, 0};
  }

  bool write_stdout(std::string_view bytes) override {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
      DWORD written = 0;
      // WriteFile counts in a DWORD, so long output goes out in pieces of at most 65536 bytes:
      // 150000 bytes are offered as 65536, 65536 and 18928.
      const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 16));
      if (!WriteFile(out, bytes.data(), size, &written, nullptr)) {
        const DWORD error = GetLastError();
        return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_DISK_FULL ||
               error == ERROR_HANDLE_DISK_FULL;
      }
      // Only what was really written is dropped; the rest of a short write goes round again.
      bytes.remove_prefix(written);
    }
    return true;
  }

  std::vector<std::u16string> environment() override {
    std::vector<std::u16string> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) return entries;
    // The block is a run of NUL-terminated entries closed by an empty one. For A=1 then B=2, each
    // entry has 3 units, so the pointer moves by 4 each time, past the NUL, and then stands on the
    // closing NUL.
    for (const wchar_t* entry = block; *entry != L'\0';) {
      const std::wstring_view text(entry);
      entries.emplace_back(text.begin(), text.end());
      entry += text.size() + 1;
    }
    FreeEnvironmentStringsW(block);
    return entries;
  }

  bool open_screen(HandleSource source) override {
    screen_ = source == HandleSource::standard ? GetStdHandle(STD_OUTPUT_HANDLE)
                                               : open_console_device(L"CONOUT$");
    return takes_console_modes(screen_);
  }

  std::optional<ConsoleBufferInfo> buffer_info() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen_, &info)) return std::nullopt;
    ConsoleBufferInfo result;
    result.buffer_columns = info.dwSize.X;
    result.buffer_rows = info.dwSize.Y;
    result.window_left = info.srWindow.Left;
    result.window_top = info.srWindow.Top;
    // The window's edges are inclusive: Left 0 and Right 79 make 80 columns.
    result.window_columns = info.srWindow.Right - info.srWindow.Left + 1;
    result.window_rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    result.cursor_column = info.dwCursorPosition.X;
    result.cursor_row = info.dwCursorPosition.Y;
    result.attributes = info.wAttributes;
    return result;
  }

  void write_cells(int row, int column, std::span<const ConsoleCell> cells) override {
    std::vector<CHAR_INFO> out(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].character);
      out[i].Attributes = cells[i].attributes;
    }
    // The region is one row high with inclusive edges: 3 cells from column 5 fill columns 5 to 7.
    const auto count = static_cast<SHORT>(cells.size());
    SMALL_RECT region{static_cast<SHORT>(column), static_cast<SHORT>(row),
                      static_cast<SHORT>(column + count - 1), static_cast<SHORT>(row)};
    WriteConsoleOutputW(screen_, out.data(), COORD{count, 1}, COORD{0, 0}, &region);
  }

  // Unlike write_cells, this writes at the cursor and in the current text attributes.
  // PagePainter::hand_back relies on that: it sets the colours and the cursor first, then a
  // newline on the last row scrolls the buffer.
  void write_text(std::u16string_view text) override {
    DWORD written = 0;
    WriteConsoleW(screen_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  void set_cursor_position(int row, int column) override {
    // COORD takes X first, so the column goes before the row.
    SetConsoleCursorPosition(screen_, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
  }

  std::optional<ConsoleCursorLook> cursor_look() override {
    CONSOLE_CURSOR_INFO info{};
    if (!GetConsoleCursorInfo(screen_, &info)) return std::nullopt;
    return ConsoleCursorLook{static_cast<int>(info.dwSize), info.bVisible != FALSE};
  }

  void set_cursor_look(ConsoleCursorLook look) override {
    const CONSOLE_CURSOR_INFO info{static_cast<DWORD>(look.size), look.visible ? TRUE : FALSE};
    SetConsoleCursorInfo(screen_, &info);
  }

  // Affects text written later, not cells already on the screen.
  void set_text_attributes(std::uint16_t attributes) override {
    SetConsoleTextAttribute(screen_, attributes);
  }

  std::optional<std::uint32_t> output_mode() override {
    DWORD mode = 0;
    if (!GetConsoleMode(screen_, &mode)) return std::nullopt;
    return mode;
  }
  void set_output_mode(std::uint32_t mode) override { SetConsoleMode(screen_, mode); }

  bool open_keyboard(HandleSource source) override {
    keyboard_ = source == HandleSource::standard ? GetStdHandle(STD_INPUT_HANDLE)
                                                 : open_console_device(L"CONIN$");
    return takes_console_modes(keyboard_);
  }

  std::optional<std::uint32_t> input_mode() override {
    DWORD mode = 0;
    if (!GetConsoleMode(keyboard_, &mode)) return std::nullopt;
    return mode;
  }
  void set_input_mode(std::uint32_t mode) override { SetConsoleMode(keyboard_, mode); }

  // Counts records of every type, so a count above zero does not promise a key.
  std::optional<int> input_events_waiting() override {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(keyboard_, &count)) return std::nullopt;
    return static_cast<int>(count);
  }

  // ReadConsoleInputW blocks while the queue is empty; nullopt means that the read failed.
  std::optional<ConsoleInputEvent> read_input_event() override {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!ReadConsoleInputW(keyboard_, &record, 1, &got) || got != 1) return std::nullopt;
    // Other records, such as mouse or focus ones, are taken off the queue too and returned with
    // the kind the event starts with.
    ConsoleInputEvent event;
    if (record.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
      event.kind = ConsoleInputEvent::Kind::key;
      // Releases are passed on as well as presses: composed_key needs the release of Alt. The
      // values go in by position, so their order must match ConsoleKeyEvent's.
      event.key = {k.bKeyDown != FALSE, k.wRepeatCount,      k.wVirtualKeyCode,
                   k.wVirtualScanCode,  k.uChar.UnicodeChar, k.dwControlKeyState};
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      event.kind = ConsoleInputEvent::Kind::resize;
    }
    return event;
  }

  void wait_for_input_or_wake() override {
    if (valid(keyboard_)) {
      // The keyboard handle stays signalled while records are unread, so a caller that does not
      // read them returns from the next wait at once.
      const HANDLE handles[] = {keyboard_, wake_event_};
      WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    } else {
      // Without a keyboard only wake() ends the wait.
      WaitForSingleObject(wake_event_, INFINITE);
    }
  }
  // The event resets itself when it ends a wait. A wake() before the wait is kept, and several in
  // a row count as one.
  void wake() override { SetEvent(wake_event_); }

  void set_control_handler(std::function<bool(ControlEvent)> handler) override {
    // Asked before the move below, which leaves the parameter's value unspecified.
    const bool installing = handler != nullptr;
    {
      const std::lock_guard<std::mutex> hold(handler_guard);
      control_handler = std::move(handler);
    }
    // The handler is stored before on_control is registered, so the first event finds it. On
    // removal it is cleared first, and an event in between gets FALSE.
    SetConsoleCtrlHandler(on_control, installing ? TRUE : FALSE);
  }

  void sleep_milliseconds(int milliseconds) override { Sleep(static_cast<DWORD>(milliseconds)); }

  [[noreturn]] void exit_process(std::uint32_t code) override { ExitProcess(code); }

 private:
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  HANDLE keyboard_ = INVALID_HANDLE_VALUE;
  HANDLE wake_event_;
};

}  // namespace

ConsoleApi& win32_console_api() {
  // Built on the first call, so the process has one wake event and one pair of console handles,
  // shared by all callers.
  static Win32ConsoleApi api;
  return api;
}

}  // namespace loncalc::windows
