/*
 * Checks how follow_cursor shifts a view smaller than the page. The place is the page row and
 * column of the view's top left cell, counted from 1, and rows and columns move independently.
 */
#include "pc/view_place.hpp"

#include <gtest/gtest.h>

namespace loncalc::pc {
namespace {

TEST(ViewPlace, TheViewFollowsTheCursorOnlyAsFarAsItMust) {
  const struct {
    const char* name;
    ViewPlace shown;
    int cursor_row, cursor_column;
    int rows, columns;  // of the view, on an 80 x 25 page
    ViewPlace place;
  } cases[] = {
      {"the whole page in a view as large", {1, 1}, 25, 80, 25, 80, {1, 1}},
      {"a cursor inside the view keeps it still", {5, 10}, 10, 40, 10, 40, {5, 10}},
      {"a cursor on the view's bottom row keeps it still", {5, 1}, 14, 1, 10, 80, {5, 1}},
      {"a cursor one row below moves it down by one", {5, 1}, 15, 1, 10, 80, {6, 1}},
      {"a cursor far below puts it on the view's bottom row", {1, 1}, 22, 1, 10, 80, {13, 1}},
      {"a cursor above puts it on the view's top row", {13, 1}, 3, 1, 10, 80, {3, 1}},
      {"a cursor right of the view moves it right", {1, 1}, 1, 50, 25, 40, {1, 11}},
      {"a cursor left of the view moves it left", {1, 41}, 1, 3, 25, 40, {1, 3}},
      {"both ways at once", {1, 1}, 20, 70, 10, 40, {11, 31}},
      {"never beyond the page's bottom", {16, 1}, 25, 1, 10, 80, {16, 1}},
      {"a place beyond the page comes back onto it", {20, 60}, 25, 80, 10, 40, {16, 41}},
      {"a view of one row is the cursor's row", {1, 1}, 9, 1, 1, 80, {9, 1}},
  };
  for (const auto& c : cases) {
    Screen page(80, 25);
    page.set_cursor(c.cursor_row, c.cursor_column);
    // A cursor on row 22 with 10 rows in view needs a top row of 22 - 10 + 1 = 13. The furthest
    // place on the page follows the same sum: 25 - 10 + 1 = 16 and 80 - 40 + 1 = 41, which is
    // where {20, 60} ends up.
    EXPECT_EQ(follow_cursor(page, c.shown, c.rows, c.columns), c.place) << c.name;
  }
}

}  // namespace
}  // namespace loncalc::pc
