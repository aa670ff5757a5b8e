// The whole dialogue in-process: a headless screen, a scripted keyboard, and
// the screen it leaves, cell by cell.
#include "dialogue/dialogue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "dialogue/places.hpp"
#include "dialogue/texts.hpp"
#include "runtime/errors.hpp"
#include "support/backends.hpp"
#include "support/fake_platform.hpp"

namespace loncalc::dialogue {
namespace {

constexpr std::uint8_t kYellow = 0x0E;
constexpr std::uint8_t kGrey = 0x07;
constexpr std::uint8_t kLightRed = 0x0C;

class DialogueTest : public ::testing::TestWithParam<test::Backend> {
 protected:
  void run(std::string_view keys) {
    platform().keyboard.type(keys);
    arithmetic = test::make_backend(GetParam());
    console = std::make_unique<console::Console>(platform());
    program::Program program{platform(), *console, *arithmetic};
    dialogue::run(program);
  }

  // A row as text with its trailing blanks cut.
  std::string row(int r) const {
    std::string text = platform().row_text(r);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  // The attribute of every cell of the row (the blanks included).
  void expect_row_attribute(int r, std::uint8_t attribute) {
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(platform().screen().cell(r, c).attribute, attribute)
          << "row " << r << " column " << c;
  }

  test::FakePlatform& platform() { return *fake_; }
  const test::FakePlatform& platform() const { return *fake_; }

  std::optional<test::FakePlatform> fake_{std::in_place};
  std::unique_ptr<runtime::Arithmetic> arithmetic;
  std::unique_ptr<console::Console> console;
};

std::string joined(std::string_view a, std::string_view b) {
  return std::string(a) + std::string(b);
}

TEST_P(DialogueTest, NormalRunLeavesTheLayoutOfTheResults) {
  run("23\r59\r59.99\r\r");

  for (int r : {1, 2, 3, 5, 6, 8, 12, 13, 15, 19, 20, 22, 23, 24, 25}) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(row(4), text::title);
  EXPECT_EQ(row(7), text::head_in);
  EXPECT_EQ(row(9), joined(text::prompt_1, "23"));
  EXPECT_EQ(row(10), joined(text::prompt_2, "59"));
  EXPECT_EQ(row(11), joined(text::prompt_3, "59.99"));
  EXPECT_EQ(row(14), text::head_out);
  // The sign position, the digits and the number's trailing blank.
  EXPECT_EQ(platform().row_text(16).substr(0, 30), joined(text::label_1, " 359 "));
  EXPECT_EQ(platform().row_text(17).substr(0, 29), joined(text::label_2, " 59 "));
  EXPECT_EQ(platform().row_text(18).substr(0, 32), joined(text::label_3, " 59.85 "));
  EXPECT_EQ(row(21), text::prompt_4);

  // Written cells take the colour in force; empty lines write nothing, so
  // their cells keep the grey of the first clearing.
  const struct {
    int row, column;
    std::uint8_t attribute;
  } cells[] = {{1, 1, kGrey},    {4, 1, kYellow},     {4, 47, kYellow},    {4, 48, kGrey},
               {5, 1, kGrey},    {7, 11, kGrey},      {8, 1, kGrey},       {9, 1, kYellow},
               {9, 28, kYellow}, {11, 31, kYellow},   {12, 1, kGrey},      {14, 11, kGrey},
               {15, 1, kGrey},   {16, 11, kYellow},   {16, 30, kYellow},   {18, 32, kYellow},
               {19, 1, kGrey},   {21, 27, kLightRed}, {21, 47, kLightRed}, {22, 1, kGrey}};
  for (const auto& c : cells)
    EXPECT_EQ(platform().screen().cell(c.row, c.column).attribute, c.attribute)
        << "row " << c.row << " column " << c.column;
  expect_row_attribute(25, kGrey);

  // After the last entry the print position stands at the start of row 22.
  EXPECT_EQ(console->print_row(), 22);
  EXPECT_EQ(console->print_column(), 1);
  EXPECT_TRUE(platform().keyboard.exhausted());
}

TEST_P(DialogueTest, NegativeDegreesPutTheSignBehindTheDots) {
  run("-1.5\r0\r0\r\r");
  EXPECT_EQ(platform().row_text(16).substr(0, 31), joined(text::label_1, "-22.5 "));
}

// A rejected entry takes three rows more; the last ENTER then ends the line
// on row 24, the last row of the viewport, so everything scrolls up by one
// while row 25 stays as it was.
TEST_P(DialogueTest, RejectedHoursMoveEverythingDownAndTheLastLineEndScrolls) {
  run("abc\r1\r2\r3\r\r");
  EXPECT_EQ(row(3), text::title);
  EXPECT_EQ(row(8), joined(text::prompt_1, "abc"));
  EXPECT_EQ(row(9), "");
  EXPECT_EQ(row(10), "Redo from start");
  EXPECT_EQ(row(11), joined(text::prompt_1, "1"));
  EXPECT_EQ(row(16), text::head_out);
  EXPECT_EQ(row(23), text::prompt_4);
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(console->print_row(), 24);
  EXPECT_EQ(console->print_column(), 1);
}

struct OverflowCase {
  const char* keys;
  std::uint16_t place;
};

TEST_P(DialogueTest, OverflowLeavesTheProductWithItsPlace) {
  const OverflowCase cases[] = {
      {"3E37\r0\r0\r", place::degrees_product},
      {"0\r3E37\r0\r", place::arcminutes_product},
      {"0\r0\r-3E37\r", place::arcseconds_product},
  };
  for (const OverflowCase& c : cases) {
    fake_.emplace();  // a fresh PC for each case
    try {
      run(c.keys);
      ADD_FAILURE() << c.keys << ": no error";
    } catch (const runtime::RunTimeError& error) {
      EXPECT_EQ(error.code, runtime::error::overflow) << c.keys;
      EXPECT_EQ(error.place, c.place) << c.keys;
    }
    // Nothing after the products ran.
    EXPECT_EQ(row(14), "") << c.keys;
    EXPECT_EQ(console->print_row(), 14) << c.keys;
  }
}

TEST_P(DialogueTest, EndOfRedirectedInputAtEachEntryHasTheEntrysPlace) {
  const OverflowCase cases[] = {
      {"1", place::hours_entry},
      {"1\r2", place::minutes_entry},
      {"1\r2\r3", place::seconds_entry},
      {"1\r2\r3\r", place::finish_entry},
  };
  for (const OverflowCase& c : cases) {
    fake_.emplace();  // a fresh PC for each case
    platform().stdin_console = false;
    platform().stdin_bytes = c.keys;
    try {
      run("");
      ADD_FAILURE() << c.keys << ": no error";
    } catch (const runtime::RunTimeError& error) {
      EXPECT_EQ(error.code, runtime::error::input_past_end) << c.keys;
      EXPECT_EQ(error.place, c.place) << c.keys;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Arithmetic, DialogueTest, ::testing::ValuesIn(test::available_backends()),
                         test::BackendTestName());

}  // namespace
}  // namespace loncalc::dialogue
