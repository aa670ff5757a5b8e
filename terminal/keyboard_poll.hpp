#pragma once
// The BIOS keyboard buffer: a queue of PC keys, fed from the terminal's input
// through the key decoder. A key counts as waiting when it is in the queue or
// its bytes have already arrived (checked without blocking), so type-ahead and
// pastes arrive as they did on the PC.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

#include "pc/key.hpp"
#include "terminal/keyboard_decoder.hpp"

namespace loncalc::terminal {

class Keyboard {
 public:
  // input_fd: the terminal's input (-1: no keyboard at all, nothing is ever
  // typed).
  Keyboard(int input_fd, std::uint8_t erase_character);

  // wake_fd: a non-blocking descriptor that becomes readable when something
  // other than a key needs the waiting reader (-1: none); the keyboard empties
  // it. on_wake runs at every keyboard call and after every wake-up, before
  // the queue is looked at; it may push() keys.
  void set_wake(int wake_fd, std::function<void()> on_wake);

  bool key_waiting();
  // Waits for a key. Throws KeyboardGone when the queue is empty and the
  // terminal's input has ended (it hung up): no key can come any more.
  pc::Key read_key();
  void discard_keys();
  void push(pc::Key key);  // a key that comes from elsewhere (Ctrl-Break)
  // Time may have passed since the last read (the program wrote to the
  // terminal or slept): the next key_waiting() asks the terminal again.
  void forget_drained() { drained_ = false; }

  // How long a lone Esc (or the first bytes of a sequence) waits for the
  // rest of the sequence, from its arrival, whatever cuts into the wait.
  static constexpr int kEscapeWaitMilliseconds = 30;

 private:
  void woken();
  void drain_wake();
  // Reads what has arrived (waiting at most timeout_ms for it) and decodes it;
  // false when nothing came.
  bool read_arrived(int timeout_ms);
  // The same, waiting until the deadline whatever signal cuts into the wait.
  bool read_arrived_by(std::chrono::steady_clock::time_point deadline);
  // After a wait found the input ready: reads it and decodes it.
  bool read_ready(short revents);
  bool read_input();
  void take_decoded();
  void finish_partial();

  int input_fd_;
  int wake_fd_ = -1;
  std::function<void()> on_wake_;
  KeyboardDecoder decoder_;
  std::deque<pc::Key> queue_;
  bool input_gone_ = false;
  // The last read took everything the terminal held (it returned less than
  // it asked for) and nothing has happened since but decoding and editing:
  // the next key_waiting() with an empty queue answers no without asking the
  // terminal again, which saves a system call on every typed key.
  bool drained_ = false;
};

}  // namespace loncalc::terminal
