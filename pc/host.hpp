#pragma once
// What a host gives the PC: the primitives of one kind of machine (a Unix
// terminal, a browser's page, the Windows console, a test double). Everything
// the PC and DOS decide on top of them (where a console character goes, the
// bell, the teletype, DOS's version) is written once, in pc/platform; a host
// only reads, writes and shows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/display.hpp"
#include "pc/key.hpp"
#include "pc/screen.hpp"

namespace loncalc::pc {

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

class Host {
 public:
  virtual ~Host() = default;

  // --- the display -----------------------------------------------------------
  // The display's geometry; nullopt for a display set-up failure (a terminal
  // too small). Asked at start-up.
  virtual std::optional<DisplayState> display() = 0;
  // The page this host shows, handed over once before anything is shown.
  virtual void attach(Screen& page) = 0;
  // The first screen statement takes the display over; until then it is left
  // as the user had it.
  virtual void take_over_display() = 0;
  // Shows the page as it stands now.
  virtual void present() = 0;
  // A character at the console's own cursor before the display is taken over
  // (CR and LF as line ends, the bell as the bell, any other code as its
  // glyph).
  virtual void write_plain(std::uint8_t code) = 0;
  virtual void bell() = 0;  // on a display that was taken over

  // --- the keyboard ----------------------------------------------------------
  virtual bool key_waiting() = 0;   // never blocks
  virtual Key read_key() = 0;       // waits for a key; throws KeyboardGone
  virtual void discard_keys() = 0;  // the keyboard flush
  virtual void pause() = 0;         // the short idle pause of the key wait
  // The line editor is about to wait for a key: its line (code page 437) and
  // the cursor's index in it, for a host whose reader of the screen reviews
  // the line being edited (the page's text box). Others have no use for it.
  virtual void show_entry(std::string_view /*line*/, std::size_t /*cursor*/) {}

  // --- the standard handles and the environment --------------------------------
  virtual bool stdout_is_console() = 0;
  virtual bool stdin_is_console() = 0;
  virtual InputByte read_stdin_byte() = 0;
  // Bytes to a standard output that is not the console. A write that the
  // operating system refuses loses the bytes; false on any other failure.
  virtual bool write_stdout(std::string_view bytes) = 0;
  virtual std::vector<std::string> environment() = 0;  // "NAME=value" entries

  // --- breaks, hang-ups and the end --------------------------------------------
  // The operating system's break checking switched off: keys arrive as keys,
  // a break from outside as the Ctrl-Break key, the host's ending signals
  // handled.
  virtual void switch_break_checking_off() = 0;
  // The display given back: the page shown, the cursor at the print position,
  // the default cursor shape, shown, the colours reset; the contents stay.
  // Called only when the display was taken over.
  virtual void restore_display(int print_row, int print_column) = 0;
  // Puts back what switch_break_checking_off() changed; does nothing when it
  // did not run; safe to call more than once.
  virtual void restore_break_checking() = 0;
  [[noreturn]] virtual void exit(int code) = 0;
};

}  // namespace loncalc::pc
