#pragma once
// Keys as the PC keyboard delivers them, and a fake platform that notes what
// the screen showed each time the line editor waited for a key.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pc/key.hpp"
#include "support/screen_helpers.hpp"

namespace loncalc::test {

// Keys as the PC keyboard delivers them (the end-to-end tests' `key`, in
// e2e/harness/keys.hpp, holds the bytes a terminal sends instead).
namespace pc_key {
inline constexpr pc::Key enter{0x1C, 0x0D};
inline constexpr pc::Key backspace{0x0E, 0x08};
inline constexpr pc::Key tab{0x0F, 0x09};
inline constexpr pc::Key esc{0x01, 0x1B};
inline constexpr pc::Key ctrl_c{0x2E, 0x03};
inline constexpr pc::Key ctrl_j{0x24, 0x0A};
inline constexpr pc::Key ctrl_t{0x14, 0x14};
inline constexpr pc::Key ctrl_u{0x16, 0x15};
inline constexpr pc::Key ctrl_a{0x1E, 0x01};
inline constexpr pc::Key ctrl_z{0x2C, 0x1A};
inline constexpr pc::Key ctrl_g{0x22, 0x07};
inline constexpr pc::Key home{0x47, 0x00};
inline constexpr pc::Key end{0x4F, 0x00};
inline constexpr pc::Key left{0x4B, 0x00};
inline constexpr pc::Key right{0x4D, 0x00};
inline constexpr pc::Key up{0x48, 0x00};
inline constexpr pc::Key down{0x50, 0x00};
inline constexpr pc::Key ins{0x52, 0x00};
inline constexpr pc::Key del{0x53, 0x00};
inline constexpr pc::Key page_up{0x49, 0x00};
inline constexpr pc::Key page_down{0x51, 0x00};
inline constexpr pc::Key ctrl_left{0x73, 0x00};
inline constexpr pc::Key ctrl_right{0x74, 0x00};
inline constexpr pc::Key ctrl_end{0x75, 0x00};
inline constexpr pc::Key ctrl_home{0x77, 0x00};
inline constexpr pc::Key ctrl_page_down{0x76, 0x00};
inline constexpr pc::Key grey_left{0x4B, 0xE0};  // the enhanced keyboard's own arrow block
inline constexpr pc::Key f1{0x3B, 0x00};
inline constexpr pc::Key f10{0x44, 0x00};
inline constexpr pc::Key f11{0x85, 0x00};
inline constexpr pc::Key f12{0x86, 0x00};
inline constexpr pc::Key alt_a{0x1E, 0x00};
inline constexpr pc::Key alt_m{0x32, 0x00};
}  // namespace pc_key

// The line being edited as the editor showed it to the host, and whether a
// key was waiting then.
struct ShownEntry {
  std::string line;
  std::size_t cursor;
  bool key_waiting;
  bool operator==(const ShownEntry&) const = default;
};

// What the screen showed while the editor waited for one key.
struct Wait {
  Place cursor;
  pc::CursorShape shape;
  int beeps;
  std::vector<std::string> rows;  // the text of rows 1 to H
};

class WatchedPlatform : public FakePlatform {
 public:
  using FakePlatform::FakePlatform;
  pc::Key read_key() override {
    waits.push_back(Wait{{screen().cursor_row(), screen().cursor_column()},
                         screen().cursor_shape(),
                         beeps,
                         all_rows()});
    return FakeHost::read_key();
  }
  // The line and cursor the editor shows the host before each wait.
  void show_entry(std::string_view line, std::size_t cursor) override {
    entries.push_back(ShownEntry{std::string(line), cursor, keyboard.waiting()});
  }
  std::vector<Wait> waits;
  std::vector<ShownEntry> entries;

 private:
  std::vector<std::string> all_rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= display_knob.height; ++row) rows.push_back(row_text(row));
    return rows;
  }
};

}  // namespace loncalc::test
