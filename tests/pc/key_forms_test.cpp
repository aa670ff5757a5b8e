// The keypad's keys as the PC delivers them with NumLock on: the one table
// that the terminal's decoder and the page's key events both use.
#include "pc/key_forms.hpp"

#include <gtest/gtest.h>

#include "pc/scan_codes.hpp"

namespace loncalc::pc {
namespace {

TEST(KeypadTypingKey, EachKeypadCharacterHasItsKeysScanCode) {
  const struct {
    std::uint8_t typed;
    std::uint8_t scan;
  } cases[] = {
      {'0', scan::insert},
      {'1', scan::end},
      {'2', scan::down},
      {'3', scan::page_down},
      {'4', scan::left},
      {'5', scan::keypad_5},
      {'6', scan::right},
      {'7', scan::home},
      {'8', scan::up},
      {'9', scan::page_up},
      {'.', scan::del},
      {',', scan::del},
      {'\r', scan::keypad_extended},
      {'/', scan::keypad_extended},
      {'*', scan::keypad_star},
      {'-', scan::keypad_minus},
      {'+', scan::keypad_plus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.typed));
    const auto key = keypad_typing_key(c.typed);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->scan, c.scan);
    EXPECT_EQ(key->character, c.typed);
  }
}

TEST(KeypadTypingKey, CharactersOfNoKeypadKeyHaveNone) {
  for (const std::uint8_t c : {std::uint8_t{'a'}, std::uint8_t{'='}, std::uint8_t{'\n'},
                               std::uint8_t{0}, std::uint8_t{0xE0}})
    EXPECT_FALSE(keypad_typing_key(c).has_value()) << static_cast<int>(c);
}

}  // namespace
}  // namespace loncalc::pc
