#pragma once
// The terminal emulator as the output that the presenter writes into
// in-process, and the comparison of what it shows with the grid, cell by
// cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "harness/emulator.hpp"
#include "harness/pc_colours.hpp"
#include "pc/screen.hpp"
#include "support/cp437_reference.hpp"
#include "terminal/presenter.hpp"

namespace loncalc::test {

class VirtualTerminal : public terminal::TerminalOutput, public TerminalEmulator {
 public:
  VirtualTerminal(int rows, int columns) : TerminalEmulator(rows, columns) {}

  void write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    feed(bytes);
  }

  // Every write the presenter made, in order.
  std::vector<std::string> writes;

  static char32_t glyph(const TerminalCell& c) { return c.glyph == 0 ? U' ' : c.glyph; }
};

// The glyph a PC screen shows for a code, from the checked reference;
// U+FFFD, which no code shows, where there is no reference.
inline char32_t pc_glyph(std::uint8_t code) {
  const auto& glyphs = cp437_reference();
  return glyphs ? (*glyphs)[code] : U'\uFFFD';
}

// Every cell of the grid as the terminal shows it: glyph (as the checked
// reference of code page 437 has it, not the program's own table), width,
// colours and blink; down to last_row when it is given. Reports the first few
// differences.
inline ::testing::AssertionResult shows_grid(const VirtualTerminal& terminal,
                                             const pc::Screen& screen, int last_row = 0) {
  const auto& glyphs = cp437_reference();
  if (!glyphs)
    return ::testing::AssertionFailure()
           << "no code page 437 reference: " << cp437_from_converter().failure;
  int differences = 0;
  std::string report;
  const int rows = last_row > 0 ? std::min(last_row, screen.height()) : screen.height();
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= screen.width(); ++column) {
      const pc::Cell want = screen.cell(row, column);
      const TerminalCell got = terminal.cell(row, column);
      const bool glyph_ok =
          VirtualTerminal::glyph(got) == (*glyphs)[want.code] && !got.combined && got.width == 1;
      const bool fg_ok = got.foreground == terminal_colour_of(want.attribute & 0x0F);
      const bool bg_ok = got.background == terminal_colour_of((want.attribute >> 4) & 7);
      const bool blink_ok = got.blink == ((want.attribute & 0x80) != 0);
      if (glyph_ok && fg_ok && bg_ok && blink_ok) continue;
      if (++differences <= 5)
        report += "\n  (" + std::to_string(row) + "," + std::to_string(column) + ") code " +
                  std::to_string(want.code) + " attribute " + std::to_string(want.attribute) +
                  ": shows U+" + std::to_string(static_cast<unsigned>(got.glyph)) +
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
  const CursorState shown = terminal.cursor();
  if (shape == pc::CursorShape::hidden) {
    if (!shown.visible) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the cursor is shown but should be hidden";
  }
  const int want_shape = shape == pc::CursorShape::underline ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                                             : VTERM_PROP_CURSORSHAPE_BLOCK;
  if (shown.visible && shown.shape == want_shape && shown.blink &&
      shown.row == screen.cursor_row() && shown.column == screen.cursor_column())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "cursor shown " << shown.visible << " shape " << shown.shape << " blinking "
         << shown.blink << " at (" << shown.row << "," << shown.column << "); want shape "
         << want_shape << " at (" << screen.cursor_row() << "," << screen.cursor_column() << ")";
}

}  // namespace loncalc::test
