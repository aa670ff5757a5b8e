#pragma once
// The one interface through which the rest of the program reaches the PC
// platform: the text page, the keyboard and the operating system. The real
// implementations drive a Unix terminal (terminal/host) or a browser's
// page (browser/host, in the WebAssembly build); tests put a test
// double in its place.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/key.hpp"
#include "pc/screen.hpp"

namespace loncalc::pc {

struct DosVersion {
  int major = 5;
  int minor = 0;
};

// The display found at start-up; display_at_start() throws for a display
// set-up failure (a terminal too small).
struct DisplayState {
  int width = default_width;  // or narrow_width on a narrower terminal
  int height = default_height;
  int cursor_row = 1;  // where the terminal's cursor stood, 1-based
  int cursor_column = 1;
};

// One byte read from standard input: a byte, the end of the input, or a
// device failure (an input/output error).
struct InputByte {
  enum class Kind : std::uint8_t { byte, end, failure } kind = Kind::end;
  std::uint8_t value = 0;
};

// Thrown by read_key() when the keyboard can never deliver a key again: its
// terminal hung up (the reads give end of file or an input/output error).
struct KeyboardGone : std::runtime_error {
  KeyboardGone() : std::runtime_error("the keyboard's terminal is gone") {}
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- the display ---------------------------------------------------------
  virtual DisplayState display_at_start() = 0;
  virtual Screen& screen() = 0;
  // The first screen statement takes the terminal over (until then it is left
  // as the user had it).
  virtual void take_over_display() = 0;
  // Mirrors the grid onto the terminal now: when a console operation returns,
  // the terminal shows the grid.
  virtual void present() = 0;

  // --- the keyboard --------------------------------------------------------
  virtual bool key_waiting() = 0;   // never blocks
  virtual Key read_key() = 0;       // waits for a key; throws KeyboardGone
  virtual void discard_keys() = 0;  // the keyboard flush
  virtual void pause() = 0;         // the short idle pause of the key wait

  // --- the operating system --------------------------------------------------
  virtual DosVersion dos_version() = 0;
  virtual bool memory_fits() = 0;                      // the data area above the stack
  virtual bool stack_fits() = 0;                       // room for the dialogue's frame
  virtual bool stdout_is_console() = 0;                // isatty(1)
  virtual bool stdin_is_console() = 0;                 // isatty(0)
  virtual std::vector<std::string> environment() = 0;  // "NAME=value" entries
  virtual InputByte read_stdin_byte() = 0;
  // Bytes to handle 1. A write the operating system refuses loses the bytes.
  // Returns false on a device failure other than a refused write.
  virtual bool write_stdout(std::string_view bytes) = 0;
  // The operating system's direct console output of one character: onto the
  // grid at the screen cursor (keeping each cell's attribute) when standard
  // output is the console and the display is in use, else to standard output
  // (as plain text on a console that has not been taken over).
  virtual void direct_console_output(std::uint8_t c) = 0;

  // The operating system's break checking switched off: the terminal's raw
  // mode, and the signal handlers (SIGINT as the Ctrl-Break key, SIGTERM,
  // SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE).
  virtual void switch_break_checking_off() = 0;
  // The display given back: the grid presented, the cursor at the given print
  // position, the terminal's default cursor shape, shown, and the terminal's
  // colours reset; the screen's contents stay. Only when it was taken over.
  virtual void restore_display(int print_row, int print_column) = 0;
  // Puts back exactly what switch_break_checking_off() changed (terminal
  // modes, signal dispositions). Does nothing when it did not run; safe to
  // call more than once.
  virtual void restore_break_checking() = 0;
  [[noreturn]] virtual void exit(int code) = 0;
};

}  // namespace loncalc::pc
