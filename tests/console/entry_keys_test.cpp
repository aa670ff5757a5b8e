/*
 * Checks how console input is sorted into a KeyMeaning, a kind together with a code: classify_key
 * takes a PC key, classify_input_byte a byte of redirected input. Small helpers build the expected
 * meanings. Control characters are held to the same result on both paths, while the codes that the
 * two treat differently have tests of their own. The last test covers which editing codes end
 * insert mode.
 */
#include "console/entry_keys.hpp"

#include <gtest/gtest.h>

#include <set>

namespace loncalc::console {
namespace {

using Kind = KeyMeaning::Kind;

// The code is the character itself.
KeyMeaning typed(std::uint8_t c) {
  return {Kind::typed, c};
}
// The code is one of the edit:: values; most control characters serve as their own editing code.
KeyMeaning editing(std::uint8_t c) {
  return {Kind::editing, c};
}
// Numbered from 1, so F10 is 10.
KeyMeaning function_key(std::uint8_t n) {
  return {Kind::function_key, n};
}
KeyMeaning beep() {
  return {Kind::beep, 0};
}
KeyMeaning dropped() {
  return {Kind::dropped, 0};
}
// Character 00h leaves the scan code alone to decide.
pc::Key extended(std::uint8_t scan) {
  return {scan, 0x00};
}

TEST(KeyClassification, ControlCharacters) {
  const std::set<std::uint8_t> typed_controls = {0x01, 0x04, 0x0F, 0x10, 0x11, 0x13,
                                                 0x16, 0x17, 0x18, 0x19, 0x1A};
  // Starts at 01h, since a key with character 00h is judged by its scan code, and the byte 00h has
  // its own rule in RedirectedBytes.
  for (int c = 0x01; c < 0x20; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    KeyMeaning expected = typed_controls.contains(code) ? typed(code) : editing(code);
    // Esc is the exception to the rule that an editing control keeps its own code.
    if (code == 0x1B) expected = editing(edit::erase_line);
    // The scan code does not matter for a character key.
    EXPECT_EQ(classify_key({0x30, code}), expected) << "character " << c;
    EXPECT_EQ(classify_input_byte(code), expected) << "byte " << c;
  }
}

TEST(KeyClassification, PrintableCharacters) {
  // The counter is an int because an 8-bit one would wrap from FFh to 0 and never end the loop.
  for (int c = 0x20; c <= 0xFF; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    KeyMeaning expected = typed(code);
    // These three do not simply type themselves: E0h and F0h mark extended keys, and FDh is
    // dropped. FEh stays in the loop: it is typed when it comes from a key, though refused as a
    // redirected byte.
    if (code == 0xFD || code == 0xE0 || code == 0xF0) continue;
    EXPECT_EQ(classify_key({0x02, code}), expected) << c;
  }
  EXPECT_EQ(classify_key({0x0E, 0x7F}), typed(0x7F));  // Ctrl-Backspace, not Del
  EXPECT_EQ(classify_key({0x00, 0xFD}), dropped());
}

TEST(KeyClassification, EnhancedKeyboardMarksExtendedKeysWithE0AndF0) {
  EXPECT_EQ(classify_key({0x4B, 0xE0}), editing(edit::left));
  EXPECT_EQ(classify_key({0x53, 0xE0}), editing(edit::delete_here));
  EXPECT_EQ(classify_key({0x47, 0xF0}), editing(edit::home));
  EXPECT_EQ(classify_key({0x00, 0xE0}), dropped());  // cannot be typed
}

TEST(KeyClassification, BreakIsTheAllZeroKey) {
  EXPECT_EQ(classify_key(pc::ctrl_break_key), editing(edit::break_key));
  EXPECT_EQ(classify_key({0x2E, 0x03}), editing(edit::break_key));  // Ctrl-C
}

struct ScanCase {
  std::uint8_t scan;
  KeyMeaning meaning;
};

TEST(KeyClassification, ExtendedKeysByScanCode) {
  // Many rows sit at the edge of a range: 86h is F12 but 87h beeps, 19h beeps but 1Ah is dropped,
  // 8Ch beeps but 8Dh is dropped. Some remarks at the row ends name the key of the row before as
  // well.
  const ScanCase cases[] = {
      {0x73, editing(edit::previous_word)},
      {0x75, editing(edit::erase_to_end)},
      {0x74, editing(edit::next_word)},
      {0x47, editing(edit::home)},
      {0x77, editing(edit::ctrl_home)},
      {0x4F, editing(edit::end)},
      {0x52, editing(edit::insert)},
      {0x76, editing(edit::ctrl_page_down)},
      {0x4D, editing(edit::right)},
      {0x4B, editing(edit::left)},
      {0x48, editing(edit::up)},
      {0x50, editing(edit::down)},
      {0x53, editing(edit::delete_here)},
      {0x3B, function_key(1)},
      {0x44, function_key(10)},
      {0x85, function_key(11)},
      {0x86, function_key(12)},
      {0x87, beep()},
      {0x8C, beep()},
      {0x03, beep()},
      {0x0F, beep()},
      {0x49, beep()},
      {0x51, beep()},
      {0x72, beep()},
      {0x78, beep()},
      {0x83, beep()},
      {0x84, beep()},
      {0x54, beep()},
      {0x71, beep()},
      {0x10, beep()},  // Alt-Q
      {0x19, beep()},
      {0x1E, beep()},  // Alt-P, Alt-A
      {0x26, beep()},
      {0x2C, beep()},  // Alt-L, Alt-Z
      {0x32, beep()},
      {0x01, dropped()},  // Alt-M, Alt-Esc
      {0x1A, dropped()},
      {0x27, dropped()},
      {0x2B, dropped()},
      {0x33, dropped()},
      {0x45, dropped()},
      {0x4C, dropped()},
      {0x8D, dropped()},
      {0xA0, dropped()},
  };
  for (const ScanCase& c : cases)
    EXPECT_EQ(classify_key(extended(c.scan)), c.meaning) << "scan " << int{c.scan};
  // 3Bh less 3Ah is 1 and 44h less 3Ah is 10; F11 and F12 lie apart, at 85h and 86h.
  for (int scan = 0x3B; scan <= 0x44; ++scan)
    EXPECT_EQ(classify_key(extended(static_cast<std::uint8_t>(scan))),
              function_key(static_cast<std::uint8_t>(scan - 0x3A)));
}

TEST(KeyClassification, RedirectedBytes) {
  // A zero byte is typed as FEh, so a real FEh must be refused or the two could not be told apart.
  EXPECT_EQ(classify_input_byte(0x00), typed(0xFE));
  EXPECT_EQ(classify_input_byte(0xFE), (KeyMeaning{Kind::refused, 0}));
  EXPECT_EQ(classify_input_byte(0xFD), typed(0xFD));
  EXPECT_EQ(classify_input_byte(0xE0), typed(0xE0));
  EXPECT_EQ(classify_input_byte(0xF0), typed(0xF0));
  // CR accepts and LF does nothing, so a CR LF pair accepts only once.
  EXPECT_EQ(classify_input_byte(0x0D), editing(edit::accept));
  EXPECT_EQ(classify_input_byte(0x0A), editing(edit::nothing));
  EXPECT_EQ(classify_input_byte(0x7F), typed(0x7F));
}

TEST(KeyClassification, WhichCodesSwitchInsertModeOff) {
  const std::set<std::uint8_t> off = {
      edit::accept,        edit::home,      edit::end,          edit::left,       edit::right,
      edit::previous_word, edit::next_word, edit::erase_to_end, edit::erase_line, edit::nothing};
  // Codes outside the set are checked as well: they must leave insert mode alone.
  for (int code = 0; code <= 0x7F; ++code)
    EXPECT_EQ(switches_insert_off(static_cast<std::uint8_t>(code)),
              off.contains(static_cast<std::uint8_t>(code)))
        << code;
}

}  // namespace
}  // namespace loncalc::console
