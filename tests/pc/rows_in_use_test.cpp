/*
 * Checks which cells, and from them which rows, count as showing something. A cell counts by its
 * glyph or by its background colour; foreground and blink alone do not make a blank visible. The
 * row tests put single cells on an otherwise empty page and look for the lowest row in use, with 0
 * meaning none.
 */
#include "pc/rows_in_use.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace loncalc::pc {
namespace {

TEST(RowsInUse, WhichCellsShowSomething) {
  const struct {
    const char* name;
    Cell cell;
    bool in_use;
  } cases[] = {
      {"a blank in the normal colours", {0x20, 0x07}, false},
      {"a letter", {'A', 0x07}, true},
      {"a letter in black on black still counts", {'A', 0x00}, true},
      {"a blank on a blue background", {0x20, 0x10}, true},
      {"a blank on a grey background", {0x20, 0x70}, true},
      {"a blank in a bright foreground", {0x20, 0x0F}, false},
      {"a blinking blank on black", {0x20, 0x87}, false},
      {"the blink bit alone", {0x20, 0x80}, false},
      {"code 00h shows as a blank", {0x00, 0x07}, false},
      {"code FFh shows as a blank", {0xFF, 0x07}, false},
      {"the smiling face of code 01h", {0x01, 0x07}, true},
      {"the full block of code DBh", {0xDB, 0x07}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(cell_in_use(c.cell), c.in_use) << c.name;
}

TEST(RowsInUse, TheLowestRowInUse) {
  // Rows count from 1, which leaves 0 free to mean "no cell" in row, "from the bottom" in from and
  // "nothing found" in lowest.
  const struct {
    const char* name;
    int row;  // of one cell put at column 7; 0 for none
    Cell cell;
    int from;  // where the search starts; 0 for the bottom row
    int lowest;
  } cases[] = {
      {"an empty page", 0, {}, 0, 0},
      {"text on the top row", 1, {'T', 0x07}, 0, 1},
      {"text on row 12", 12, {'T', 0x07}, 0, 12},
      {"text on the bottom row", 25, {'T', 0x07}, 0, 25},
      {"a coloured blank on row 18", 18, {0x20, 0x40}, 0, 18},
      {"a blinking blank on row 18", 18, {0x20, 0x8F}, 0, 0},
      {"a search from above the text", 12, {'T', 0x07}, 11, 0},
      {"a search from the text's own row", 12, {'T', 0x07}, 12, 12},
      {"a search from beyond the bottom", 25, {'T', 0x07}, 40, 25},
  };
  for (const auto& c : cases) {
    Screen page(80, 25);
    if (c.row) page.put(c.row, 7, c.cell);
    // The search runs upwards from its start: text on row 12 is missed from row 11. A start of 40
    // on a page of 25 rows still finds row 25.
    const int lowest = c.from ? lowest_row_in_use(page, c.from) : lowest_row_in_use(page);
    EXPECT_EQ(lowest, c.lowest) << c.name;
  }
}

TEST(RowsInUse, ARowIsInUseByAnyOfItsCells) {
  Screen page(40, 3);
  page.put(2, 40, Cell{'.', 0x07});  // the last column
  // Bit 7 of the attribute is the blink, so 80h has background 0 and the blank stays invisible.
  page.put(3, 1, Cell{0x20, 0x80});  // blinking, on black
  EXPECT_FALSE(row_in_use(page, 1));
  EXPECT_TRUE(row_in_use(page, 2));
  EXPECT_FALSE(row_in_use(page, 3));
}

}  // namespace
}  // namespace loncalc::pc
