/*
 * Drives a Console against a fake platform and compares the cells, the screen cursor, the print
 * position and the bytes that come out. A typical test sets a print position, runs one operation
 * and checks where the text and the position ended up. Two conventions run through the expected
 * values: column 81 on an 80-column screen is a pending wrap, where the row is full but the move
 * down has not happened yet, and row 25 lies below the viewport of rows 1 to 24 and does not
 * scroll with it. With standard output redirected, printed items become bytes while clearing and
 * colours still act on the screen.
 */
#include "console/output.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/errors.hpp"
#include "support/screen_helpers.hpp"

namespace loncalc::console {
namespace {

using test::cells;
using test::FakePlatform;
using test::Place;
using test::row_is;
using test::screen_cursor;
using test::trimmed_row;

// Gives each test a fresh fake platform with a console on it, so no position, colour or key line
// state carries over between tests.
class ConsoleOutput : public ::testing::Test {
 protected:
  // The column may be 81, the pending wrap, so this can differ from the screen cursor, which is
  // expected no further right than column 80.
  Place position() const { return {console.print_row(), console.print_column()}; }
  // Marks every row with its own letter so that scrolling can be followed.
  void letter_rows() {
    // Row 1 is filled with A, row 24 with X and row 25 with Y. After one scroll of the viewport,
    // row 1 therefore reads B and row 23 reads X, while Y stays put.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        platform.screen().put(row, column,
                              pc::Cell{static_cast<std::uint8_t>('A' + row - 1), 0x07});
  }

