#pragma once
// The part of the page that a view smaller than the page shows (a terminal or
// a console window with fewer rows or columns): the part that holds the
// cursor. It moves only as far as it must to keep the cursor in it, so the
// rows and columns around the place being typed stay where they were.
#include "pc/screen.hpp"

namespace loncalc::pc {

// The page's cell shown at the view's top left.
struct ViewPlace {
  int top = 1;
  int left = 1;
  friend bool operator==(const ViewPlace&, const ViewPlace&) = default;
};

// Where a view of rows x columns (at most the page's) shows the page now,
// having shown it from `shown`.
[[nodiscard]] ViewPlace follow_cursor(const Screen& page, ViewPlace shown, int rows, int columns);

}  // namespace loncalc::pc
