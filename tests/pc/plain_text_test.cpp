/*
 * Checks plain_character code by code: 7, 10 and 13 come back as control characters that act,
 * while other low codes, such as 08h, 09h and 1Bh, come back as the glyphs a PC screen shows.
 */
#include "pc/plain_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace loncalc::pc {
namespace {

TEST(PlainText, TheBellAndTheLineEndsActEveryOtherCodeIsItsGlyph) {
  const struct {
    std::uint8_t code;
    char32_t character;
  } cases[] = {
      {'A', U'A'},       {13, U'\r'},       {10, U'\n'},       {7, U'\a'},
      {0x00, U' '},      {0xFF, U' '},      {0x01, U'\u263A'}, {0x08, U'\u25D8'},
      {0x09, U'\u25CB'}, {0x1B, U'\u2190'}, {0x7F, U'\u2302'}, {0x9B, U'\u00A2'},
      {0xB0, U'\u2591'}, {0xE0, U'\u03B1'}, {0x0C, U'\u2640'}, {0x0B, U'\u2642'},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_character(c.code), c.character) << int{c.code};
}

}  // namespace
}  // namespace loncalc::pc
