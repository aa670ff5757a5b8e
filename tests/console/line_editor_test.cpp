/*
 * Runs LineEditor against a fake keyboard and screen and compares the returned line, the echo, the
 * cursor, the beeps and what the host was shown. Keys are queued first; the prompt is then written
 * and read_line() takes the keys until ENTER or a break ends the entry. In the Editor fixture the
 * prompt starts at row 5, column 1, so after the default "P> " line index n sits in column 4 + n.
 * How keys are queued matters: keys typed singly are each waited for, while pasted or batched ones
 * are taken together as runs. A last group replays pseudo-random scripts and rebuilds the expected
 * screen from the returned line.
 */
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/errors.hpp"
#include "support/entry_fixture.hpp"

namespace loncalc::console {
namespace {

using test::cells;
using test::Place;
using test::screen_cursor;
using test::trimmed_row;
using test::WatchedPlatform;
namespace keys = test::pc_key;

// A step of a key script: a text typed key by key, or one key.
struct Step {
  // Implicit, so that texts and keys can be mixed in one brace list. Each character becomes a key
  // of its own with scan code 0, and the terminating NUL is not typed.
  Step(const char* text) {  // NOLINT(google-explicit-constructor): reads as a script
    for (const char* c = text; *c != '\0'; ++c)
      keys.push_back({0x00, static_cast<std::uint8_t>(*c)});
  }
  // Also implicit, which is why a raw key in the tables has double braces: in {{0x23, 0x08}} the
  // inner pair is the key (scan code, then character) and the outer pair the Step.
  Step(pc::Key key) : keys{key} {}  // NOLINT(google-explicit-constructor)
  std::vector<pc::Key> keys;
};

// The letters a..z over and over, so that every cell of a long line tells
// where it came from.
std::string letters(std::size_t count) {
  // The period of 26 divides neither 40 nor 80, so a row of text shown one row too high or too low
  // cannot look right by chance.
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + i % 26));
  return text;
}

// The print position starts away from the top left corner, so that a position computed from the
// screen's corner instead of the prompt would show.
class Editor : public ::testing::Test {
 protected:
  Editor() {
    console.clear_screen();
    console.set_print_position(5, 1);
  }

  // Queues the keys one at a time, unlike paste() and batch(). Nothing is edited yet: the keys are
  // consumed when edit() runs, so this has to be called first.
  void type(std::initializer_list<Step> steps) {
    for (const Step& step : steps)
      for (pc::Key key : step.keys) platform.keyboard.key(key);
  }

  // The prompt goes through the same console just before the read, because the line begins
  // wherever the prompt leaves the print position. The queued keys have to end the entry, with
  // ENTER or a break.
  std::string edit(std::string_view prompt = "P> ") {
    console.write_text(prompt);
    return LineEditor(console).read_line();
  }

  Place position() const { return {console.print_row(), console.print_column()}; }
  // Where the cursor stood when the editor waited for the final key. The entry must have waited at
  // least once, since back() needs a recorded wait.
  Place last_wait() const { return platform.waits.back().cursor; }

  // Declared before the console, which is built on a reference to it; members are constructed in
  // this order.
  WatchedPlatform platform;
  Console console{platform};
};

// --- editing actions ----------------------------------------------------------------

struct EditCase {
  const char* name;
  // Without the closing ENTER, which the test adds itself.
  std::vector<Step> steps;
  std::string line;
  int cursor;  // index at ENTER
};

class EditingAction : public Editor, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditingAction, GivesTheLineAndTheCursor) {
  const EditCase& c = GetParam();
  for (const Step& step : c.steps)
    for (pc::Key key : step.keys) platform.keyboard.key(key);
  // Typed singly, so the last recorded wait is the one for ENTER and shows the state after all the
  // steps.
  platform.keyboard.key(keys::enter);
  EXPECT_EQ(edit(), c.line);
  std::string shown = "P> " + c.line;
  // trimmed_row() carries no trailing blanks, so they come off here too: for the line "  " the row
  // is compared with "P>". The prompt is never blank, so there is always a character to find.
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(trimmed_row(platform, 5), shown);
  EXPECT_EQ(last_wait(), (Place{5, 4 + c.cursor}));
  // ENTER leaves the print position at the cursor, not after the text: "abc" with Home and "x"
  // ends at column 5, though the text runs to column 6.
  EXPECT_EQ(position(), (Place{5, 4 + c.cursor}));
  EXPECT_EQ(platform.beeps, 0);
  // The host was shown the same line and cursor before the wait for ENTER.
  ASSERT_FALSE(platform.entries.empty());
  EXPECT_EQ(platform.entries.back(),
            (test::ShownEntry{c.line, static_cast<std::size_t>(c.cursor), false}));
}

