#pragma once
// The presenter: mirrors the text page onto a terminal. It keeps a shadow of
// what the terminal shows and, on each flush, sends only what changed since
// the last one, in a single write: the pending scrolls as a scroll of the
// terminal's region, then the changed cells (with the terminal's own insert,
// delete and erase of characters where they are shorter), then the cursor.
// It never uses the terminal's alternate screen, so what it drew stays when
// the program ends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/screen.hpp"
#include "pc/view_place.hpp"

namespace loncalc::terminal {

// Where the presenter's bytes go; it calls write() at most once per flush.
class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  virtual void write(std::string_view bytes) = 0;
};

// A terminal's file descriptor. Partial writes are completed; a write that
// the system refuses loses the bytes (the screen is repainted whole after a
// stop or a resize anyway). give_way: see write_bytes.
class FdOutput : public TerminalOutput {
 public:
  explicit FdOutput(int fd, bool (*give_way)() = nullptr) : fd_(fd), give_way_(give_way) {}
  // The bytes held, then these, in one write.
  void write(std::string_view bytes) override;
  // Bytes that need no write of their own (the bells of refused keys): they
  // go out first in the next write, or at release(), so a batch of them
  // costs one write, in the order they came. A great many go out at once.
  void hold(std::string_view bytes);
  bool holding() const { return !held_.empty(); }
  void release();

 private:
  static constexpr std::size_t kMostHeld = 65536;
  int fd_;
  bool (*give_way_)();
  std::string held_;
};

// A character of plain text (pc/plain_text) as the terminal is sent it, at its
// own cursor before the terminal is taken over: UTF-8.
[[nodiscard]] std::string plain_text(char32_t character);

class Presenter {
 public:
  // The terminal has at least screen.width() columns and, when
  // terminal_rows is 0, screen.height() rows.
  Presenter(pc::Screen& screen, TerminalOutput& output, int terminal_columns,
            int terminal_rows = 0);

  // Sets the terminal's key modes for the run, blanks the terminal's rows
  // (every column, also those beyond the screen's width) and starts
  // mirroring the grid; the grid is sent in the same write.
  void take_over();
  bool taken_over() const { return taken_over_; }

  // Sends what changed since the last flush (nothing at all when nothing did).
  // A cursor that is only to be hidden waits for the next write that has
  // cells in it, unless the program is about to wait (`waiting`).
  void flush(bool waiting = false);
  bool hide_held_back() const;
  // Sends everything again: the terminal's contents are unknown (after a stop
  // and continue, or a resize). Columns beyond the screen's width are left,
  // unless the size changed since the last repaint: then the terminal is
  // cleared whole first. `first` goes out first in the same write (the
  // terminal's modes set again after a stop).
  void repaint(std::string_view first = {});
  // The terminal's size now; a size of 0 (unknown) keeps the last one. While
  // the terminal is smaller than the page, it shows the part of the page that
  // holds the cursor; the next flush or repaint shows the change. A terminal
  // that reflows its lines when its width changes (tmux does) may have moved
  // any cell anywhere, beyond the page's columns and rows too, so the next
  // repaint clears the terminal whole.
  void resize(int terminal_rows, int terminal_columns);
  // The last flush, then the terminal given back (see hand_back_sequence).
  void restore(int print_row, int print_column);
  // The bytes that give the terminal back now: the terminal's cursor at
  // column 1 of the row after the lowest row that holds anything (a line fed
  // at the bottom row when that row is below the terminal), the default
  // cursor shape, the cursor shown, the colours reset, the key modes given
  // back, and the terminal erased from that row down in its own default
  // colours.
  std::string hand_back_sequence() const;
  // The same without the cursor's move, for a terminal that the shell has
  // written to since the last repaint: its cursor is below everything then.
  static std::string hand_back_in_place();
  // Only the modes given back (the cursor's shape and visibility, the key
  // modes), for a terminal that is the shell's now: no move, no erase, no
  // colours, nothing that would change or move what the shell shows.
  static std::string hand_back_from_background();

 private:
  struct Position {
    int row;
    int column;
    friend bool operator==(const Position&, const Position&) = default;
  };
  // The terminal's cursor. On the terminal's last column after a character
  // was written there, a wrap is pending: only CR or an absolute move is
  // certain to land where meant.
  struct TerminalCursor {
    Position at;
    bool wrap_pending = false;
  };
  struct PenAndCursor {
    std::optional<std::uint8_t> pen;
    std::optional<TerminalCursor> cursor;
  };
  using Row = std::vector<pc::Cell>;  // one page row, column c at index c - 1

  // The page's part on the terminal: its top left page cell (view_) on the
  // terminal's top left cell.
  int view_rows() const;
  int view_columns() const;
  int view_bottom() const { return view_.top + view_rows() - 1; }
  int view_right() const { return view_.left + view_columns() - 1; }
  bool lower_than_page() const { return terminal_rows_ < screen_.height(); }
  // The page's last column shown is the terminal's last column, so that the
  // terminal's insert, delete and erase to the end touch only page cells.
  bool right_edge_is_terminals() const { return terminal_columns_ <= screen_.width(); }
  void follow_cursor();
  std::optional<Position> on_terminal(int page_row, int page_column) const;

  std::string flush_bytes();
  void send(std::string out, bool waiting);
  void clear_terminal(std::string& out);
  void send_scrolls(std::string& out);
  void send_cells(std::string& out);
  void send_row(std::string& out, int page_row, int first, int last);
  void paint(std::string& out, int page_row, Row& shown, int first, int last, bool known);
  int erase_run(std::string& out, int page_row, Row& shown, int column, bool known);
  void try_shifts(std::string& best, PenAndCursor& best_state, Row& best_row, int page_row,
                  const Row& shown, int first, int last);
  void try_shifts_from(std::string& best, PenAndCursor& best_state, Row& best_row, int page_row,
                       const Row& shown, int first, int last);
  void put_glyph(std::string& out, pc::Cell cell);
  void send_cursor(std::string& out);
  void move_to(std::string& out, Position target, const pc::Cell* shown);
  std::string relative_move(TerminalCursor from, Position target, const pc::Cell* shown) const;
  std::string horizontal_move(int from, int to, const pc::Cell* shown) const;
  void set_pen(std::string& out, std::uint8_t attribute);
  Row shadow_row(int page_row) const;
  void store_shadow_row(int page_row, const Row& row);
  void forget_terminal_state();
  void find_lowest_row_in_use(int from);
  void note_row_in_use(int page_row);

  pc::Screen& screen_;
  TerminalOutput& output_;
  int terminal_columns_;
  int terminal_rows_;
  pc::ViewPlace view_;
  bool taken_over_ = false;
  // The size changed since the last repaint.
  bool resized_ = false;
  // What the terminal shows of each page cell in the view; only meaningful
  // while shadow_valid_.
  std::vector<pc::Cell> shadow_;
  bool shadow_valid_ = false;
  // The terminal's current colours, cursor position, visibility and shape;
  // nullopt where unknown (then the next flush sets them explicitly).
  std::optional<std::uint8_t> pen_;
  std::optional<TerminalCursor> cursor_;
  std::optional<bool> cursor_visible_;
  std::optional<pc::CursorShape> cursor_shape_;
  // The lowest page row that holds something (0: none), kept as the rows
  // change, so that the hand-back is known at every moment at no cost.
  int lowest_in_use_ = 0;
};

}  // namespace loncalc::terminal
