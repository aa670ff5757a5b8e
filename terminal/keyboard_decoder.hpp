#pragma once
// Terminal input bytes decoded into PC keys: the escape sequences of xterm,
// tmux, rxvt, st and the Linux console (with the xterm modifier parameter),
// the VT100 keypad's forms of keypad transmit mode, UTF-8 text mapped to code
// page 437, and the control bytes as the PC's Ctrl keys.
// Pure: no time and no input of its own. A lone Esc is told from the start of
// a sequence by the caller, who waits a little while has_partial() holds and
// then calls timeout().
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "pc/key.hpp"

namespace loncalc::terminal {

// The erase character of a terminal that has none set: DEL, which terminals
// send for Backspace.
inline constexpr std::uint8_t default_erase_character = 0x7F;

class KeyboardDecoder {
 public:
  // The terminal's erase character (VERASE) is the PC Backspace key. A value
  // that cannot be an erase key (00h, disabled; Esc; CR; a printable byte)
  // falls back to DEL (7Fh).
  explicit KeyboardDecoder(std::uint8_t erase_character = default_erase_character);

  void feed(std::string_view bytes);  // bytes as they arrive from the terminal
  std::optional<pc::Key> next();      // the next complete key, if any
  bool has_partial() const;           // bytes held that may start a longer sequence
  void timeout();                     // the short Esc wait ran out: take the held bytes as keys

 private:
  void decode(bool input_ended);

  std::uint8_t erase_;
  std::string held_;       // bytes of a sequence not yet complete
  bool skipping_ = false;  // inside an overlong sequence: dropped up to its final byte
  std::deque<pc::Key> keys_;
};

}  // namespace loncalc::terminal
