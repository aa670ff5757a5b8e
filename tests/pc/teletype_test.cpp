/*
 * Sends short byte strings through teletype() on a small page and compares the whole outcome:
 * characters, cursor, reported scrolls and cell attributes. Each case starts from a fresh page of
 * dots whose attributes encode their own position, so a cell that moved up with its row can be
 * told from one that was recoloured. The number of scrolls a case expects also says how far the
 * attributes must have moved, so the last check follows from the same table.
 */
#include "pc/teletype.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace loncalc::pc {
namespace {

// Width and height must stay below 16, because attribute_at() packs row and column into four bits
// each.
constexpr int kWidth = 10;
constexpr int kHeight = 4;

// Every cell its own attribute, so that a cell's attribute tells where it
// came from.
std::uint8_t attribute_at(int row, int column) {
  // Row in the high nibble, column in the low one: row 4, column 10 gives 0x4A.
  return static_cast<std::uint8_t>(row << 4 | column);
}

Screen page() {
  Screen s(kWidth, kHeight);
  for (int row = 1; row <= kHeight; ++row)
    for (int column = 1; column <= kWidth; ++column)
      s.put(row, column, Cell{'.', attribute_at(row, column)});
  return s;
}

// Codes come back as raw characters, so a control code stored as a glyph compares equal to the
// same escape in the expected string.
std::string row_text(const Screen& s, int row) {
  std::string text;
  for (int column = 1; column <= kWidth; ++column)
    text += static_cast<char>(s.cell(row, column).code);
  return text;
}

// Teletype output from a cursor position: the page's characters after it,
// where the cursor is, and the attribute of the row freed by each scroll
// (blanks). The cells keep their attributes and move up with their rows.
TEST(Teletype, WritesAtTheCursorAndScrollsThePage) {
  const struct {
    const char* what;
    int row, column;
    std::string bytes;
    std::vector<std::string> rows;
    int cursor_row, cursor_column;
    // One entry for each expected scroll, oldest first; an empty list means that the page must not
    // scroll.
    std::vector<std::uint8_t> freed;
  } cases[] = {
      // clang-format off
      {"glyphs at the cursor", 2, 3, "ab",
       {"..........", "..ab......", "..........", ".........."}, 2, 5, {}},
      {"a control code without an action is a glyph", 1, 1, "\x01\x09\x1B",
       {"\x01\x09\x1B.......", "..........", "..........", ".........."}, 1, 4, {}},
      {"the last column wraps to the next row", 1, 9, "abc",
       {"........ab", "c.........", "..........", ".........."}, 2, 2, {}},
      {"the last cell of the page scrolls, the freed row in that cell's attribute", 4, 10, "z",
       {"..........", "..........", ".........z", "          "}, 4, 1, {attribute_at(4, 10)}},
      {"carriage return: column 1", 3, 6, "\r",
       {"..........", "..........", "..........", ".........."}, 3, 1, {}},
      {"line feed: the next row, the same column", 2, 6, "\nx",
       {"..........", "..........", ".....x....", ".........."}, 3, 7, {}},
      {"line feed on the bottom row scrolls, the freed row in the cursor cell's attribute",
       4, 3, "\nx",
       {"..........", "..........", "..........", "  x       "}, 4, 4, {attribute_at(4, 3)}},
      {"backspace moves left and erases nothing", 2, 5, "\b\b",
       {"..........", "..........", "..........", ".........."}, 2, 3, {}},
      {"backspace stops at column 1 and never goes up a row", 2, 1, "\b",
       {"..........", "..........", "..........", ".........."}, 2, 1, {}},
      {"the bell is the caller's: nothing on the page", 2, 2, "\a",
       {"..........", "..........", "..........", ".........."}, 2, 2, {}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s = page();
    s.set_cursor(c.row, c.column);
    // Drops whatever was gathered up to here, so that the scrolls read after the loop are those of
    // the bytes under test.
    static_cast<void>(s.take_scrolls());
    for (char b : c.bytes) teletype(s, static_cast<std::uint8_t>(b));
    for (int row = 1; row <= kHeight; ++row)
      EXPECT_EQ(row_text(s, row), c.rows[static_cast<std::size_t>(row - 1)]) << "row " << row;
    EXPECT_EQ(s.cursor_row(), c.cursor_row);
    EXPECT_EQ(s.cursor_column(), c.cursor_column);
    const std::vector<Scroll> scrolls = s.take_scrolls();
    // Must be an ASSERT: the loop below indexes c.freed by the scroll's number.
    ASSERT_EQ(scrolls.size(), c.freed.size());
    for (std::size_t i = 0; i < scrolls.size(); ++i) {
      EXPECT_EQ(scrolls[i].top, 1);
      EXPECT_EQ(scrolls[i].bottom, kHeight);
      EXPECT_EQ(scrolls[i].attribute, c.freed[i]);
    }
    const int moved = static_cast<int>(c.freed.size());
    for (int row = 1; row <= kHeight; ++row)
      for (int column = 1; column <= kWidth; ++column) {
        // After one scroll, row 3 must hold the attributes of row 4. Row 4 would come from row 5,
        // beyond the page, so index 5 - 4 - 1 = 0 picks the first freed row's attribute.
        const int from = row + moved;
        const std::uint8_t want = from <= kHeight
                                      ? attribute_at(from, column)
                                      : c.freed[static_cast<std::size_t>(from - kHeight - 1)];
        // Cells that were written to are checked as well: a new glyph must leave the attribute as
        // it was.
        EXPECT_EQ(s.cell(row, column).attribute, want) << row << "," << column;
      }
  }
}

}  // namespace
}  // namespace loncalc::pc
