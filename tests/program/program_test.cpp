// The whole program with the real conversion dialogue: start-up, the
// dialogue on the scripted keyboard, the report and the ending.
#include "program/program.hpp"

#include <gtest/gtest.h>

#include <string>

#include "dialogue/dialogue.hpp"
#include "dialogue/texts.hpp"
#include "support/fake_platform.hpp"

namespace loncalc::program {
using namespace runtime;  // the errors, messages and arithmetic that start-up and the reports use
namespace {

constexpr std::uint8_t kGrey = 0x07;
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

// The platform double turns the program's exit into a thrown test::Exited, so the catch is the
// regular way out. If run_program() returns instead, the test fails, and -1 cannot be mistaken for
// the expected code 0.
int run_conversion(test::FakePlatform& platform) {
  try {
    run_program(platform, dialogue::run);
  } catch (const test::Exited& exited) {
    return exited.code;
  }
  ADD_FAILURE() << "the program did not exit";
  return -1;
}

std::string row(const test::FakePlatform& platform, int r) {
  std::string text = platform.row_text(r);
  // On a blank row find_last_not_of() returns npos, and npos + 1 wraps to 0, so the whole text is
  // erased and the row compares equal to "".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string joined(std::string_view a, std::string_view b) {
  return std::string(a) + std::string(b);
}

// 3E37 is accepted as an entry; the overflow arises at 00A3, the degrees product, once all three
// entries have been read. The report and the hint each have an empty row before and after them.
TEST(Program, OverflowInTheHoursIsReportedBelowTheEntriesInGrey) {
  test::FakePlatform platform;
  platform.keyboard.type("3E37\r0\r0\r");
  // Ends the key wait; the exhausted() check below shows that it was read.
  platform.keyboard.key({0x39, ' '});
  EXPECT_EQ(run_conversion(platform), 0);
  for (int r : {12, 13, 14, 16, 18}) EXPECT_EQ(row(platform, r), "") << "row " << r;
  EXPECT_EQ(row(platform, 15), "Overflow in module LONCALC1 at address 1A2F:00A3");
  EXPECT_EQ(row(platform, 17), kHitAnyKey);
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(platform.screen().cell(15, column).attribute, kGrey) << column;
    EXPECT_EQ(platform.screen().cell(17, column).attribute, kGrey) << column;
  }
  EXPECT_TRUE(platform.keyboard.exhausted());
  EXPECT_TRUE(platform.display_restored);
  // One row below the hint on row 17, so the system's prompt does not overwrite it.
  EXPECT_EQ(platform.restored_row, 18);
  EXPECT_EQ(platform.restored_column, 1);
  EXPECT_FALSE(platform.break_checking_off);
}

TEST(Program, OverflowWithRedirectedOutputEndsTheFileWithTheReport) {
  test::FakePlatform platform;
  platform.stdout_console = false;
  // Zero hours get past the degrees product, so the error moves on to the minutes and the address
  // becomes 00B4.
  platform.keyboard.type("0\r3E37\r0\r");
  EXPECT_EQ(run_conversion(platform), 0);
  const std::string report = "\r\nOverflow in module LONCALC1 at address 1A2F:00B4\r\n";
  // The dialogue's own output comes first in the file, so just the tail is compared. Without this
  // check a shorter output would make the offset below wrap around.
  ASSERT_GE(platform.stdout_bytes.size(), report.size());
  EXPECT_EQ(platform.stdout_bytes.substr(platform.stdout_bytes.size() - report.size()), report);
  EXPECT_EQ(platform.screen_text().find("Overflow"), std::string::npos);
  EXPECT_EQ(platform.pauses, 0);
}

TEST(Program, BreakKeyAtTheHoursEntryAfterTyping12) {
  // Ctrl-Break and Ctrl-C reach the program as different keys but must end it in the same way.
  const pc::Key break_keys[] = {pc::ctrl_break_key, {0x2E, 0x03}};
  for (const pc::Key key : break_keys) {
    SCOPED_TRACE(int{key.character});
    test::FakePlatform platform;
    platform.keyboard.type("12");
    platform.keyboard.key(key);
    platform.keyboard.key({0x1C, '\r'});  // the key that ends the wait
    EXPECT_EQ(run_conversion(platform), 0);
    // The break mark follows the typed digits directly, on the prompt's row, and the hint comes on
    // the very next row. An error report would leave an empty row between.
    EXPECT_EQ(row(platform, 9), joined(dialogue::text::prompt_1, "12*Break*"));
    EXPECT_EQ(row(platform, 10), kHitAnyKey);
    EXPECT_TRUE(platform.keyboard.exhausted());
    EXPECT_EQ(platform.restored_row, 11);
    EXPECT_EQ(platform.restored_column, 1);
    EXPECT_FALSE(platform.break_checking_off);
  }
}

TEST(Program, RedirectedInputEndingInTheHoursLine) {
  test::FakePlatform platform;
  platform.stdin_console = false;
  // No line end follows the digits, so the input runs out inside the hours entry and the error
  // carries that entry's address, 0062. Standard output is still the console, which is why the
  // report is looked for on the screen.
  platform.stdin_bytes = "12";
  EXPECT_EQ(run_conversion(platform), 0);
  EXPECT_NE(
      platform.screen_text().find("Input past end of file in module LONCALC1 at address 1A2F:0062"),
      std::string::npos);
  EXPECT_EQ(platform.screen_text().find(kHitAnyKey), std::string::npos);
  EXPECT_EQ(platform.pauses, 0);
}

TEST(Program, NormalRunEndsBelowTheFinalPromptWithExitCodeZero) {
  test::FakePlatform platform;
  // Three entries, then an empty line that answers the final prompt.
  platform.keyboard.type("23\r59\r59.99\r\r");
  EXPECT_EQ(run_conversion(platform), 0);
  EXPECT_EQ(row(platform, 21), dialogue::text::prompt_4);
  EXPECT_TRUE(platform.display_restored);
  EXPECT_EQ(platform.restored_row, 22);
  EXPECT_EQ(platform.restored_column, 1);
  EXPECT_EQ(platform.pauses, 0);
  EXPECT_FALSE(platform.break_checking_off);
}

// The NO87 echo is cleared by the dialogue's first statement, and the
// results do not depend on which arithmetic start-up chose.
TEST(Program, SameScreenWithAndWithoutNo87) {
  for (const char* keys : {"23\r59\r59.99\r\r", "-1.5\r0\r0\r\r", "1E6\r7.25\r1E-3\r\r"}) {
    SCOPED_TRACE(keys);
    test::FakePlatform without;
    without.keyboard.type(keys);
    EXPECT_EQ(run_conversion(without), 0);
    test::FakePlatform with;
    with.environment_entries = {"NO87=coprocessor off"};
    with.keyboard.type(keys);
    EXPECT_EQ(run_conversion(with), 0);
    // The text after "NO87=" is echoed, which proves that start-up saw the variable. Without this
    // check, equal screens could also mean that it went unnoticed.
    EXPECT_EQ(with.console_text, "coprocessor off\r\n");
    EXPECT_EQ(with.screen_text(), without.screen_text());
  }
}

}  // namespace
}  // namespace loncalc::program
