#pragma once
// Small readers of the fake platform's grid for the console tests.
#include <cstdint>
#include <ostream>
#include <string>

#include "support/fake_platform.hpp"

namespace loncalc::test {

struct Place {
  int row;
  int column;
  friend bool operator==(const Place&, const Place&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << "(" << p.row << "," << p.column << ")";
  }
};

// `count` character codes from (row, column) on, as bytes.
inline std::string cells(FakePlatform& platform, int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text.push_back(static_cast<char>(platform.screen().cell(row, column + i).code));
  return text;
}

// The row's text with its trailing blanks removed.
inline std::string trimmed_row(FakePlatform& platform, int row) {
  std::string text = platform.row_text(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

inline Place screen_cursor(FakePlatform& platform) {
  return {platform.screen().cursor_row(), platform.screen().cursor_column()};
}

// True when every cell of the row holds `code` in `attribute`.
inline bool row_is(FakePlatform& platform, int row, std::uint8_t code, std::uint8_t attribute) {
  for (int column = 1; column <= platform.screen().width(); ++column) {
    const pc::Cell& cell = platform.screen().cell(row, column);
    if (cell.code != code || cell.attribute != attribute) return false;
  }
  return true;
}

}  // namespace loncalc::test
