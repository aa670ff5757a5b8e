#pragma once
// The byte forms the presenter builds its writes from: UTF-8 and the
// terminal's control sequences with a count.
#include <string>
#include <string_view>

namespace loncalc::terminal::sequence {

inline constexpr std::string_view kCsi = "\x1b[";

inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// CSI n F, with the count left out where it is 1 (every sequence used here
// takes a missing count as 1).
inline std::string with_count(int count, char final) {
  std::string out(kCsi);
  if (count != 1) out += std::to_string(count);
  out += final;
  return out;
}

// The absolute cursor position, with the parts that are 1 left out.
inline std::string cursor_position(int row, int column) {
  std::string out(kCsi);
  if (row != 1 || column != 1) out += std::to_string(row);
  if (column != 1) out += ';' + std::to_string(column);
  out += 'H';
  return out;
}

}  // namespace loncalc::terminal::sequence
