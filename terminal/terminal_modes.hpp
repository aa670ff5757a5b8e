#pragma once
// The terminal's modes for the run: raw input (no echo, no line editing, no
// signal keys, no flow control, no input translation) in place of the
// operating system's break checking, and the modes found put back exactly.
#include <termios.h>

#include <cstdint>

namespace loncalc::pc {

// The raw form of a terminal's modes; the rest of them stays as found.
termios raw_modes(const termios& found);

// The terminal's erase character, DEL when it has none.
std::uint8_t erase_character(const termios& modes);

class TerminalModes {
 public:
  // Reads the modes of the terminal on fd; valid() is false when fd is not a
  // terminal.
  explicit TerminalModes(int fd);

  bool valid() const { return valid_; }
  int fd() const { return fd_; }
  const termios& found() const { return found_; }
  const termios& raw() const { return raw_; }

  bool set_raw() const;
  // The modes found, byte for byte. Output already written is sent first;
  // typed input is kept.
  bool restore() const;

 private:
  int fd_;
  bool valid_ = false;
  termios found_{};
  termios raw_{};
};

}  // namespace loncalc::pc
