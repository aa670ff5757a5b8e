#pragma once
// A key as the PC keyboard delivers it: a scan code and a character code.
// Extended keys have character code 0 (or E0h on the enhanced keyboard);
// Ctrl-Break is the all-zero key.
#include <cstdint>

namespace loncalc::pc {

struct Key {
  std::uint8_t scan = 0;
  std::uint8_t character = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr Key ctrl_break_key{0x00, 0x00};

}  // namespace loncalc::pc
