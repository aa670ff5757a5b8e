// The presenter's cells: each changed row is sent the shortest way found
// among writing the changed cells, the terminal's insert or delete of
// characters followed by the cells still different, and erasing runs of
// blanks; the cursor goes from cell to cell by the shortest move.
#include <algorithm>

#include "pc/cp437.hpp"
#include "terminal/presenter.hpp"
#include "terminal/presenter_sequences.hpp"

namespace loncalc::terminal {
using pc::blank;
using pc::Cell;
using pc::cp437_to_unicode;
using pc::RowChange;

namespace {

using sequence::with_count;

// An insert or delete moves the rest of the row by at most this many cells
// (a paste places up to 16 characters at a time).
constexpr int kLongestShift = 32;

bool erasable(Cell cell) {
  return cp437_to_unicode(cell.code) == U' ' && (cell.attribute & 0x80) == 0;
}

std::string repeated(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

void keep_shorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

Presenter::Row Presenter::shadow_row(int page_row) const {
  const auto first = shadow_.begin() + (page_row - 1) * screen_.width();
  return Row(first, first + screen_.width());
}

void Presenter::store_shadow_row(int page_row, const Row& row) {
  std::copy(row.begin(), row.end(), shadow_.begin() + (page_row - 1) * screen_.width());
}

// Only the rows that changed are looked at; after a repaint or a move of the
// part shown, every row of it is sent.
void Presenter::send_cells(std::string& out) {
  const std::vector<RowChange> changes = screen_.take_changes();
  if (!shadow_valid_) {
    find_lowest_row_in_use(screen_.height());
    for (int row = view_top_; row <= view_bottom(); ++row) {
      Row shown(static_cast<std::size_t>(screen_.width()));
      paint(out, row, shown, view_left_, view_right(), false);
      store_shadow_row(row, shown);
    }
    shadow_valid_ = true;
    return;
  }
  for (const RowChange& change : changes) {
    note_row_in_use(change.row);
    if (change.row >= view_top_ && change.row <= view_bottom())
      send_row(out, change.row, change.first, change.last);
  }
}

void Presenter::send_row(std::string& out, int page_row, int first, int last) {
  first = std::max(first, view_left_);
  last = std::min(last, view_right());
  const Row shown = shadow_row(page_row);
  const auto differs = [&](int column) {
    return shown[static_cast<std::size_t>(column - 1)] != screen_.cell(page_row, column);
  };
  while (first <= last && !differs(first)) ++first;
  while (last >= first && !differs(last)) --last;
  if (first > last) return;

  const PenAndCursor start{pen_, cursor_};
  std::string best;
  Row best_row = shown;
  paint(best, page_row, best_row, first, last, true);
  PenAndCursor best_state{pen_, cursor_};
  pen_ = start.pen;
  cursor_ = start.cursor;
  try_shifts(best, best_state, best_row, page_row, shown, first, last);
  out += best;
  pen_ = best_state.pen;
  cursor_ = best_state.cursor;
  store_shadow_row(page_row, best_row);
}

// The row's content from a column on moved right (an insert) or left (a
// delete) by n cells, as the line editor's insert, delete and paste leave
// it; the terminal moves the cells up to its last column, which is the
// page's. The shift starts at the first changed cell, or where the cursor
// stands or goes (a row of equal characters changes only at its end).
void Presenter::try_shifts(std::string& best, PenAndCursor& best_state, Row& best_row, int page_row,
                           const Row& shown, int first, int last) {
  std::vector<int> starts{first};
  if (cursor_ && !cursor_->wrap_pending && cursor_->at.row == page_row - view_top_ + 1)
    starts.push_back(cursor_->at.column + view_left_ - 1);
  if (screen_.cursor_row() == page_row) starts.push_back(screen_.cursor_column());
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  for (const int start : starts)
    if (start >= view_left_ && start <= first)
      try_shifts_from(best, best_state, best_row, page_row, shown, start, last);
}

namespace {

// One insert ('@') or delete ('P') of n characters at a column.
struct Shift {
  int column;
  int count;
  char kind;
};

// The row as the terminal shows it after the shift: the cells from the
// column to the row's last one move, the freed cells are blank in `freed`.
void apply(std::vector<Cell>& row, int right, const Shift& shift, Cell freed) {
  const auto begin = row.begin() + (shift.column - 1);
  const auto end = row.begin() + right;
  if (shift.kind == '@') {
    std::move_backward(begin, end - shift.count, end);
    std::fill(begin, begin + shift.count, freed);
  } else {
    std::move(begin + shift.count, end, begin);
    std::fill(end - shift.count, end, freed);
  }
}

}  // namespace

// For a shift by n from `first`: the shift alone, or paired with the
// opposite shift at the last changed cell, which puts back the cells beyond
// it (the blanks after a line, in whatever colours they have); a delete also
// with the colours of the row's end cell, which it frees.
void Presenter::try_shifts_from(std::string& best, PenAndCursor& best_state, Row& best_row,
                                int page_row, const Row& shown, int first, int last) {
  // The freed cells take the terminal's current colours, which must be known.
  if (!pen_) return;
  const PenAndCursor start{pen_, cursor_};
  const int right = view_right();
  const auto old_cell = [&](int column) { return shown[static_cast<std::size_t>(column - 1)]; };
  const Cell end_cell = screen_.cell(page_row, right);
  const auto try_plan = [&](std::initializer_list<Shift> shifts, bool end_pen) {
    for (const Shift& shift : shifts)
      if (shift.column < first || shift.column + shift.count - 1 > right) return;
    pen_ = start.pen;
    cursor_ = start.cursor;
    std::string bytes;
    Row row = shown;
    for (const Shift& shift : shifts) {
      move_to(bytes, *on_terminal(page_row, shift.column), row.data());
      if (end_pen) set_pen(bytes, end_cell.attribute);
      bytes += with_count(shift.count, shift.kind);
      apply(row, right, shift, Cell{blank, static_cast<std::uint8_t>(*pen_ & 0x7F)});
      if (bytes.size() >= best.size()) return;
    }
    paint(bytes, page_row, row, first, right, true);
    if (bytes.size() < best.size()) {
      best = std::move(bytes);
      best_state = PenAndCursor{pen_, cursor_};
      best_row = std::move(row);
    }
  };
  // A shift alone moves cells up to the terminal's last column, so it is
  // used only where that is the page's; a delete followed by an insert puts
  // back every cell after the last changed one, beyond the page's width too.
  const bool alone = right_edge_is_terminals();
  for (int n = 1; n <= std::min(last - first, kLongestShift) && first + n <= right; ++n) {
    if (screen_.cell(page_row, first + n) == old_cell(first)) {
      if (alone) try_plan({Shift{first, n, '@'}}, false);
      try_plan({Shift{last - n + 1, n, 'P'}, Shift{first, n, '@'}}, false);
    }
    if (screen_.cell(page_row, first) == old_cell(first + n)) {
      if (alone) try_plan({Shift{first, n, 'P'}}, false);
      if (alone && cp437_to_unicode(end_cell.code) == U' ') try_plan({Shift{first, n, 'P'}}, true);
      if (last - n + 1 > first)
        try_plan({Shift{first, n, 'P'}, Shift{last - n + 1, n, '@'}}, false);
    }
  }
  pen_ = start.pen;
  cursor_ = start.cursor;
}

// Writes the cells of page columns first..last that differ from `shown`
// (every one of them when the terminal's cells are not `known`), and makes
// `shown` what the terminal then shows.
void Presenter::paint(std::string& out, int page_row, Row& shown, int first, int last, bool known) {
  for (int column = first; column <= last; ++column) {
    const Cell want = screen_.cell(page_row, column);
    Cell& cell = shown[static_cast<std::size_t>(column - 1)];
    if (known && cell == want) continue;
    const int erased = erase_run(out, page_row, shown, column, known);
    if (erased > 0) {
      column = erased;
      continue;
    }
    move_to(out, *on_terminal(page_row, column), known ? shown.data() : nullptr);
    put_glyph(out, want);
    cell = want;
  }
}

// A run of equal blanks from `column` erased by the terminal (to the end of
// the row, or n cells) when that is shorter than writing them. Returns the
// last column the run covered, 0 when it was not erased.
int Presenter::erase_run(std::string& out, int page_row, Row& shown, int column, bool known) {
  const Cell run = screen_.cell(page_row, column);
  if (!erasable(run)) return 0;
  int end = column;
  while (end < view_right() && screen_.cell(page_row, end + 1) == run) ++end;
  const bool to_edge = end == view_right() && right_edge_is_terminals();
  int needed = end;
  while (known && needed > column && shown[static_cast<std::size_t>(needed - 1)] == run) --needed;
  const int count = needed - column + 1;
  const std::string erase = to_edge ? std::string("\x1b[K") : with_count(count, 'X');
  if (static_cast<int>(erase.size()) > count) return 0;  // on a tie: the cursor stays
  const int covered = to_edge ? end : needed;
  set_pen(out, run.attribute);
  move_to(out, *on_terminal(page_row, column), known ? shown.data() : nullptr);
  out += erase;
  std::fill(shown.begin() + (column - 1), shown.begin() + covered, run);
  return covered;
}

void Presenter::put_glyph(std::string& out, Cell cell) {
  set_pen(out, cell.attribute);
  sequence::append_utf8(out, cp437_to_unicode(cell.code));
  if (cursor_->at.column < terminal_columns_)
    ++cursor_->at.column;
  else
    cursor_->wrap_pending = true;
}

void Presenter::move_to(std::string& out, Position target, const Cell* shown) {
  if (cursor_ && !cursor_->wrap_pending && cursor_->at == target) return;
  std::string move = sequence::cursor_position(target.row, target.column);
  if (cursor_) keep_shorter(move, relative_move(*cursor_, target, shown));
  out += move;
  cursor_ = TerminalCursor{target};
}

// With a wrap pending only CR and absolute moves are sure; otherwise also the
// moves by a count, BS, LF and reverse index (never at the terminal's bottom
// or top, where they would scroll). LF is used only from column 1, where it
// lands on column 1 also when the terminal turns it into CR LF.
std::string Presenter::relative_move(TerminalCursor from, Position target,
                                     const Cell* shown) const {
  const int rows = target.row - from.at.row;
  const auto vertical = [rows](bool at_column_1) {
    std::string move;
    if (rows > 0) {
      move = with_count(rows, 'B');
      if (at_column_1) keep_shorter(move, repeated("\n", rows));
    } else if (rows < 0) {
      move = with_count(-rows, 'A');
      keep_shorter(move, repeated("\x1bM", -rows));
    }
    return move;
  };
  // On a tie the first of these is taken: the plainest.
  std::string best = rows == 0 ? with_count(target.column, 'G')
                               : sequence::cursor_position(target.row, target.column);
  if (!from.wrap_pending)
    keep_shorter(best, vertical(from.at.column == 1) +
                           horizontal_move(from.at.column, target.column, shown));
  keep_shorter(best, "\r" + vertical(true) + horizontal_move(1, target.column, shown));
  return best;
}

// Along a row: back by BS or a count, on by a count or by writing again the
// cells in between when they are in the current colours.
std::string Presenter::horizontal_move(int from, int to, const Cell* shown) const {
  if (from == to) return {};
  std::string best = with_count(to, 'G');
  if (to < from) {
    keep_shorter(best, with_count(from - to, 'D'));
    keep_shorter(best, repeated("\b", from - to));
    return best;
  }
  keep_shorter(best, with_count(to - from, 'C'));
  if (shown && pen_) {
    std::string gap;
    for (int column = from; column < to && gap.size() < best.size(); ++column) {
      const Cell cell = shown[column + view_left_ - 2];
      if (cell.attribute != *pen_) return best;
      sequence::append_utf8(gap, cp437_to_unicode(cell.code));
    }
    keep_shorter(best, gap);
  }
  return best;
}

}  // namespace loncalc::terminal
