// The line editor seen on the terminal: keys that beep and keys that do
// nothing, control characters shown as their glyphs, a pasted burst, and a
// text that reaches the right edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screen_expect.hpp"
#include "e2e/harness/screen_layouts.hpp"

namespace loncalc::test {
namespace {

struct KeyCase {
  std::string name;
  std::string bytes;  // as an xterm sends the key
  int bells;          // BEL characters it brings
};

void PrintTo(const KeyCase& key_case, std::ostream* out) {
  *out << key_case.name;
}

class KeyWithoutAction : public testing::TestWithParam<KeyCase> {};

// Typed between a 5 and a 6: the line ends up as 56 either way, and only the
// keys of the beep group sound the bell.
TEST_P(KeyWithoutAction, LeavesTheLineAsItWas) {
  const KeyCase& key_case = GetParam();
  PtySession session;
  ASSERT_TRUE(answer(session, kHoursRow, text::hours_prompt, "5", false));
  ASSERT_TRUE(
      session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "5", kAfterPrompt + 1))
      << session.screen_dump();
  session.type({key_case.bytes, "6"});
  ASSERT_TRUE(
      session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "56", kAfterPrompt + 2))
      << session.screen_dump();
  EXPECT_TRUE(rows_read(session, kHoursRow, {std::string(text::hours_prompt) + "56"}));
  EXPECT_EQ(session.bells(), key_case.bells);
  session.send("\r0\r0\r\r");
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(rows_read(session, 16, {std::string(text::degrees_label) + " 840 "}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyWithoutAction,
    testing::Values(KeyCase{"Up", "\x1b[A", 1}, KeyCase{"Down", "\x1b[B", 1},
                    KeyCase{"PgUp", "\x1b[5~", 1}, KeyCase{"PgDn", "\x1b[6~", 1},
                    KeyCase{"AltLetter",
                            "\x1b"
                            "a",
                            1},
                    KeyCase{"CtrlG", "\x07", 1}, KeyCase{"CtrlHome", "\x1b[1;5H", 1},
                    KeyCase{"CtrlPgDn", "\x1b[6;5~", 1}, KeyCase{"ShiftTab", "\x1b[Z", 1},
                    KeyCase{"AltDigit",
                            "\x1b"
                            "1",
                            1},
                    KeyCase{"ShiftF1", "\x1b[1;2P", 1}, KeyCase{"F1", "\x1bOP", 0},
                    KeyCase{"F5", "\x1b[15~", 0}, KeyCase{"F11", "\x1b[23~", 0},
                    KeyCase{"F12", "\x1b[24~", 0}),
    [](const auto& instance) { return instance.param.name; });

struct GlyphCase {
  std::string name;
  std::string bytes;  // typed
  std::string glyph;  // shown, as UTF-8
};

void PrintTo(const GlyphCase& glyph, std::ostream* out) {
  *out << glyph.name;
}

class TypedCharacter : public testing::TestWithParam<GlyphCase> {};

// A character that is no part of a number goes into the line, shows as its
// code page 437 glyph, and the line is rejected.
TEST_P(TypedCharacter, ShowsItsGlyphAndTheLineIsRejected) {
  const GlyphCase& glyph = GetParam();
  PtySession session;
  ASSERT_TRUE(answer(session, kHoursRow, text::hours_prompt, "1", false));
  ASSERT_TRUE(
      session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "1", kAfterPrompt + 1))
      << session.screen_dump();
  session.send(glyph.bytes);
  std::string shown = std::string(text::hours_prompt) + "1" + glyph.glyph;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, shown, kAfterPrompt + 2)) << session.screen_dump();
  EXPECT_EQ(session.row_text(kHoursRow), shown + std::string(80 - 28, ' '));
  session.send(key::enter);
  ASSERT_TRUE(session.wait_for_entry(12, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  EXPECT_TRUE(rows_read(session, 10, {"", std::string(text::redo)}));
}

INSTANTIATE_TEST_SUITE_P(Characters, TypedCharacter,
                         testing::Values(GlyphCase{"CtrlA", "\x01", "\u263A"},
                                         GlyphCase{"CtrlZ", "\x1a", "\u2192"},
                                         GlyphCase{"CtrlD", "\x04", "\u2666"},
                                         // No flow control: Ctrl-S and Ctrl-Q are characters.
                                         GlyphCase{"CtrlS", "\x13", "\u203C"},
                                         GlyphCase{"CtrlQ", "\x11", "\u25C4"},
                                         GlyphCase{"LetterWithAccent", "\u00e9", "\u00e9"},
                                         GlyphCase{"BoxDrawing", "\u2554", "\u2554"}),
                         [](const auto& instance) { return instance.param.name; });

// A paste arrives with every key already waiting: the editor places runs of
// 16, and the sixteenth run of 256 digits would pass 255 characters, so it is
// refused as a whole with one beep and 240 digits stay.
TEST(PastedText, PlacedInRunsOfSixteenUpToTheLimit) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.send(std::string(256, '1'));
  // 26 + 240 = 266 cells: 54 digits on row 9, 80 on rows 10 and 11, 26 on row
  // 12, the cursor behind them.
  ASSERT_TRUE(session.wait_for_entry(12, std::string(26, '1'), 27)) << session.screen_dump();
  EXPECT_TRUE(rows_read(session, kHoursRow,
                        {std::string(text::hours_prompt) + std::string(54, '1'),
                         std::string(80, '1'), std::string(80, '1'), std::string(26, '1')}));
  // The refused run comes after the fifteenth is shown.
  EXPECT_TRUE(session.wait_for([&] { return session.bells() > 0; })) << "no beep";
  // 240 ones read as about 1.1E+239: too large for a single value.
  session.send(key::enter);
  ASSERT_TRUE(session.wait_for_entry(16, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  EXPECT_TRUE(rows_read(session, 13, {"", std::string(text::overflow), std::string(text::redo)}));
  EXPECT_EQ(session.bells(), 1);
}

// With 250 characters in the line, a burst of 10 is one run and is refused
// as a whole with one beep; the same 10 typed one at a time add 5 and beep
// for each of the other 5.
TEST(PastedText, BurstRefusedWholeButSingleKeysFillTheLine) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  // 26 + 250 = 276 cells: the cursor waits on row 12 after 36 digits.
  session.send(std::string(250, '0'));
  ASSERT_TRUE(session.wait_for_entry(12, std::string(36, '0'), 37)) << session.screen_dump();
  ASSERT_EQ(session.bells(), 0);
  session.send(std::string(10, '1'));
  ASSERT_TRUE(session.wait_for([&] { return session.bells() == 1; })) << session.screen_dump();
  for (int key = 0; key < 10; ++key) {
    int column = session.cursor().column, bells = session.bells();
    session.send("1");
    ASSERT_TRUE(session.wait_for([&] {
      return session.bells() > bells ||
             (session.cursor().visible && session.cursor().column > column);
    })) << "key "
        << key << "\n"
        << session.screen_dump();
  }
  EXPECT_EQ(session.bells(), 6);
  EXPECT_TRUE(rows_read(session, 12, {std::string(36, '0') + "11111"}));
  // The line reads as 11111; what follows comes three rows lower.
  session.send(key::enter);
  ASSERT_TRUE(answer(session, 13, text::minutes_prompt, "0"));
  ASSERT_TRUE(answer(session, 14, text::seconds_prompt, "0"));
  ASSERT_TRUE(session.wait_for_entry(24, text::finish_prompt, kAfterFinishPrompt))
      << session.screen_dump();
  EXPECT_TRUE(rows_read(session, 19, {std::string(text::degrees_label) + " 166665 "}));
}

// Prompt and text ending exactly in the last column: the editor writes a
// blank at the start of the next row and waits there, so after ENTER the next
// output begins one row further down.
TEST(TextAtTheRightEdge, EndingInTheLastColumnWaitsOnTheNextRow) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.send(std::string(54, '0'));
  ASSERT_TRUE(session.wait_for_entry(kHoursRow + 1, "", 1)) << session.screen_dump();
  EXPECT_EQ(session.row_text(kHoursRow), std::string(text::hours_prompt) + std::string(54, '0'));
  session.send(key::enter);
  ASSERT_TRUE(answer(session, kHoursRow + 2, text::minutes_prompt, "0"));
  ASSERT_TRUE(answer(session, kHoursRow + 3, text::seconds_prompt, "0"));
  ASSERT_TRUE(answer(session, kFinishRow + 1, text::finish_prompt, ""));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(rows_read(session, 10, {""}));
  EXPECT_TRUE(rows_read(session, 17, {std::string(text::degrees_label) + " 0 "}));
  EXPECT_EQ(session.cursor().row, 23);
}

// A text over two rows accepted with the cursor on the first of them: the
// print position goes to the row below the cursor's, and the next prompt is
// written over the end of the text.
TEST(TextAtTheRightEdge, AcceptedWithTheCursorOnTheFirstOfTwoRows) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.send(std::string(60, '0'));
  ASSERT_TRUE(session.wait_for_entry(kHoursRow + 1, std::string(6, '0'), 7))
      << session.screen_dump();
  session.send(key::home);
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.send(key::enter);
  ASSERT_TRUE(answer(session, kMinutesRow, text::minutes_prompt, "0"));
  ASSERT_TRUE(answer(session, kSecondsRow, text::seconds_prompt, "0"));
  ASSERT_TRUE(answer(session, kFinishRow, text::finish_prompt, ""));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(
      screen_matches(session, finished_layout(std::string(54, '0'), "0", "0", "0", "0", "0")));
}

}  // namespace
}  // namespace loncalc::test