// Tab goes to the next multiple of eight counted from the line's start: at index 3 it adds five
// blanks. It obeys the mode: from index 0 of "abcdefghij" it overwrites a to h, while after Ins it
// pushes the text right. Words are runs of letters and digits, so a period separates: from the end
// of "12.5 xy" the previous word starts at 5, then at 3. The names become test names, which allow
// no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditingAction,
    ::testing::Values(
        EditCase{"Typing", {"12.5"}, "12.5", 4},
        EditCase{"BackspaceRemovesLeft", {"abc", keys::backspace}, "ab", 2},
        EditCase{"BackspaceInTheMiddle", {"abc", keys::left, keys::backspace}, "ac", 1},
        EditCase{"BackspaceAtZeroRemovesTheFirst", {"abc", keys::home, keys::backspace}, "bc", 0},
        EditCase{"BackspaceOnAnEmptyLine", {keys::backspace}, "", 0},
        EditCase{"CtrlH", {"abc", {{0x23, 0x08}}}, "ab", 2},
        EditCase{"DelUnderTheCursor", {"abc", keys::home, keys::del}, "bc", 0},
        EditCase{"DelAtTheEnd", {"abc", keys::del}, "abc", 3},
        EditCase{"TabAtZeroAddsEight", {keys::tab}, "        ", 8},
        EditCase{"TabAtThreeAddsFive", {"abc", keys::tab, "x"}, "abc     x", 9},
        EditCase{"TabAtEightAddsEight", {"abcdefgh", keys::tab, "x"}, "abcdefgh        x", 17},
        EditCase{"TabOverwrites", {"abcdefghij", keys::home, keys::tab}, "        ij", 8},
        EditCase{"TabInserts", {"abc", keys::home, keys::ins, keys::tab}, "        abc", 8},
        EditCase{"HomeThenOverwrite", {"abc", keys::home, "x"}, "xbc", 1},
        EditCase{"End", {"abc", keys::home, keys::end, "d"}, "abcd", 4},
        EditCase{"CtrlKAndCtrlN", {"abc", {{0x25, 0x0B}}, "x", {{0x31, 0x0E}}}, "xbc", 3},
        EditCase{"LeftAtZeroDoesNothing", {keys::left, "a"}, "a", 1},
        EditCase{"LeftThenOverwrite", {"abc", keys::left, keys::left, "x"}, "axc", 2},
        EditCase{"RightAtTheEndAddsABlank", {"ab", keys::right, "c"}, "ab c", 4},
        EditCase{"RightInside", {"abc", keys::home, keys::right, "x"}, "axc", 2},
        EditCase{"RightTwiceAtTheEnd", {keys::right, keys::right}, "  ", 2},
        EditCase{"NextWord", {"ab  cd ef", keys::home, keys::ctrl_right, "X"}, "ab  Xd ef", 5},
        EditCase{"NextWordTwice",
                 {"ab  cd ef", keys::home, keys::ctrl_right, keys::ctrl_right},
                 "ab  cd ef",
                 7},
        EditCase{"NextWordStopsAtTheEnd", {"ab..", keys::home, keys::ctrl_right}, "ab..", 4},
        EditCase{"NextWordCtrlF", {"1.5 x", keys::home, {{0x21, 0x06}}}, "1.5 x", 2},
        EditCase{"PreviousWord", {"ab  cd", keys::ctrl_left, "X"}, "ab  Xd", 5},
        EditCase{"PreviousWordFromInsideAWord", {"abcd", keys::left, keys::ctrl_left}, "abcd", 0},
        EditCase{"PreviousWordOverPunctuation",
                 {"12.5 xy", keys::ctrl_left, keys::ctrl_left},
                 "12.5 xy",
                 3},
        EditCase{"PreviousWordCtrlB", {"ab cd", {{0x30, 0x02}}}, "ab cd", 3},
        EditCase{"PreviousWordAtZero", {"  ab", keys::home, keys::ctrl_left}, "  ab", 0},
        EditCase{"EraseToTheEnd", {"abcdef", keys::left, keys::left, keys::ctrl_end}, "abcd", 4},
        EditCase{"EraseToTheEndCtrlE", {"abcdef", keys::home, {{0x12, 0x05}}}, "", 0},
        EditCase{"EscErasesTheLine", {"abc", keys::left, keys::esc, "1"}, "1", 1},
        EditCase{"CtrlUErasesTheLine", {"abc", keys::ctrl_u}, "", 0},
        EditCase{"CtrlJDoesNothing", {"ab", keys::ctrl_j, "c"}, "abc", 3},
        EditCase{
            "InsThenTypingShifts", {"abc", keys::home, keys::right, keys::ins, "xy"}, "axybc", 3},
        EditCase{
            "InsTwiceOverwritesAgain", {"abc", keys::home, keys::ins, keys::ins, "x"}, "xbc", 1},
        EditCase{"CtrlRIsIns", {"abc", keys::home, {{0x13, 0x12}}, "x"}, "xabc", 1},
        EditCase{"GreyArrowOfTheEnhancedKeyboard", {"abc", keys::grey_left, "x"}, "abx", 3},
        EditCase{"CtrlAIsTypedAsItsGlyph", {"1", keys::ctrl_a}, "1\x01", 2},
        EditCase{"CtrlZIsTyped", {keys::ctrl_z}, "\x1a", 1},
        EditCase{"CtrlBackspaceIsTyped", {{{0x0E, 0x7F}}}, "\x7f", 1},
        EditCase{"CharacterFDIsDropped", {"1", {{0x00, 0xFD}}, "2"}, "12", 2},
        EditCase{"FunctionKeysDoNothing",
                 {"1", keys::f1, keys::f10, keys::f11, keys::f12, "2"},
                 "12",
                 2},
        EditCase{"UnknownKeysAreDropped", {"1", {{0x4C, 0x00}}, {{0x01, 0x00}}, "2"}, "12", 2}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(Editor, KeysWithoutAnActionBeepAndChangeNothing) {
  const pc::Key beepers[] = {keys::alt_a,
                             keys::alt_m,
                             keys::page_up,
                             keys::page_down,
                             keys::up,
                             keys::down,
                             keys::ctrl_g,
                             keys::ctrl_home,
                             keys::ctrl_page_down,
                             {0x0F, 0x00} /* Shift-Tab */,
                             {0x0C, 0x1E} /* Ctrl-^ */,
                             {0x87, 0x00} /* Shift-F11 */};
  // The cursor is left on the "2", so the "x" after the silent or beeping keys lands there only if
  // none of them moved the cursor, altered the line or turned on insert mode.
  type({"12", keys::left});
  for (pc::Key key : beepers) platform.keyboard.key(key);
  type({"x", keys::enter});
  EXPECT_EQ(edit(), "1x");
  EXPECT_EQ(platform.beeps, static_cast<int>(std::size(beepers)));
}

// The host hears of the line only when the editor is about to wait: a pasted
// batch is shown once, whole, and every wait with no key waiting has it.
TEST_F(Editor, ShowsTheHostTheLineBeforeEachWait) {
  type({"ab", keys::left});
  platform.keyboard.paste("xyz");
  type({keys::enter});
  EXPECT_EQ(edit(), "axyz");
  // Left moves the cursor to index 1, and the pasted "xyz" then overwrites the "b" and runs on to
  // index 4. No entry shows "ax" or "axy", as there was no wait inside the batch.
  const std::vector<test::ShownEntry> expected = {
      {"", 0, false}, {"a", 1, false}, {"ab", 2, false}, {"ab", 1, false}, {"axyz", 4, false},
  };
  EXPECT_EQ(platform.entries, expected);
}

TEST_F(Editor, CursorShapeShowsTheModeWhileWaitingAndIsHiddenAfter) {
  type({"a", keys::ins, "b", keys::enter});
  edit();
  // One wait before each of the four keys, so waits[n] shows the state left by the first n keys.
  // waits[2] follows Ins: the shape has changed and the cursor has not moved.
  ASSERT_EQ(platform.waits.size(), 4u);
  EXPECT_EQ(platform.waits[0].shape, pc::CursorShape::underline);
  EXPECT_EQ(platform.waits[0].cursor, (Place{5, 4}));
  EXPECT_EQ(platform.waits[1].shape, pc::CursorShape::underline);
  EXPECT_EQ(platform.waits[1].cursor, (Place{5, 5}));
  EXPECT_EQ(platform.waits[2].shape, pc::CursorShape::block);
  EXPECT_EQ(platform.waits[2].cursor, (Place{5, 5}));
  EXPECT_EQ(platform.waits[3].shape, pc::CursorShape::block);
  EXPECT_EQ(platform.waits[3].cursor, (Place{5, 6}));
  EXPECT_EQ(platform.screen().cursor_shape(), pc::CursorShape::hidden);
}

// The mode cannot be read from the returned line here, so it is taken from the cursor shape:
// underline for overwrite, block for insert.
struct ModeCase {
  const char* name;
  pc::Key key;
  bool switches_off;
};

class InsertModeAfter : public Editor, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(InsertModeAfter, TheKey) {
  // Two Lefts put the cursor on the "c" at index 3, with text on both sides, so that movement and
  // erasing have something to act on. Ins comes after them, because Left itself would switch
  // insert mode off again.
  type({"ab cd", keys::left, keys::left, keys::ins, GetParam().key, keys::enter});
  edit();
  EXPECT_EQ(platform.waits.back().shape,
            GetParam().switches_off ? pc::CursorShape::underline : pc::CursorShape::block);
}

// Having no visible effect does not decide the mode: Ctrl-J leaves line and cursor alone yet ends
// insert mode, while Up, which beeps, and F1, which is silent, keep it.
INSTANTIATE_TEST_SUITE_P(
    Keys, InsertModeAfter,
    ::testing::Values(ModeCase{"Home", keys::home, true}, ModeCase{"End", keys::end, true},
                      ModeCase{"Left", keys::left, true}, ModeCase{"Right", keys::right, true},
                      ModeCase{"NextWord", keys::ctrl_right, true},
                      ModeCase{"PreviousWord", keys::ctrl_left, true},
                      ModeCase{"EraseToTheEnd", keys::ctrl_end, true},
                      ModeCase{"Esc", keys::esc, true}, ModeCase{"CtrlJ", keys::ctrl_j, true},
                      ModeCase{"Backspace", keys::backspace, false},
                      ModeCase{"Del", keys::del, false}, ModeCase{"Tab", keys::tab, false},
                      ModeCase{"KeyLine", keys::ctrl_t, false}, ModeCase{"Up", keys::up, false},
                      ModeCase{"FunctionKey", keys::f1, false},
                      ModeCase{"Typing", {0x00, 'x'}, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

// --- runs and the limit --------------------------------------------------------------

TEST_F(Editor, TwoHundredFiftyFiveTypedFillTheLineAndTheNextBeepsInOverwrite) {
  platform.keyboard.type(std::string(255, '1'));
  // The "2" would be character 256 and is refused with the one beep. The "x" at index 0 replaces a
  // character, so the full line still takes it.
  type({"2", keys::home, "x", keys::enter});
  EXPECT_EQ(edit(), "x" + std::string(254, '1'));
  EXPECT_EQ(platform.beeps, 1);
}

TEST_F(Editor, TwoHundredFiftyFiveTypedFillTheLineAndTheNextBeepsInInsert) {
  type({keys::ins});
  platform.keyboard.type(std::string(255, '1'));
  type({"2", keys::home, "x", keys::enter});  // Home is back in overwrite
  EXPECT_EQ(edit(), "x" + std::string(254, '1'));
  // In insert mode the "x" would have needed a 256th place as well, and there would be a second
  // beep.
  EXPECT_EQ(platform.beeps, 1);
}

TEST_F(Editor, OverwriteNearTheLimitDependsOnTheCursorNotTheLength) {
  platform.keyboard.type(std::string(255, '1'));
  type({keys::left, keys::left});
  // From index 253 these two replace the last two characters and bring the cursor to 255. The line
  // was already full, so a check on its length alone would have refused them.
  platform.keyboard.paste("ab");
  platform.keyboard.paste("cd");  // would pass index 255
  type({keys::enter});
  EXPECT_EQ(edit(), std::string(253, '1') + "ab");
  EXPECT_EQ(platform.beeps, 1);
}

TEST_F(Editor, BurstThatDoesNotFitIsRefusedWhole) {
  platform.keyboard.type(std::string(250, '1'));
  // Ten keys waiting together make one run. 250 + 10 passes 255, so not even the five that have
  // room are taken, and the run beeps once.
  platform.keyboard.paste(std::string(10, '2'));
  type({keys::enter});
  EXPECT_EQ(edit(), std::string(250, '1'));
  EXPECT_EQ(platform.beeps, 1);
}

// A function key or a beep key puts the pending run into the line first:
// the characters after it make a run of their own, refused by itself here.
struct RunBreakCase {
  const char* name;
  pc::Key key;
  // The total for the entry: the refused "b" gives one, and a key that beeps by itself adds
  // another.
  int beeps;
};

class KeyBetweenTypedCharacters : public Editor,
                                  public ::testing::WithParamInterface<RunBreakCase> {};

TEST_P(KeyBetweenTypedCharacters, EndsTheRunBeforeIt) {
  platform.keyboard.type(std::string(254, '1'));
  // The "a" is character 255 and fits, and the "b" does not. Were the two joined into one run
  // across the key, 254 + 2 would be refused whole and the "a" would be missing.
  platform.keyboard.batch({pc::Key{0x1E, 'a'}, GetParam().key, pc::Key{0x30, 'b'}});
  type({keys::enter});
  EXPECT_EQ(edit(), std::string(254, '1') + "a");
  EXPECT_EQ(platform.beeps, GetParam().beeps);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyBetweenTypedCharacters,
                         ::testing::Values(RunBreakCase{"F1", keys::f1, 1},
                                           RunBreakCase{"CtrlTwoABeepKey", pc::Key{0x03, 0x00}, 2}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(Editor, SameCharactersTypedSinglyFillUpToTheLimit) {
  platform.keyboard.type(std::string(250, '1'));
  // The same ten characters as in the burst above, but each is a run of its own: five reach 255
  // and the other five beep one by one.
  platform.keyboard.type(std::string(10, '2'));
  type({keys::enter});
  EXPECT_EQ(edit(), std::string(250, '1') + std::string(5, '2'));
  EXPECT_EQ(platform.beeps, 5);
}

TEST_F(Editor, PastedTextArrivesInRunsOfSixteen) {
  // Sixteen runs of 16. Fifteen make 240 characters; the last would give 256, one too many, and is
  // dropped whole with a single beep.
  platform.keyboard.paste(std::string(256, '7'));
  type({keys::enter});
  EXPECT_EQ(edit(), std::string(240, '7'));
  EXPECT_EQ(platform.beeps, 1);
}

TEST_F(Editor, TabNearTheLimitIsRefusedWhole) {
  platform.keyboard.type(std::string(250, '1'));
  type({keys::tab});  // six blanks would pass 255
  // Three Backspaces bring the length to 247, from where the next tab stop, 248, is one blank away
  // and fits.
  type({keys::backspace, keys::backspace, keys::backspace, keys::tab, keys::enter});
  EXPECT_EQ(edit(), std::string(247, '1') + " ");
  EXPECT_EQ(platform.beeps, 1);
}

TEST_F(Editor, BlankOfRightAtTheEndJoinsTheCharactersTypedAhead) {
  platform.keyboard.type(std::string(254, '1'));
  // The blank that Right adds at the end of the line is held with the typed characters, so this
  // run is refused with one beep and the line stays at 254.
  platform.keyboard.batch({keys::right, {0x00, 'a'}});  // one run " a": too long
  type({keys::right, "a", keys::enter});                // the blank fits, "a" does not
  EXPECT_EQ(edit(), std::string(254, '1') + " ");
  EXPECT_EQ(platform.beeps, 2);
}

// --- the echo over several rows ------------------------------------------------------

TEST_F(Editor, TextPassingTheRightEdgeContinuesOnTheNextRow) {
  const std::string text = letters(100);
  platform.keyboard.paste(text);
  // The prompt's 3 cells and 77 letters fill row 5. The other 23 go to row 6, which puts the
  // cursor in column 24.
  type({keys::enter});
  EXPECT_EQ(edit(), text);
  EXPECT_EQ(platform.row_text(5), "P> " + text.substr(0, 77));
  EXPECT_EQ(trimmed_row(platform, 6), text.substr(77));
  EXPECT_EQ(position(), (Place{6, 24}));
}

TEST_F(Editor, TextAtTheBottomScrollsThePromptRowUp) {
  // Marks each row with its own letter, A for row 1 to Y for row 25, so that a scroll can be told
  // from what column 1 holds afterwards.
  for (int row = 1; row <= 25; ++row)
    platform.screen().put(row, 1, pc::Cell{static_cast<std::uint8_t>('A' + row - 1), 0x07});
  // Row 24 is the last one that scrolls. The 78th letter needs another row, so everything above
  // moves up by one and the prompt ends on row 23.
  console.set_print_position(24, 1);
  const std::string text = letters(80);
  platform.keyboard.type(text);
  type({keys::enter});
  EXPECT_EQ(edit(), text);
  EXPECT_EQ(cells(platform, 22, 1, 1), "W");  // what row 23 held
  EXPECT_EQ(platform.row_text(23), "P> " + text.substr(0, 77));
  EXPECT_EQ(trimmed_row(platform, 24), text.substr(77));
  EXPECT_EQ(cells(platform, 25, 1, 1), "Y");  // the bottom row stays
  EXPECT_EQ(position(), (Place{24, 4}));
}

TEST_F(Editor, PromptEndingInTheLastColumnPutsTheCursorOnTheNextRow) {
  type({"12", keys::enter});
  EXPECT_EQ(edit(std::string(80, '>')), "12");
  // The full row wraps before the first wait: the cursor does not stay in column 80, and index 0
  // of the line is row 6, column 1.
  EXPECT_EQ(platform.waits[0].cursor, (Place{6, 1}));
  EXPECT_EQ(platform.row_text(5), std::string(80, '>'));
  EXPECT_EQ(trimmed_row(platform, 6), "12");
  EXPECT_EQ(position(), (Place{6, 3}));
}

TEST_F(Editor, PromptEndingInTheLastColumnOfTheViewportScrolls) {
  console.set_print_position(24, 1);
  platform.screen().put(25, 1, pc::Cell{'Z', 0x07});
  type({keys::enter});
  EXPECT_EQ(edit(std::string(80, '>')), "");
  EXPECT_EQ(platform.row_text(23), std::string(80, '>'));
  // The scroll that makes room for the cursor happens even though no text is ever typed, and it
  // moves the prompt to row 23.
  EXPECT_EQ(platform.waits[0].cursor, (Place{24, 1}));
  EXPECT_EQ(cells(platform, 25, 1, 1), "Z");
}

TEST_F(Editor, PromptAndTextEndingInTheLastColumnWaitOnTheNextRow) {
  type({"abc", keys::enter});
  EXPECT_EQ(edit(std::string(77, '>')), "abc");
  // 77 + 3 cells fill row 5 exactly. The position after the text is already on row 6, though
  // nothing is written there.
  EXPECT_EQ(platform.waits.back().cursor, (Place{6, 1}));
  EXPECT_EQ(cells(platform, 5, 78, 3), "abc");
  EXPECT_EQ(position(), (Place{6, 1}));
}

TEST_F(Editor, BackspaceFromTheNextRowBlanksTheLastColumn) {
  type({"abc", keys::backspace, keys::enter});
  EXPECT_EQ(edit(std::string(77, '>')), "ab");
  // Backspace steps from row 6, column 1 back to row 5, column 80 and has to blank that cell, on a
  // row the cursor was not on.
  EXPECT_EQ(cells(platform, 5, 78, 3), "ab ");
  EXPECT_EQ(platform.waits.back().cursor, (Place{5, 80}));
}

TEST_F(Editor, EscErasesTextOverTwoRows) {
  platform.keyboard.type(letters(100));
  type({keys::esc, keys::enter});
  EXPECT_EQ(edit(), "");
  EXPECT_EQ(trimmed_row(platform, 5), "P>");
  EXPECT_EQ(trimmed_row(platform, 6), "");
  EXPECT_EQ(platform.waits.back().cursor, (Place{5, 4}));
}

TEST_F(Editor, CursorMovesAcrossTheRowBoundary) {
  const std::string text = letters(100);
  platform.keyboard.type(text);
  type({keys::home});
  // 77 steps from index 0 reach index 77, the first letter on row 6. Each is a separate key, so
  // each has its own wait.
  for (int i = 0; i < 77; ++i) type({keys::right});
  type({keys::left, keys::right, keys::enter});
  EXPECT_EQ(edit(), text);
  // Counted from the back: the last three waits are those for Left, the final Right and ENTER.
  const std::size_t waits = platform.waits.size();
  EXPECT_EQ(platform.waits[waits - 3].cursor, (Place{6, 1}));  // index 77, after Right
  // The character under the cursor stays in sight while the cursor is on it.
  EXPECT_EQ(platform.waits[waits - 3].rows[5], platform.row_text(6));
  EXPECT_EQ(platform.waits[waits - 2].cursor, (Place{5, 80}));  // Left from column 1
  EXPECT_EQ(platform.waits[waits - 1].cursor, (Place{6, 1}));
  EXPECT_EQ(platform.row_text(5), "P> " + text.substr(0, 77));
  EXPECT_EQ(trimmed_row(platform, 6), text.substr(77));
}

TEST_F(Editor, DeleteAndInsertShiftTextAcrossTheRowBoundary) {
  const std::string text = letters(78);  // ends at row 6, column 1
  platform.keyboard.type(text);
  // With one letter gone the remaining 77 just fill row 5, so the letter that stood on row 6 must
  // be blanked.
  type({keys::home, keys::del, keys::enter});
  EXPECT_EQ(edit(), text.substr(1));
  EXPECT_EQ(platform.row_text(5), "P> " + text.substr(1, 77));
  EXPECT_EQ(trimmed_row(platform, 6), "");

  // A second entry in the same test, on fresh rows, so that nothing left by the first can pass for
  // its echo.
  console.set_print_position(10, 1);
  platform.keyboard.type(text);
  // Home has to come before Ins, since it would end insert mode. The "#" and 76 letters fill row
  // 10, and the last two letters move to row 11.
  type({keys::home, keys::ins, "#", keys::enter});
  EXPECT_EQ(edit(), "#" + text);
  EXPECT_EQ(platform.row_text(10), "P> #" + text.substr(0, 76));
  EXPECT_EQ(trimmed_row(platform, 11), text.substr(76));
}

TEST_F(Editor, EndFromTheFirstRowOfATextEndingInTheLastColumn) {
  type({"abc", keys::home, keys::end, keys::enter});
  EXPECT_EQ(edit(std::string(77, '>')), "abc");
  EXPECT_EQ(platform.waits.back().cursor, (Place{6, 1}));
  EXPECT_EQ(position(), (Place{6, 1}));
}

TEST_F(Editor, EnterOnTheFirstRowLeavesThePrintPositionThere) {
  platform.keyboard.type(letters(100));
  type({keys::home, keys::right, keys::enter});
  edit();
  // The print position follows the cursor at index 1, so it is on row 5 although the text reaches
  // down to row 6.
  EXPECT_EQ(position(), (Place{5, 5}));
  EXPECT_EQ(screen_cursor(platform), (Place{5, 5}));
}

// A line longer than the whole viewport scrolls its start off the top; the
// editor still finds its way back without writing outside the screen.
TEST(EditorOnASmallScreen, LineLongerThanTheViewport) {
  // Two rows scroll here and the third is the key line's. Prompt and text take 123 cells, four
  // rows of 40, so the first two have scrolled away by the time all is typed.
  WatchedPlatform platform(40, 3);
  Console console(platform);
  console.clear_screen();
  const std::string text = letters(120);
  platform.keyboard.type(text);
  platform.keyboard.key(keys::home);
  // Overwrites index 0, whose cell is above the top of the screen: the change appears in the
  // returned line only.
  platform.keyboard.type("#");
  platform.keyboard.key(keys::end);
  platform.keyboard.key(keys::enter);
  console.write_text("P> ");
  EXPECT_EQ(LineEditor(console).read_line(), "#" + text.substr(1));
  EXPECT_EQ(platform.waits.back().cursor, (Place{2, 4}));  // index 120: 3 + 120 cells on
  EXPECT_EQ(trimmed_row(platform, 2), text.substr(117));
  EXPECT_EQ(platform.row_text(1), text.substr(77, 40));
}

// --- the key line ------------------------------------------------------------------

TEST_F(Editor, CtrlTSwitchesTheKeyLineAndLeavesTheCursor) {
  type({"12", keys::ctrl_t, keys::left, keys::ctrl_t, keys::enter});
  EXPECT_EQ(edit(), "12");
  ASSERT_EQ(platform.waits.size(), 6u);
  // The wait after the first Ctrl-T: the cursor is still at index 2, although the bottom row has
  // just been rewritten.
  EXPECT_EQ(platform.waits[3].cursor, (Place{5, 6}));
  EXPECT_EQ(platform.waits[5].cursor, (Place{5, 5}));
  EXPECT_FALSE(console.key_line_on());
  EXPECT_EQ(trimmed_row(platform, 25), "");
}

TEST_F(Editor, KeyLineOutlivesTheEntry) {
  type({keys::ctrl_t, keys::enter});
  edit();
  EXPECT_TRUE(console.key_line_on());
  EXPECT_EQ(trimmed_row(platform, 25),
            "1       2       3       4       5       6       7       8       9       10");
}

// --- break -----------------------------------------------------------------------------

TEST_F(Editor, BreakMovesTheCursorToTheEndFirst) {
  type({"12", keys::home, keys::ctrl_c});
  EXPECT_THROW(edit(), runtime::BreakKey);
  // Unlike ENTER, a break first takes the cursor from index 0 to the end of the text, index 2.
  EXPECT_EQ(position(), (Place{5, 6}));
  EXPECT_EQ(screen_cursor(platform), (Place{5, 6}));
}

TEST_F(Editor, BreakTypedBeforeTheEntry) {
  platform.keyboard.key(pc::ctrl_break_key);
  EXPECT_THROW(edit(), runtime::BreakKey);
  // The prompt was written before the editor read its first key, so it stays, with the cursor
  // right after it.
  EXPECT_EQ(trimmed_row(platform, 5), "P>");
  EXPECT_EQ(screen_cursor(platform), (Place{5, 4}));
}

TEST_F(Editor, BreakAfterATextEndingInTheLastColumn) {
  type({"abc", keys::home, keys::ctrl_c});
  EXPECT_THROW(edit(std::string(77, '>')), runtime::BreakKey);
  EXPECT_EQ(screen_cursor(platform), (Place{6, 1}));
}

// --- the echo always shows the line ----------------------------------------------------

// Random editing scripts, typed and pasted: whatever the keys, the screen
// shows the prompt and the accepted line laid out row after row, blank after
// the text, moved up by the scrolls made on the way; on the small screens a
// long line scrolls its start away above the top.
struct EchoScreen {
  int width;
  int height;
};

class EditorEcho : public ::testing::TestWithParam<EchoScreen> {};

TEST_P(EditorEcho, ShowsTheLineAfterAnyScript) {
  const auto [width, height] = GetParam();
  // Neither ENTER nor a break is among these, as either would end the entry before the script is
  // used up.
  const pc::Key editing[] = {keys::backspace, keys::del,        keys::tab,      keys::ins,
                             keys::home,      keys::end,        keys::left,     keys::right,
                             keys::ctrl_left, keys::ctrl_right, keys::ctrl_end, keys::esc,
                             keys::f1,        keys::up};
  // A fixed seed makes every run use the same scripts, so a script number in a failure message can
  // be found again.
  std::uint32_t state = 12345;
  auto next = [&state](std::uint32_t bound) {
    // A linear congruential step in wrapping 32-bit arithmetic. The low bits of such a sequence
    // repeat after short cycles, so eight of them are dropped before the remainder is taken.
    state = state * 1103515245u + 12345u;
    return (state >> 8) % bound;
  };
  std::size_t longest = 0;
  for (int script = 0; script < 300; ++script) {
    test::FakePlatform platform(width, height);
    Console console(platform);
    console.clear_screen();
    const int length = 1 + static_cast<int>(next(600));
    // Every second script has about one editing key in 80. With one in six, erasing keys come too
    // often for a line to grow to the limit easily.
    const std::uint32_t editing_odds = script % 2 == 0 ? 6 : 80;  // some scripts mostly type
    // The inner loop advances i, so a script can run past its length by part of its last batch.
    for (int i = 0; i < length;) {
      std::vector<pc::Key> batch;
      // About a quarter of the batches hold 1 to 40 keys that wait together; the others are single
      // keys.
      const int size = next(4) == 0 ? 1 + static_cast<int>(next(40)) : 1;
      for (int k = 0; k < size; ++k, ++i) {
        if (next(editing_odds) == 0)
          batch.push_back(editing[next(std::size(editing))]);
        else
          batch.push_back(
              {0x00, static_cast<std::uint8_t>(next(2) ? 'a' + next(26) : '0' + next(10))});
      }
      platform.keyboard.batch(batch);
    }
    platform.keyboard.key(keys::enter);
    console.write_text("P> ");
    const std::string line = LineEditor(console).read_line();
    ASSERT_LE(line.size(), kLineLimit);
    longest = std::max(longest, line.size());

    const std::string laid_out = "P> " + line;
    // Each scroll moved the layout up by one row, so screen row r shows layout row r + scrolls. On
    // a width of 40 with two scrolls, row 1 starts at cell 80.
    const int scrolls = static_cast<int>(platform.screen().take_scrolls().size());
    // Stops before the bottom row, which is the key line's and takes no part in the echo.
    for (int row = 1; row < height; ++row) {
      const auto row_width = static_cast<std::size_t>(width);
      const std::size_t start = static_cast<std::size_t>(row - 1 + scrolls) * row_width;
      // A row past the end of the text must be blank. The test of start also keeps substr() from
      // throwing when start lies beyond the string.
      std::string expected = start < laid_out.size() ? laid_out.substr(start, row_width) : "";
      expected.resize(static_cast<std::size_t>(width), ' ');
      ASSERT_EQ(platform.row_text(row), expected) << "script " << script << ", row " << row;
    }
  }
  // Guards the test itself: without a full line, the refusals at the limit would go unexercised
  // while all the comparisons still passed.
  EXPECT_EQ(longest, kLineLimit);  // the scripts reach the limit
}

// A full line takes 258 cells with its prompt: four rows at width 80, which fit without scrolling,
// but seven at width 40, where two or three rows are available.
INSTANTIATE_TEST_SUITE_P(Screens, EditorEcho,
                         ::testing::Values(EchoScreen{80, 25}, EchoScreen{40, 3},
                                           EchoScreen{40, 4}),
                         [](const auto& instance) {
                           return std::to_string(instance.param.width) + "x" +
                                  std::to_string(instance.param.height);
                         });

}  // namespace
}  // namespace loncalc::console
