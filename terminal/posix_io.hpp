#pragma once
// The POSIX calls the terminal host stands on: the console check, the
// terminal to show the screen on, byte input from a redirected standard
// input, writes that complete or are refused, the environment, the
// terminal's size.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/display.hpp"
#include "pc/host.hpp"

namespace loncalc::terminal {

// A handle is the console when it is a terminal.
bool is_console(int fd);

// The terminal the screen is shown on: standard output when it is a terminal,
// else, when standard input is a terminal (the keyboard is there, so its echo
// must show), the controlling terminal when it can be opened, else none (-1,
// the grid is then kept but never shown): a script with both handles
// redirected never touches the user's terminal. owned tells whether it was
// opened here.
struct TerminalChoice {
  int fd = -1;
  bool owned = false;
};
[[nodiscard]] TerminalChoice choose_terminal(bool stdout_is_console, bool stdin_is_console);

// One byte of fd, waiting for it: a byte, the end of the input, or a device
// failure.
[[nodiscard]] pc::InputByte read_byte(int fd);

// All of the bytes to fd, waiting while it takes no more for now. A write
// that fails (the reader gone, the disk full, the file at its size limit with
// SIGXFSZ ignored, a device failure) loses the rest of the bytes. give_way,
// when given, is asked before each write and after a signal cut into one or
// it was refused for now: true gives the write up, so that a terminal that
// does not read its output never holds an ending signal back. Calls only
// write and poll, as a signal handler may.
void write_bytes(int fd, std::string_view bytes, bool (*give_way)() = nullptr);

// The bytes to fd from a signal handler that is about to end the run: each
// stall waits at most patience_ms for the terminal to take more, then the
// rest is lost. The file's status flags are as found afterwards.
void write_bytes_or_give_up(int fd, std::string_view bytes, int patience_ms);

// The same for a terminal that another process (the shell) writes to and
// reads from now: through a file description of its own (the terminal
// opened again), so that the shared one is never non-blocking under the
// shell's reads and writes, where a refused write would lose its prompt.
// Nothing is written where the terminal cannot be opened again.
void write_bytes_beside_the_shell(int fd, std::string_view bytes, int patience_ms);

// The process's environment, "NAME=value" entries in their order.
std::vector<std::string> environment_entries();

// The terminal's size in rows and columns; 0 where it is not known.
pc::DisplaySize terminal_size(int fd);

}  // namespace loncalc::terminal
