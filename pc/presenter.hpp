#pragma once
// The presenter: mirrors the text page onto a terminal. It keeps a shadow of
// what the terminal shows and, on each flush, sends only what changed since
// the last one, in a single write: the pending scrolls as a scroll of the
// terminal's region, then the changed cells, then the cursor. It never uses
// the terminal's alternate screen, so what it drew stays when the program ends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/screen.hpp"

namespace loncalc::pc {

// Where the presenter's bytes go; it calls write() at most once per flush.
class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  virtual void write(std::string_view bytes) = 0;
};

// A terminal's file descriptor. Partial writes are completed; a write that
// the system refuses loses the bytes (the screen is repainted whole after a
// stop or a resize anyway).
class FdOutput : public TerminalOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;

 private:
  int fd_;
};

// The UTF-8 form of a character code's glyph: no code ever reaches the
// terminal as a control character.
std::string glyph_utf8(std::uint8_t code);

// A character written to the terminal as plain text at its own cursor, before
// the terminal is taken over: CR and LF as line ends, BEL as the bell, every
// other code as its glyph.
std::string plain_text(std::uint8_t code);

// The bytes that give the terminal back to the user with the cursor at
// (row, column): the terminal's default cursor shape, the cursor shown, the
// terminal's colours reset. The cells on the screen keep their colours.
std::string give_back_sequence(int row, int column);

class Presenter {
 public:
  // The terminal has at least screen.width() columns and screen.height() rows.
  Presenter(Screen& screen, TerminalOutput& output, int terminal_columns);

  // Blanks the terminal's rows (every column, also those beyond the screen's
  // width) and starts mirroring the grid; the grid is sent in the same write.
  void take_over();
  bool taken_over() const { return taken_over_; }

  // Sends what changed since the last flush (nothing at all when nothing did).
  void flush();
  // Sends everything again: the terminal's contents are unknown (after a stop
  // and continue, or a resize). Columns beyond the screen's width are left.
  void repaint();
  // The last flush, then the terminal given back with the cursor at the print
  // position (a print column of W + 1 stands on column W).
  void restore(int print_row, int print_column);

 private:
  struct Position {
    int row;
    int column;
    friend bool operator==(const Position&, const Position&) = default;
  };

  void send_scrolls(std::string& out);
  void send_cells(std::string& out);
  void send_cursor(std::string& out);
  void send_cell(std::string& out, int row, int column, Cell cell);
  void move_to(std::string& out, Position target);
  void set_pen(std::string& out, std::uint8_t attribute);
  Cell& shadow(int row, int column);
  void forget_terminal_state();

  Screen& screen_;
  TerminalOutput& output_;
  int terminal_columns_;
  bool taken_over_ = false;
  // What the terminal shows; only meaningful while shadow_valid_.
  std::vector<Cell> shadow_;
  bool shadow_valid_ = false;
  // The terminal's current colours, cursor position, visibility and shape;
  // nullopt where unknown (then the next flush sets them explicitly).
  std::optional<std::uint8_t> pen_;
  std::optional<Position> cursor_;
  std::optional<bool> cursor_visible_;
  std::optional<CursorShape> cursor_shape_;
};

}  // namespace loncalc::pc
