/*
 * Parses terminal output with libvterm and checks the emulated screen against a pc::Screen. Bytes
 * come in through write(), which also records them, or through feed(), which does not; while
 * libvterm parses them it calls back with cursor properties and bells, which are kept in public
 * fields. shows_grid() and shows_cursor() then read both sides and return a result that describes
 * the differences. The grid counts rows and columns from 1 and libvterm from 0, so positions are
 * converted wherever the two meet.
 */
#pragma once
// An in-process terminal emulator (libvterm) that the presenter writes into,
// and the comparison of what it shows with the grid, cell by cell.
#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pc/cp437.hpp"
#include "pc/screen.hpp"
#include "pc/terminal.hpp"

namespace loncalc::testing {

// The terminal's colour index of a PC colour number 0-15.
inline int terminal_colour_index(int pc_colour) {
  // PC colours have blue in bit 0 and red in bit 2, terminal colours the reverse, so the table
  // swaps these two bits: 1 becomes 4, and 6 becomes 3. The bright half keeps the order and adds
  // 8: 14 becomes 3 + 8 = 11.
  static constexpr std::array<int, 8> kIndex = {0, 4, 2, 6, 1, 5, 3, 7};
  return kIndex[pc_colour & 7] + (pc_colour >= 8 ? 8 : 0);
}

// Owns the VTerm, and the screen obtained from it is freed with it. Copying is ruled out because
// libvterm holds pointers to this object and to its callbacks_ member.
class VirtualTerminal : public pc::TerminalOutput {
 public:
  VirtualTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    // The output is decoded as UTF-8; otherwise the bytes of one multi-byte glyph would be taken
    // as separate characters.
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VirtualTerminal::on_termprop;
    callbacks_.bell = &VirtualTerminal::on_bell;
    // libvterm keeps the address of callbacks_, not a copy, so the table has to be a member.
    // Registering before the reset lets the cursor properties that the reset announces reach the
    // fields.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~VirtualTerminal() override { vterm_free(vt_); }
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void write(std::string_view bytes) override {
    // Copied before parsing, one entry per call, so a test can look at the exact bytes and at how
    // they were grouped.
    writes.emplace_back(bytes);
    feed(bytes);
  }
  // The window made smaller or larger, as a terminal emulator does it.
  void resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
  }
  // Bytes that reach the terminal from elsewhere (the shell, the user's text).
  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  std::vector<std::string> writes;
  int bells = 0;
  bool cursor_visible = true;
  int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool cursor_blink = true;

  VTermScreenCell cell(int row, int column) const {  // 1-based
    // Zeroed because libvterm leaves it untouched for a position outside the terminal. Such a cell
    // has width 0, which shows_grid() counts as a difference.
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return c;
  }
  // libvterm gives an erased or unwritten cell no character at all; on the screen it looks like a
  // space, so it is compared as one.
  static char32_t glyph(const VTermScreenCell& c) { return c.chars[0] == 0 ? U' ' : c.chars[0]; }
  VTermPos cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;  // 0-based
  }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  static int on_termprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VirtualTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = value->number;
    if (prop == VTERM_PROP_CURSORBLINK) self->cursor_blink = value->boolean;
    // Returned for the properties not recorded here too: 0 would tell libvterm that the change was
    // refused.
    return 1;
  }
  static int on_bell(void* user) {
    ++static_cast<VirtualTerminal*>(user)->bells;
    return 1;
  }

  int rows_;
  int columns_;
  VTerm* vt_;
  VTermScreen* screen_;
  // Zeroed, so the callbacks that are not set stay null and libvterm skips them.
  VTermScreenCallbacks callbacks_{};
};

// Every cell of the grid as the terminal shows it: glyph, width, colours and
// blink. Reports the first few differences.
inline ::testing::AssertionResult shows_grid(const VirtualTerminal& terminal,
                                             const pc::Screen& screen) {
  int differences = 0;
  std::string report;
  for (int row = 1; row <= screen.height(); ++row)
    for (int column = 1; column <= screen.width(); ++column) {
      const pc::Cell want = screen.cell(row, column);
      const VTermScreenCell got = terminal.cell(row, column);
      // A second code point would be a combining mark on top of the right glyph, and a width other
      // than 1 would shift the rest of the row, so both count as a wrong glyph.
      const bool glyph_ok = VirtualTerminal::glyph(got) == pc::cp437_to_unicode(want.code) &&
                            got.chars[1] == 0 && got.width == 1;
      // A colour sent as RGB fails even if it looks the same; it has to be a palette index.
      const bool fg_ok = VTERM_COLOR_IS_INDEXED(&got.fg) &&
                         got.fg.indexed.idx == terminal_colour_index(want.attribute & 0x0F);
      // Bit 7 of the attribute is blink, not a bright background, so three bits remain. Attribute
      // 0x9E wants foreground 14 (index 11), background 1 (index 4) and blink.
      const bool bg_ok = VTERM_COLOR_IS_INDEXED(&got.bg) &&
                         got.bg.indexed.idx == terminal_colour_index((want.attribute >> 4) & 7);
      const bool blink_ok = got.attrs.blink == ((want.attribute & 0x80) != 0);
      if (glyph_ok && fg_ok && bg_ok && blink_ok) continue;
      // Differences beyond the fifth are counted but not described, which keeps the message
      // readable when a whole page is off.
      if (++differences <= 5)
        report += "\n  (" + std::to_string(row) + "," + std::to_string(column) + ") code " +
                  std::to_string(want.code) + " attribute " + std::to_string(want.attribute) +
                  ": shows U+" + std::to_string(static_cast<unsigned>(got.chars[0])) +
                  (glyph_ok ? "" : " [glyph]") + (fg_ok ? "" : " [foreground]") +
                  (bg_ok ? "" : " [background]") + (blink_ok ? "" : " [blink]");
    }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " cells differ:" << report;
}

// The cursor as the grid has it: hidden, or shown blinking in its shape at its
// place.
inline ::testing::AssertionResult shows_cursor(const VirtualTerminal& terminal,
                                               const pc::Screen& screen) {
  const pc::CursorShape shape = screen.cursor_shape();
  // For a hidden cursor neither shape nor position is compared.
  if (shape == pc::CursorShape::hidden) {
    if (!terminal.cursor_visible) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the cursor is shown but should be hidden";
  }
  const int want_shape = shape == pc::CursorShape::underline ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                                             : VTERM_PROP_CURSORSHAPE_BLOCK;
  const VTermPos pos = terminal.cursor();
  if (terminal.cursor_visible && terminal.cursor_shape == want_shape && terminal.cursor_blink &&
      pos.row == screen.cursor_row() - 1 && pos.col == screen.cursor_column() - 1)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "cursor shown " << terminal.cursor_visible << " shape " << terminal.cursor_shape
         << " blinking " << terminal.cursor_blink << " at (" << pos.row + 1 << "," << pos.col + 1
         << "); want shape " << want_shape << " at (" << screen.cursor_row() << ","
         << screen.cursor_column() << ")";
}

}  // namespace loncalc::testing
