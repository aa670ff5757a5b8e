#include "pc/view_place.hpp"

#include <algorithm>

namespace loncalc::pc {
namespace {

// The first of `count` places along one side, from `shown`, so that `cursor`
// is among them and all of them are on the page's `extent`.
int follow(int shown, int cursor, int count, int extent) {
  const int first = std::clamp(shown, cursor - count + 1, cursor);
  return std::clamp(first, 1, extent - count + 1);
}

}  // namespace

ViewPlace follow_cursor(const Screen& page, ViewPlace shown, int rows, int columns) {
  return {follow(shown.top, page.cursor_row(), rows, page.height()),
          follow(shown.left, page.cursor_column(), columns, page.width())};
}

}  // namespace loncalc::pc
