// The page's geometry on a host's screen of a given size.
#include "pc/display.hpp"

#include <gtest/gtest.h>

#include <string>

namespace loncalc::pc {
namespace {

TEST(DisplayGeometry, WidthAndHeightOfTheScreen) {
  const struct {
    int rows;
    int columns;
    int width;
    int height;
  } cases[] = {
      {25, 80, 80, 25}, {50, 132, 80, 50}, {43, 80, 80, 43}, {30, 79, 40, 30}, {24, 40, 40, 24},
      {3, 40, 40, 3},   {0, 0, 80, 25},    {24, 39, 0, 0},   {2, 80, 0, 0},    {1, 200, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.columns) + " columns");
    const auto display = geometry_for(DisplaySize{c.rows, c.columns});
    if (c.width == 0) {
      EXPECT_FALSE(display.has_value());
      continue;
    }
    ASSERT_TRUE(display.has_value());
    EXPECT_EQ(display->width, c.width);
    EXPECT_EQ(display->height, c.height);
    EXPECT_EQ(display->cursor_row, 1);
    EXPECT_EQ(display->cursor_column, 1);
  }
}

// The text viewport (every row but the bottom one) must hold the cells asked
// for, counted at the screen's width, not the terminal's.
TEST(DisplayGeometry, TheViewportMustHoldTheCellsAskedFor) {
  const struct {
    int rows;
    int columns;
    int cells;
    bool usable;
  } cases[] = {
      {5, 80, 320, true},  {5, 80, 321, false}, {5, 132, 321, false}, {9, 40, 303, true},
      {8, 40, 303, false}, {9, 79, 320, true},  {9, 79, 321, false},  {0, 0, 1920, true},
      {0, 0, 1921, false}, {3, 80, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + ", " +
                 std::to_string(c.cells) + " cells");
    EXPECT_EQ(geometry_for(DisplaySize{c.rows, c.columns}, c.cells).has_value(), c.usable);
  }
}

}  // namespace
}  // namespace loncalc::pc