  // Must stay declared before the console: members are constructed in declaration order, and the
  // console is built from the platform.
  FakePlatform platform;
  Console console{platform};
};

// --- the fit rule --------------------------------------------------------------------

struct FitCase {
  // Becomes part of the generated test's name, so it has to be unique in the suite and made of
  // letters and digits without blanks.
  const char* name;
  // Column on row 5 where the item is printed; 81 starts it at a pending wrap.
  int start_column;
  std::string text;
  Separator separator;
  Place first_cell;  // where the text's first character lands
  Place after;       // the print position afterwards
};

// Combines the console fixture with a table row, so each case runs on its own fresh console.
class FitRule : public ConsoleOutput, public ::testing::WithParamInterface<FitCase> {};

// The first cell and the final position are checked separately, because a text that moved down
// whole and one that was split across rows can be told apart by where the first character landed.
TEST_P(FitRule, PlacesTheItem) {
  const FitCase& c = GetParam();
  console.set_print_position(5, c.start_column);
  console.print_text(c.text, c.separator);
  // An empty text has no first character, so the first_cell given in those table rows is a filler
  // that is not compared.
  if (!c.text.empty()) {
    EXPECT_EQ(cells(platform, c.first_cell.row, c.first_cell.column, 1), c.text.substr(0, 1));
  }
  EXPECT_EQ(position(), c.after);
}

// The room is counted up to and including column 80: from column 60 it is 21. 30 characters
// therefore move to row 6 and end before column 31, while 21 stay and leave column 81. 100
// characters fit on no row, so at column 1 they start at once, 80 on row 5 and 20 on row 6, giving
// column 21; from column 5 they first go to a fresh row and end one row lower.
INSTANTIATE_TEST_SUITE_P(
    Items, FitRule,
    ::testing::Values(
        FitCase{"TooLongForTheRoomGoesToTheNextRow",
                60,
                std::string(30, 'x'),
                Separator::none,
                {6, 1},
                {6, 31}},
        FitCase{"ExactlyTheRoomStaysAndLeavesThePendingWrap",
                60,
                std::string(21, 'x'),
                Separator::none,
                {5, 60},
                {5, 81}},
        FitCase{"LongerThanTheScreenAtColumnOneWrapsWithoutALineEndFirst",
                1,
                std::string(100, 'x'),
                Separator::none,
                {5, 1},
                {6, 21}},
        FitCase{"LongerThanTheScreenElsewhereStartsOnAFreshRow",
                5,
                std::string(100, 'x'),
                Separator::none,
                {6, 1},
                {7, 21}},
        FitCase{"EmptyTextAtColumnOneGivesAnEmptyRow", 1, "", Separator::line_end, {5, 1}, {6, 1}},
        FitCase{
            "EmptyTextAtThePendingWrapOnlyAdvances", 81, "", Separator::line_end, {5, 1}, {6, 1}},
        FitCase{
            "EmptyTextWithoutSeparatorChangesNothing", 81, "", Separator::none, {5, 1}, {5, 81}},
        FitCase{
            "AnyItemAtThePendingWrapGoesToTheNextRow", 81, "a", Separator::none, {6, 1}, {6, 2}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The number 22.5 takes six cells: a blank in the sign position, four characters and a trailing
// blank. From column 76 the room is five, so the whole item moves to row 6; from column 75 it is
// exactly six, so it stays and leaves the pending wrap. Counting just the visible digits would
// give the wrong row in the first case.
TEST_F(ConsoleOutput, NumberItemCountsItsSignPositionAndTrailingBlank) {
  console.set_print_position(5, 76);
  console.print_number(22.5f, Separator::none);
  EXPECT_EQ(cells(platform, 6, 1, 6), " 22.5 ");
  // Nothing of the number may be left on the old row: the fit is decided before the first cell is
  // written.
  EXPECT_EQ(trimmed_row(platform, 5), "");
  EXPECT_EQ(position(), (Place{6, 7}));

  console.set_print_position(8, 75);
  console.print_number(22.5f, Separator::none);
  EXPECT_EQ(cells(platform, 8, 75, 6), " 22.5 ");
  EXPECT_EQ(position(), (Place{8, 81}));
}

// The label is 25 characters long and the number takes columns 26 to 31, its sign blank being the
// one gap between them. The 32nd cell compared is untouched screen.
TEST_F(ConsoleOutput, NumberAfterALabelFollowsItDirectly) {
  console.set_print_position(3, 1);
  console.print_text("          Degrees .......", Separator::none);
  console.print_number(22.5f, Separator::line_end);
  EXPECT_EQ(platform.row_text(3).substr(0, 32), "          Degrees ....... 22.5  ");
  EXPECT_EQ(position(), (Place{4, 1}));
}

// Negative zero prints a blank, not a minus, in its sign position, giving three cells. The
// fraction prints its minus there and no zero before the point, giving five, so eight cells are
// compared.
TEST_F(ConsoleOutput, NegativeZeroAndNegativeFractionsKeepTheirSignPosition) {
  console.set_print_position(1, 1);
  console.print_number(-0.0f, Separator::none);
  console.print_number(-0.13f, Separator::none);
  EXPECT_EQ(cells(platform, 1, 1, 8), " 0 -.13 ");
}

// --- character output ----------------------------------------------------------------

TEST_F(ConsoleOutput, FullRowThenLineEndAdvancesOneRow) {
  // 80 characters from column 1 leave column 81 on row 5. The line end uses up that pending wrap
  // and gives row 6, not row 7 with an empty row between.
  console.set_print_position(5, 1);
  console.print_text(std::string(80, 'x'), Separator::line_end);
  EXPECT_EQ(position(), (Place{6, 1}));
  // Without a line end the wrap stays pending on row 6, and the next character, z, carries it out
  // before it is written.
  console.print_text(std::string(80, 'y'), Separator::none);
  console.print_text("z", Separator::none);
  EXPECT_EQ(trimmed_row(platform, 6), std::string(80, 'y'));
  EXPECT_EQ(cells(platform, 7, 1, 1), "z");
  EXPECT_EQ(position(), (Place{7, 2}));
}

// These codes have no control action here: each one fills a single cell, so seven of them lead
// from column 1 to column 8.
TEST_F(ConsoleOutput, GlyphsUseTheAttributeAndControlGlyphsAreCells) {
  console.set_colour(12);
  console.set_print_position(2, 1);
  for (int code : {0, 1, 8, 14, 27, 127, 255}) console.write_char(static_cast<std::uint8_t>(code));
  // Built from a character list because a string literal converted as a C string would stop at the
  // leading zero character.
  const std::string expected = {'\0', '\x01', '\x08', '\x0e', '\x1b', '\x7f', '\xff'};
  EXPECT_EQ(cells(platform, 2, 1, 7), expected);
  for (int column = 1; column <= 7; ++column)
    EXPECT_EQ(platform.screen().cell(2, column).attribute, 0x0C);
  EXPECT_EQ(position(), (Place{2, 8}));
}

// Characters are placed one after another from column 60: 21 fill row 5 and the other 9 go to row
// 6. The same 30 characters through print_text would have moved to row 6 as a whole.
TEST_F(ConsoleOutput, WriteTextHasNoFitRule) {
  console.set_print_position(5, 60);
  console.write_text(std::string(30, 'p'));
  EXPECT_EQ(cells(platform, 5, 60, 21), std::string(21, 'p'));
  EXPECT_EQ(cells(platform, 6, 1, 9), std::string(9, 'p'));
  EXPECT_EQ(position(), (Place{6, 10}));
}

// One control code written at a given place, with the print position expected afterwards.
struct ControlCase {
  const char* name;
  std::uint8_t code;
  Place from;
  Place to;
};

class ControlCode : public ConsoleOutput, public ::testing::WithParamInterface<ControlCase> {};

// The position is compared as it stands, but the screen has no column 81, so for a pending wrap
// the cursor is expected on column 80.
TEST_P(ControlCode, MovesThePrintPositionAndTheCursor) {
  const ControlCase& c = GetParam();
  console.set_print_position(c.from.row, c.from.column);
  console.write_char(c.code);
  EXPECT_EQ(position(), c.to);
  EXPECT_EQ(screen_cursor(platform), (Place{c.to.row, std::min(c.to.column, 80)}));
}

// Tab stops are at columns 1, 9, 17 and so on: from column 5 the next is 9, and from 78 it is 81,
// the pending wrap. Moves to the right and down stop at the end of row 24 instead of scrolling,
// whereas a line end from row 25 lands on row 24. Up and down on row 25 leave the position where
// it is.
INSTANTIATE_TEST_SUITE_P(
    Moves, ControlCode,
    ::testing::Values(ControlCase{"BellStays", 7, {5, 10}, {5, 10}},
                      ControlCase{"TabFromTheStopWritesEight", 9, {5, 1}, {5, 9}},
                      ControlCase{"TabToTheNextStop", 9, {5, 5}, {5, 9}},
                      ControlCase{"TabOnAStopStillWritesOne", 9, {5, 17}, {5, 25}},
                      ControlCase{"TabEndsAtThePendingWrap", 9, {5, 78}, {5, 81}},
                      ControlCase{"TabAtThePendingWrapWrapsFirst", 9, {5, 81}, {6, 9}},
                      ControlCase{"LineFeedIsALineEnd", 10, {5, 10}, {6, 1}},
                      ControlCase{"CarriageReturnIsALineEnd", 13, {5, 10}, {6, 1}},
                      ControlCase{"LineEndFromTheBottomRow", 13, {25, 10}, {24, 1}},
                      ControlCase{"Home", 11, {7, 30}, {1, 1}},
                      ControlCase{"FormFeedClears", 12, {7, 30}, {1, 1}},
                      ControlCase{"RightWithinTheRow", 28, {5, 10}, {5, 11}},
                      ControlCase{"RightPastTheEdge", 28, {5, 80}, {6, 1}},
                      ControlCase{"RightFromThePendingWrap", 28, {5, 81}, {6, 1}},
                      ControlCase{"RightPastTheEdgeOnTheLastViewportRow", 28, {24, 80}, {24, 80}},
                      ControlCase{
                          "RightFromThePendingWrapOnTheLastViewportRow", 28, {24, 81}, {24, 80}},
                      ControlCase{"LeftWithinTheRow", 29, {5, 10}, {5, 9}},
                      ControlCase{"LeftBeforeTheEdge", 29, {5, 1}, {4, 80}},
                      ControlCase{"LeftAtTheTopLeft", 29, {1, 1}, {1, 1}},
                      ControlCase{"LeftFromThePendingWrap", 29, {5, 81}, {5, 80}},
                      ControlCase{"Up", 30, {5, 10}, {4, 10}},
                      ControlCase{"UpOnTheTopRow", 30, {1, 10}, {1, 10}},
                      ControlCase{"UpOnTheBottomRow", 30, {25, 10}, {25, 10}},
                      ControlCase{"Down", 31, {5, 10}, {6, 10}},
                      ControlCase{"DownOnTheLastViewportRow", 31, {24, 10}, {24, 10}},
                      ControlCase{"DownOnTheBottomRow", 31, {25, 10}, {25, 10}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Separates codes that merely move from codes that write. Code 11 goes home, so the four arrows
// after it run from row 1, which is why row 1 is checked as well as row 5.
TEST_F(ConsoleOutput, ControlCodesWriteOnlyWhatTheyMust) {
  letter_rows();
  console.set_print_position(5, 5);
  for (int code : {7, 11, 28, 29, 30, 31}) console.write_char(static_cast<std::uint8_t>(code));
  console.set_print_position(6, 3);
  console.write_char(9);
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_EQ(platform.row_text(5), std::string(80, 'E'));
  // The tab starts at column 3 and blanks columns 3 to 8 to reach the stop at 9, overwriting six
  // letters and leaving the two before it.
  EXPECT_EQ(platform.row_text(6), "FF      " + std::string(72, 'F'));
  EXPECT_EQ(platform.row_text(1), std::string(80, 'A'));
}

// Code 12 has to blank all 25 rows, the bottom one included, in the current attribute and not in
// the one the cells had before.
TEST_F(ConsoleOutput, FormFeedBlanksTheScreenLikeClear) {
  letter_rows();
  console.set_colour(9);
  console.write_char(12);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(row_is(platform, row, ' ', 0x09)) << row;
}

// --- line end and scrolling ----------------------------------------------------------

TEST_F(ConsoleOutput, LineEndOnTheLastViewportRowScrollsAboveTheBottomRow) {
  // Row 1 scrolls out, X moves from row 24 to 23, and the new row 24 is blank in the colour set
  // just before. Y on row 25 shows that the scroll stops above the bottom row.
  letter_rows();
  console.set_colour(14);
  console.set_print_position(24, 5);
  console.end_line();
  EXPECT_EQ(platform.row_text(1), std::string(80, 'B'));
  EXPECT_EQ(platform.row_text(23), std::string(80, 'X'));
  EXPECT_TRUE(row_is(platform, 24, ' ', 0x0E));
  EXPECT_EQ(platform.row_text(25), std::string(80, 'Y'));
  EXPECT_EQ(position(), (Place{24, 1}));
  EXPECT_EQ(screen_cursor(platform), (Place{24, 1}));
}

TEST_F(ConsoleOutput, PendingWrapOnTheLastViewportRowScrolls) {
  letter_rows();
  console.set_print_position(24, 80);
  // The 1 fills column 80 and leaves the wrap pending; the 2 triggers the scroll. The 1 therefore
  // travels up to row 23 with its row, and the 2 starts the new row 24.
  console.write_text("12");
  EXPECT_EQ(platform.row_text(23), std::string(79, 'X') + "1");
  EXPECT_EQ(platform.row_text(24), "2" + std::string(79, ' '));
  EXPECT_EQ(platform.row_text(25), std::string(80, 'Y'));
  EXPECT_EQ(position(), (Place{24, 2}));
}

// The console reports row 24 as soon as it is constructed, but the scroll that makes room waits
// for the first operation, so that constructing a console leaves the screen as it was.
TEST(ConsoleStart, StartOnTheBottomRowMovesUpAndScrollsAtTheFirstOperation) {
  FakePlatform platform;
  // Set before the console is constructed, since the start position is taken from the platform's
  // cursor then.
  platform.display_knob.cursor_row = 25;
  platform.display_knob.cursor_column = 7;
  for (int row = 1; row <= 25; ++row)
    platform.screen().put(row, 1, pc::Cell{static_cast<std::uint8_t>('A' + row - 1), 0x07});
  Console console(platform);
  EXPECT_EQ(console.print_row(), 24);
  EXPECT_EQ(console.print_column(), 7);
  EXPECT_EQ(cells(platform, 1, 1, 1), "A");  // nothing done before the first operation

  console.print_text("hi", Separator::none);
  EXPECT_EQ(cells(platform, 1, 1, 1), "B");
  EXPECT_EQ(cells(platform, 23, 1, 1), "X");
  // Row 24 is a fresh blank row after the scroll, and the text keeps the starting column 7 on it.
  EXPECT_EQ(cells(platform, 24, 1, 1), " ");
  EXPECT_EQ(cells(platform, 24, 7, 2), "hi");
  EXPECT_EQ(cells(platform, 25, 1, 1), "Y");
}

// Size and position come from the platform, and construction by itself neither takes the display
// over nor presents anything.
TEST(ConsoleStart, StateAtStart) {
  FakePlatform platform(40, 43);
  platform.display_knob.cursor_row = 12;
  platform.display_knob.cursor_column = 3;
  Console console(platform);
  EXPECT_EQ(console.width(), 40);
  EXPECT_EQ(console.height(), 43);
  EXPECT_EQ(console.print_row(), 12);
  EXPECT_EQ(console.print_column(), 3);
  EXPECT_EQ(console.attribute(), 0x07);
  EXPECT_EQ(console.target(), Target::screen);
  EXPECT_FALSE(console.display_used());
  EXPECT_FALSE(platform.taken_over);
  EXPECT_EQ(platform.presents, 0);

  // The flag is changed after the first console was built, so a second one is constructed to read
  // it.
  platform.stdout_console = false;
  EXPECT_EQ(Console(platform).target(), Target::standard_output);
}

// Even an operation that writes no glyph takes the display over.
TEST_F(ConsoleOutput, FirstOperationTakesTheDisplayOverAndHidesTheCursor) {
  console.end_line();
  EXPECT_TRUE(platform.taken_over);
  EXPECT_TRUE(console.display_used());
  EXPECT_EQ(platform.screen().cursor_shape(), pc::CursorShape::hidden);
}

TEST_F(ConsoleOutput, EachOperationPresentsOnce) {
  // 200 characters cannot fit on one row, yet the wraps in between must not cause presents of
  // their own.
  console.print_text(std::string(200, 'x'), Separator::line_end);
  EXPECT_EQ(platform.presents, 1);
  console.print_number(1.5f, Separator::line_end);
  EXPECT_EQ(platform.presents, 2);
  {
    // While this guard lives, operations inside the block are gathered without a present; its
    // destructor at the closing brace does the single one, taking the count from 2 to 3.
    Console::Update update(console);
    console.write_text("abc");
    console.end_line();
    EXPECT_EQ(platform.presents, 2);
  }
  EXPECT_EQ(platform.presents, 3);
}

// --- clear and colours ---------------------------------------------------------------

TEST_F(ConsoleOutput, ClearAfterColourTwelveBlanksEveryRowInItsAttribute) {
  letter_rows();
  console.set_print_position(9, 40);
  console.set_colour(12);
  console.clear_screen();
  // Row 25 is included: clearing reaches the row that scrolling leaves alone.
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(row_is(platform, row, ' ', 0x0C)) << row;
  EXPECT_EQ(position(), (Place{1, 1}));
  EXPECT_EQ(screen_cursor(platform), (Place{1, 1}));
  EXPECT_EQ(console.attribute(), 0x0C);
}

// A colour change applies to cells written later; those already on the screen keep the attribute
// they were written with.
TEST_F(ConsoleOutput, CellsKeepTheirAttributeWhenTheColourChanges) {
  console.set_print_position(1, 1);
  console.print_text("a", Separator::none);
  console.set_colour(14);
  console.print_text("b", Separator::none);
  EXPECT_EQ(platform.screen().cell(1, 1).attribute, 0x07);
  EXPECT_EQ(platform.screen().cell(1, 2).attribute, 0x0E);
}

// An empty value stands for an argument left out, which keeps the earlier setting. That is
// different from 0, which is a colour.
struct ColourCall {
  std::optional<int> foreground;
  std::optional<int> background;
  std::optional<int> border;
};

struct ColourCase {
  const char* name;
  // Applied in order on one console, so a later call can show what it keeps from an earlier one;
  // the attribute is compared after the last.
  std::vector<ColourCall> calls;
  std::uint8_t attribute;
};

class SetColour : public ConsoleOutput, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(SetColour, GivesTheAttribute) {
  for (const ColourCall& call : GetParam().calls)
    console.set_colour(call.foreground, call.background, call.border);
  EXPECT_EQ(console.attribute(), GetParam().attribute);
}

// The low four bits hold the foreground, the next three the background modulo 8, and the top bit
// is set for foregrounds 16 to 31. So 20 is 16 + 4 and gives 0x84, background 9 becomes 1 and
// gives 0x17 with foreground 7, and 31 with 15 gives 0xFF. The border does not show in the
// attribute.
INSTANTIATE_TEST_SUITE_P(
    Calls, SetColour,
    ::testing::Values(
        ColourCase{"Yellow", {{14, {}, {}}}, 0x0E}, ColourCase{"LightBlue", {{9, {}, {}}}, 0x09},
        ColourCase{"Background", {{7, 1, {}}}, 0x17},
        ColourCase{"ForegroundOnlyKeepsTheBackground", {{7, 1, {}}, {14, {}, {}}}, 0x1E},
        ColourCase{"BackgroundOnlyKeepsTheForeground", {{14, {}, {}}, {{}, 4, {}}}, 0x4E},
        ColourCase{"BrightBackgroundIsTakenModEight", {{7, 9, {}}}, 0x17},
        ColourCase{"SixteenToThirtyOneBlink", {{20, {}, {}}}, 0x84},
        ColourCase{"HighestOfAll", {{31, 15, 15}}, 0xFF},
        ColourCase{"BorderOnlyKeepsTheColours", {{14, 2, {}}, {{}, {}, 5}}, 0x2E},
        ColourCase{"Zero", {{0, 0, 0}}, 0x00}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A call that must be refused as a whole, even where some of its arguments are in range.
struct BadColourCase {
  const char* name;
  ColourCall call;
};

class SetColourRefused : public ConsoleOutput,
                         public ::testing::WithParamInterface<BadColourCase> {};

TEST_P(SetColourRefused, RaisesIllegalFunctionCallAndChangesNothing) {
  // Valid colours come first, giving 0x19, so that any part of the refused call that was stored
  // would show.
  console.set_colour(9, 1, 3);
  console.set_print_position(4, 1);
  const ColourCall& call = GetParam().call;
  try {
    console.set_colour(call.foreground, call.background, call.border);
    // Reached when the call returns normally; without it, a call that raised nothing could pass
    // unnoticed.
    FAIL() << "no error raised";
  } catch (const runtime::RunTimeError& error) {
    EXPECT_EQ(error.code, runtime::error::illegal_function_call);
  }
  EXPECT_EQ(console.attribute(), 0x19);
  // The kept colours are unchanged too: a foreground-only call keeps the
  // earlier background.
  console.set_colour(14);
  // Background 1 and the new foreground 14 give 0x1E. Had the call with 4, 2 and 300 stored its
  // background before rejecting the border, this would be 0x2E.
  EXPECT_EQ(console.attribute(), 0x1E);
}

// The last two cases put good values before the bad one, which catches arguments being stored
// before all of them are checked.
INSTANTIATE_TEST_SUITE_P(Calls, SetColourRefused,
                         ::testing::Values(BadColourCase{"NoArgument", {{}, {}, {}}},
                                           BadColourCase{"ForegroundThirtyTwo", {32, {}, {}}},
                                           BadColourCase{"BackgroundSixteen", {{}, 16, {}}},
                                           BadColourCase{"BorderSixteen", {{}, {}, 16}},
                                           BadColourCase{"NegativeForeground", {-1, {}, {}}},
                                           BadColourCase{"GoodForegroundBadBackground",
                                                         {4, 16, {}}},
                                           BadColourCase{"GoodColoursBadBorder", {4, 2, 300}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// --- the screen cursor ---------------------------------------------------------------

TEST_F(ConsoleOutput, HiddenCursorStaysWhileARowIsWritten) {
  // The line end puts the hidden cursor on row 4, column 1. The five glyphs then move the print
  // position to column 6 but leave the cursor behind, so the two are expected to differ.
  console.set_print_position(3, 1);
  console.end_line();
  console.print_text("hello", Separator::none);
  EXPECT_EQ(screen_cursor(platform), (Place{4, 1}));
  EXPECT_EQ(position(), (Place{4, 6}));
}

// With the cursor shown at column 10, the a moves it to 11 and hides it. The b is then written
// under a hidden cursor, which stays at 11 while the print position goes on to 12.
TEST_F(ConsoleOutput, FirstGlyphAfterTheShownCursorTakesItAlongAndHidesIt) {
  console.set_print_position(3, 10);
  console.show_cursor(pc::CursorShape::underline);
  EXPECT_EQ(screen_cursor(platform), (Place{3, 10}));
  EXPECT_EQ(platform.screen().cursor_shape(), pc::CursorShape::underline);
  console.print_text("ab", Separator::none);
  EXPECT_EQ(screen_cursor(platform), (Place{3, 11}));
  EXPECT_EQ(platform.screen().cursor_shape(), pc::CursorShape::hidden);
  EXPECT_EQ(position(), (Place{3, 12}));
}

// The print position may be column 81, but the cursor is held on column 80, both when the position
// is set and when the cursor is shown.
TEST_F(ConsoleOutput, PendingWrapPutsTheCursorOnTheLastColumn) {
  console.set_print_position(3, 81);
  EXPECT_EQ(screen_cursor(platform), (Place{3, 80}));
  console.show_cursor(pc::CursorShape::block);
  EXPECT_EQ(screen_cursor(platform), (Place{3, 80}));
  EXPECT_EQ(platform.screen().cursor_shape(), pc::CursorShape::block);
  console.hide_cursor();
  EXPECT_EQ(platform.screen().cursor_shape(), pc::CursorShape::hidden);
}

// --- the report's line end -----------------------------------------------------------

TEST_F(ConsoleOutput, ReportLineEndNeverGoesBelowTheViewportAndNeverScrolls) {
  // The letters prove that nothing scrolled: after line ends from rows 24 and 25, row 1 still
  // reads A and row 24 still reads X. An ordinary line end on row 24 would have shifted them.
  letter_rows();
  console.set_print_position(5, 30);
  console.report_line_end();
  EXPECT_EQ(position(), (Place{6, 1}));
  console.set_print_position(24, 30);
  console.report_line_end();
  EXPECT_EQ(position(), (Place{24, 1}));
  // From the bottom row the position goes up to row 24, back into the viewport.
  console.set_print_position(25, 30);
  console.report_line_end();
  EXPECT_EQ(position(), (Place{24, 1}));
  EXPECT_EQ(platform.row_text(1), std::string(80, 'A'));
  EXPECT_EQ(platform.row_text(24), std::string(80, 'X'));
}

// The console's own row goes from 3 to 4, but with the display not yet used there is no takeover
// and no present.
TEST(ConsoleStart, ReportLineEndBeforeTheDisplayIsUsedLeavesTheTerminalAlone) {
  FakePlatform platform;
  platform.display_knob.cursor_row = 3;
  Console console(platform);
  console.report_line_end();
  EXPECT_EQ(console.print_row(), 4);
  EXPECT_FALSE(platform.taken_over);
  EXPECT_EQ(platform.presents, 0);
}

// --- printing to standard output -----------------------------------------------------

class RedirectedOutput : public ::testing::Test {
 protected:
  // The flag is cleared in the constructor, so it is already set when the console member declared
  // after the platform is built and picks its target.
  struct Redirected : FakePlatform {
    Redirected() { stdout_console = false; }
  };
  Redirected platform;
  Console console{platform};
};

// The expected bytes follow the calls: the clear adds none, the empty item gives a bare line end,
// label and number join without a gap, and the last call ends an empty line.
TEST_F(RedirectedOutput, ItemsAndLineEndsBecomeBytesWithCarriageReturnLineFeed) {
  console.clear_screen();
  console.print_text("", Separator::line_end);
  console.print_text("  HOURS", Separator::none);
  console.print_number(-7.25f, Separator::line_end);
  console.end_line();
  EXPECT_EQ(platform.stdout_bytes, "\r\n  HOURS-7.25 \r\n\r\n");
  // 25 blank rows joined by 24 line feeds: none of the printed items reached the screen, and the
  // print position stays where the clear put it.
  EXPECT_EQ(platform.screen_text(), std::string(24, '\n'));
  EXPECT_EQ(console.print_row(), 1);
  EXPECT_EQ(console.print_column(), 1);
}

// The line is counted as 80 columns: 70 + 10 fill it exactly, so the c starts a new line. The 100
// characters exceed the room after the c and also get a fresh line, but they are not broken at
// column 80, as no wrap is written into the bytes.
TEST_F(RedirectedOutput, FitRuleUsesTheColumnOfStandardOutput) {
  console.print_text(std::string(70, 'a'), Separator::none);
  console.print_text(std::string(10, 'b'), Separator::none);  // exactly the room
  console.print_text("c", Separator::none);
  console.print_text(std::string(100, 'd'), Separator::line_end);
  EXPECT_EQ(platform.stdout_bytes, std::string(70, 'a') + std::string(10, 'b') + "\r\nc\r\n" +
                                       std::string(100, 'd') + "\r\n");
}

// Redirection affects printed items; colour and clear still reach all the way to row 25 and add no
// bytes.
TEST_F(RedirectedOutput, ClearAndColourStillActOnTheScreen) {
  console.set_colour(12);
  console.clear_screen();
  EXPECT_TRUE(row_is(platform, 1, ' ', 0x0C));
  EXPECT_TRUE(row_is(platform, 25, ' ', 0x0C));
  EXPECT_EQ(platform.stdout_bytes, "");
}

// The bell is both sent as a byte in its place between the letters and sounded once on the
// platform.
TEST_F(RedirectedOutput, BellGoesOutInOrder) {
  console.write_text("a\x07");
  console.write_text("b");
  // The literal is split because a hexadecimal escape takes in all the hex digits that follow, and
  // b is one: joined up, it would be read as a single character.
  EXPECT_EQ(platform.stdout_bytes,
            "a\x07"
            "b");
  EXPECT_EQ(platform.beeps, 1);
}

// --- the key line --------------------------------------------------------------------

TEST_F(ConsoleOutput, KeyLineShowsTheLabelsAndKeepsThePosition) {
  console.set_colour(14);
  console.set_print_position(7, 12);
  // Switches the key line to its other state, so the same call turns it on here and off at the
  // end. Drawing on row 25 must leave the print position and cursor on row 7.
  console.switch_key_line();
  EXPECT_TRUE(console.key_line_on());
  std::string labels;
  // Ten labels of eight columns fill the 80 exactly. The two digits of 10 leave six blanks instead
  // of seven, and that label starts at column 73.
  for (int key = 1; key <= 10; ++key) {
    std::string label = std::to_string(key);
    labels += label + std::string(8 - label.size(), ' ');
  }
  EXPECT_EQ(platform.row_text(25), labels);
  EXPECT_EQ(platform.screen().cell(25, 73).attribute, 0x0E);
  EXPECT_EQ(platform.screen().cell(25, 80).attribute, 0x0E);
  EXPECT_EQ(position(), (Place{7, 12}));
  EXPECT_EQ(screen_cursor(platform), (Place{7, 12}));

  console.clear_screen();  // while on, clearing redraws the labels
  EXPECT_EQ(platform.row_text(25), labels);

  // Turning it off blanks row 25 in the current attribute, not in the default one.
  console.switch_key_line();
  EXPECT_FALSE(console.key_line_on());
  EXPECT_TRUE(row_is(platform, 25, ' ', 0x0E));
}

// The labels keep their eight columns on a narrower screen, so 40 columns hold five of them and
// keys 6 to 10 are left out.
TEST(ConsoleKeyLine, FortyColumnsHaveFiveLabels) {
  FakePlatform platform(40, 25);
  Console console(platform);
  console.switch_key_line();
  EXPECT_EQ(platform.row_text(25), "1       2       3       4       5       ");
}

}  // namespace
}  // namespace loncalc::console
