#pragma once
// The terminal's modes for the run: raw input (no echo, no line editing, no
// signal keys, no flow control, no input translation) in place of the
// operating system's break checking, and the modes found put back exactly.
#include <termios.h>

#include <cstdint>
#include <string_view>

namespace loncalc::terminal {

// The terminal's key modes for the run, sent with the first screen: the
// keypad in transmit mode (application cursor keys and keypad, as curses'
// keypad() sends them), so that the keypad's keys arrive in forms of their
// own; and Alt sent as an Esc prefix (xterm's metaSendsEscape), so that no
// Alt form arrives as a character with its eighth bit set. The Esc prefix
// mode is saved first (xterm's save of a private mode), because users set
// it in their own resources too.
inline constexpr std::string_view key_modes_for_the_run = "\x1b[?1036s\x1b[?1036h\x1b[?1h\x1b=";
// Sent again after a stop from outside, which gave nothing back: the modes
// on, with the saved Esc prefix mode left alone.
inline constexpr std::string_view key_modes_again = "\x1b[?1036h\x1b[?1h\x1b=";
// Given back at every way out: the keypad out of transmit mode (curses'
// rmkx), the Esc prefix mode as saved.
inline constexpr std::string_view key_modes_given_back = "\x1b[?1l\x1b>\x1b[?1036r";

// The raw form of a terminal's modes; the rest of them stays as found.
termios raw_modes(const termios& found);

// The terminal's erase character, DEL when it has none.
std::uint8_t erase_character(const termios& modes);

// The run has the terminal on fd to itself: its process group is the
// terminal's foreground, or the terminal is not its controlling terminal (no
// job control: nobody else takes it). Safe in a signal handler.
bool in_foreground(int fd);

// The modes set, only while the run is in the terminal's foreground: a
// program in the background must leave them to the shell, and a change from
// there would stop it (SIGTTOU, held for the call, so that it never does).
// when: TCSADRAIN (what was written goes out in the old modes first) or
// TCSANOW (no wait for a terminal that does not read its output). Safe in a
// signal handler. Nothing is done in the background, and a refusal is left
// as it is: a run that goes on in modes not its own is stopped by its first
// read from the background (SIGTTIN) and given its modes again when
// continued; a terminal that refuses them has hung up, and the reads end.
void set_modes_in_foreground(int fd, const termios& modes, int when = TCSADRAIN);

// A run started in the background waits, stopped, until it is brought to the
// foreground, as careful terminal programs do (the shell shows it as stopped
// for terminal output); the dispositions are still the defaults, so a
// signal that ends it meanwhile ends it at once. Does not wait where no stop
// can come (the stop is ignored or held). False, at once, where the run can
// never be in the foreground: its process group is orphaned (no shell is
// left to bring it there, and the system discards its stop). Safe in a
// signal handler.
[[nodiscard]] bool wait_for_foreground(int fd);

// The end of a run that can never have its terminal: a one-line message on
// standard error and exit status 1, with the terminal as it is. Safe in a
// signal handler.
[[noreturn]] void end_without_the_terminal();

class TerminalModes {
 public:
  // Reads the modes of the terminal on fd; valid() is false when fd is not a
  // terminal.
  explicit TerminalModes(int fd);

  bool valid() const { return valid_; }
  int fd() const { return fd_; }
  const termios& found() const { return found_; }
  const termios& raw() const { return raw_; }

  // Each only in the foreground (see set_modes_in_foreground); nothing for
  // what is not a terminal.
  void set_raw() const;
  // The modes found, byte for byte. Output already written is sent first;
  // typed input is kept.
  void restore() const;

 private:
  int fd_;
  bool valid_ = false;
  termios found_{};
  termios raw_{};
};

}  // namespace loncalc::terminal
