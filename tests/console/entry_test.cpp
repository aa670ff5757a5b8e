/*
 * Drives prompted_entry through a fake platform and checks both the numbers it returns and the
 * exact traces it leaves: screen rows, print position, beeps and standard output bytes. Each test
 * queues its whole input first, because the call comes back only with an accepted line or an
 * exception. Rejected lines are therefore followed in the queue by a second one that is accepted.
 * The input comes from keys or from redirected bytes, and the last group redirects standard
 * output, which splits what was one screen dialogue between the byte stream and the screen.
 */
#include "console/entry.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/errors.hpp"
#include "support/backends.hpp"
#include "support/entry_fixture.hpp"

namespace loncalc::console {
namespace {

using test::cells;
using test::FakePlatform;
using test::Place;
using test::screen_cursor;
using test::trimmed_row;
using test::WatchedPlatform;
namespace keys = test::pc_key;

using test::Backend;

constexpr std::string_view kPrompt = "P> ";

// Starts every entry at row 5 in colour 14, as the dialogue's entries are.
class EntryTest : public ::testing::Test {
 protected:
  // Clearing comes first, so that rows the entry should leave alone read as empty afterwards. The
  // print position is set last, and the prompt then begins at column 1 of row 5.
  EntryTest() {
    console.clear_screen();
    console.set_colour(14);
    console.set_print_position(5, 1);
  }

  // The number of targets is how many values the line must supply. A line with more or fewer items
  // is turned down as a whole.
  std::vector<runtime::Single> enter(std::string_view prompt = kPrompt, std::size_t targets = 1) {
    return prompted_entry(console, *arithmetic, prompt, {}, targets);
  }
  Place position() const { return {console.print_row(), console.print_column()}; }

  WatchedPlatform platform;
  // The console holds on to the platform it is given, so the platform has to be declared, and thus
  // built, before it.
  Console console{platform};
  std::unique_ptr<runtime::Arithmetic> arithmetic = runtime::make_software_arithmetic();
};

// --- the typed line and its outcome ----------------------------------------------------

enum class Outcome { accepted, redo, overflow, type_mismatch };

// The typed text is without its ENTER, which the test adds. For the outcomes other than accepted
// the value is a filler and is not compared.
struct LineCase {
  const char* name;
  std::string typed;
  Outcome outcome;
  runtime::Single value;  // when accepted
};

class EntryLine : public EntryTest,
                  public ::testing::WithParamInterface<std::tuple<LineCase, Backend>> {
 protected:
  // The base fixture has already made the software arithmetic. It is replaced here, before the
  // test body runs, so the same lines are converted by each backend.
  EntryLine() { arithmetic = test::make_backend(std::get<1>(GetParam())); }
};

TEST_P(EntryLine, IsAnsweredWithTheExactLayout) {
  const LineCase& c = std::get<0>(GetParam());
  platform.keyboard.type(c.typed + "\r");
  // After an accepted line these keys are simply left unread.
  platform.keyboard.type("7\r");  // the second attempt, when there is one
  const std::vector<runtime::Single> values = enter();
  std::string first = "P> " + c.typed;
  // The row is compared without its trailing blanks, so the expected text loses them too: an empty
  // line leaves "P>", not "P> ".
  first.erase(first.find_last_not_of(' ') + 1);
  EXPECT_EQ(trimmed_row(platform, 5), first);
  EXPECT_EQ(trimmed_row(platform, 6), "");

  // Row of the second prompt. A rejected entry on row 5 is followed by an empty row 6 and the
  // message on row 7, so the prompt is on row 8. Overflow and type mismatch put one more message
  // before "Redo from start", which makes it row 9.
  int next_prompt = 0;
  switch (c.outcome) {
    case Outcome::accepted:
      EXPECT_EQ(values, std::vector<runtime::Single>{c.value});
      EXPECT_EQ(position(), (Place{6, 1}));
      return;
    case Outcome::redo:
      EXPECT_EQ(trimmed_row(platform, 7), "Redo from start");
      next_prompt = 8;
      break;
    case Outcome::overflow:
    case Outcome::type_mismatch:
      EXPECT_EQ(trimmed_row(platform, 7),
                c.outcome == Outcome::overflow ? "Overflow" : "Type mismatch");
      EXPECT_EQ(trimmed_row(platform, 8), "Redo from start");
      next_prompt = 9;
      break;
  }
  // Only rejected lines get here, as the accepted case has returned. The value 7 shows that
  // nothing of the first attempt was kept.
  EXPECT_EQ(values, std::vector<runtime::Single>{7});
  EXPECT_EQ(trimmed_row(platform, next_prompt), "P> 7");
  EXPECT_EQ(position(), (Place{next_prompt + 1, 1}));
  // The messages take the colour of the entry.
  EXPECT_EQ(platform.screen().cell(next_prompt - 1, 1).attribute, 0x0E);
}

// Every line is run with every available backend. In the radix cases &H100000000 has nine digits:
// the first eight, 10000000 in hexadecimal, give 268435456, and the ninth is used up without
// counting. A suffix after it is then left over, and the line is redone like any other with stray
// characters.
INSTANTIATE_TEST_SUITE_P(
    Lines, EntryLine,
    ::testing::Combine(
        ::testing::Values(
            LineCase{"Number", "12", Outcome::accepted, 12},
            LineCase{"Empty", "", Outcome::accepted, 0},
            LineCase{"Blanks", "   ", Outcome::accepted, 0},
            LineCase{"BlanksAround", "  -1.5  ", Outcome::accepted, -1.5f},
            LineCase{"TwoItems", "1,2", Outcome::redo, 0},
            LineCase{"TrailingComma", "1,", Outcome::redo, 0},
            LineCase{"Letters", "abc", Outcome::redo, 0},
            LineCase{"NumberThenLetters", "12abc", Outcome::redo, 0},
            LineCase{"CtrlA", "\x01", Outcome::redo, 0},
            LineCase{"TooLarge", "1E39", Outcome::overflow, 0},
            LineCase{"IntegerSuffix", "1.5%", Outcome::type_mismatch, 0},
            // The digit that passes 32 bits ends the radix form:
            // a suffix after it is the character handed back.
            LineCase{"RadixPast32BitsAlone", "&H100000000", Outcome::accepted, 268435456.0f},
            LineCase{"RadixPast32BitsThenLongSuffix", "&H100000000&", Outcome::redo, 0},
            LineCase{"RadixPast32BitsThenSingleSuffix", "&H100000000!", Outcome::redo, 0},
            LineCase{"RadixPast32BitsThenIntegerSuffix", "&H100000000%", Outcome::redo, 0}),
        ::testing::ValuesIn(test::available_backends())),
    [](const auto& instance) {
      // The backend name is appended to keep the test names unique. The arithmetic on its first
      // letter needs that letter to be lower case.
      std::string backend(test::backend_name(std::get<1>(instance.param)));
      backend[0] = static_cast<char>(backend[0] - 'a' + 'A');  // NumberMachine, NumberSoftware
      return std::string(std::get<0>(instance.param).name) + backend;
    });

// For a rejected line the values stay empty, since the test then expects those of the second
// attempt.
struct ItemsCase {
  const char* name;
  std::string typed;
  bool accepted;
  std::vector<runtime::Single> values;
};

class EntryItems : public EntryTest, public ::testing::WithParamInterface<ItemsCase> {};

// The second line, 8,9, is reached only if the first is rejected, so the returned values alone
// tell which attempt counted. A lone comma is accepted as two empty items, each worth 0.
TEST_P(EntryItems, TwoTargetsNeedExactlyTwoItems) {
  const ItemsCase& c = GetParam();
  platform.keyboard.type(c.typed + "\r");
  platform.keyboard.type("8,9\r");
  const std::vector<runtime::Single> second_attempt{8, 9};
  EXPECT_EQ(enter(kPrompt, 2), c.accepted ? c.values : second_attempt);
  EXPECT_EQ(trimmed_row(platform, 7), c.accepted ? "" : "Redo from start");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EntryItems,
    ::testing::Values(ItemsCase{"Two", "1,2", true, {1, 2}},
                      ItemsCase{"BlanksAroundTheComma", " 1 , 2 ", true, {1, 2}},
                      ItemsCase{"EmptyItems", ",", true, {0, 0}},
                      ItemsCase{"TooFew", "1", false, {}}, ItemsCase{"TooMany", "1,2,3", false, {}},
                      ItemsCase{"NoComma", "1 2", false, {}},
                      ItemsCase{"AnotherSeparator", "1;2", false, {}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The 5 converts before 1E39 overflows, yet the result is 3 and 4 without it. The fault must also
// be cleared by the entry itself, or later arithmetic would find it still pending.
TEST_F(EntryTest, OverflowInTheSecondItemDropsTheFirst) {
  platform.keyboard.type("5,1E39\r3,4\r");
  EXPECT_EQ(enter(kPrompt, 2), (std::vector<runtime::Single>{3, 4}));
  EXPECT_EQ(trimmed_row(platform, 7), "Overflow");
  EXPECT_EQ(arithmetic->take_fault(), runtime::Fault::none);
}

// Starting on row 23 the dialogue needs rows 23 to 26 and ends on 27. Row 24 is the last one that
// text may use, so everything moves up three rows: the first prompt from 23 to 20, the second from
// 26 to 23. Row 25 takes no part in the scroll and keeps its Z.
TEST_F(EntryTest, RejectedEntryNearTheBottomScrolls) {
  console.set_print_position(23, 1);
  platform.screen().put(25, 1, pc::Cell{'Z', 0x07});
  platform.keyboard.type("x\r1\r");
  enter();
  EXPECT_EQ(trimmed_row(platform, 20), "P> x");
  EXPECT_EQ(trimmed_row(platform, 21), "");
  EXPECT_EQ(trimmed_row(platform, 22), "Redo from start");
  EXPECT_EQ(trimmed_row(platform, 23), "P> 1");
  EXPECT_EQ(trimmed_row(platform, 24), "");
  EXPECT_EQ(cells(platform, 25, 1, 1), "Z");
  EXPECT_EQ(position(), (Place{24, 1}));
}

// The question mark adds "? " after the prompt, so the 4 lands in column 4. Staying on the row
// leaves the next output at column 5 instead of row 6.
TEST_F(EntryTest, QuestionMarkAndStayOnRowOptions) {
  platform.keyboard.type("4\r");
  EXPECT_EQ(prompted_entry(console, *arithmetic, "N", {.question_mark = true, .stay_on_row = true}),
            std::vector<runtime::Single>{4});
  EXPECT_EQ(trimmed_row(platform, 5), "N? 4");
  EXPECT_EQ(position(), (Place{5, 5}));
}

// --- where the next output begins ----------------------------------------------------

TEST_F(EntryTest, PromptAndTextEndingInTheLastColumnPushTheNextOutputDown) {
  // 77 dots and three digits fill all 80 columns, which already carries the cursor to row 6. The
  // line end then moves on from there, so row 6 stays empty and output resumes on row 7.
  platform.keyboard.type("123\r");
  enter(std::string(77, '.'));
  EXPECT_EQ(position(), (Place{7, 1}));
}

// The full prompt pushes the typed text to row 6, and only the line end after it leads to row 7.
TEST_F(EntryTest, PromptEndingInTheLastColumn) {
  platform.keyboard.type("5\r");
  EXPECT_EQ(enter(std::string(80, '.')), std::vector<runtime::Single>{5});
  EXPECT_EQ(trimmed_row(platform, 6), "5");
  EXPECT_EQ(position(), (Place{7, 1}));
}

// One digit and 99 blanks after the three prompt cells reach into row 6. Home takes the cursor
// back to row 5, and the line end counts from the cursor, not from the end of the text, so the
// next output starts on row 6.
TEST_F(EntryTest, EnterOnTheFirstRowOfTwoPutsTheNextOutputOverTheSecond) {
  platform.keyboard.type("1" + std::string(99, ' '));
  platform.keyboard.key(keys::home);
  platform.keyboard.key(keys::enter);
  EXPECT_EQ(enter(), std::vector<runtime::Single>{1});
  EXPECT_EQ(position(), (Place{6, 1}));
  console.print_text("next", Separator::none);
  EXPECT_EQ(cells(platform, 6, 1, 4), "next");
}

// The prompt is written before the first key is looked at, which is why it is on the screen
// although the break was waiting already.
TEST_F(EntryTest, BreakTypedBeforeTheEntryEndsIt) {
  platform.keyboard.key(pc::ctrl_break_key);
  EXPECT_THROW(enter(), runtime::BreakKey);
  EXPECT_EQ(trimmed_row(platform, 5), "P>");
  EXPECT_EQ(screen_cursor(platform), (Place{5, 4}));
}

// ENTER takes the whole text even with the cursor at its start. The first attempt is left in
// insert mode, and the cursor shape at the very last wait shows that the mode did not carry over.
TEST_F(EntryTest, RejectedTextStaysAndTheNewAttemptStartsEmpty) {
  platform.keyboard.type("12x");
  platform.keyboard.key(keys::home);
  platform.keyboard.key(keys::ins);
  platform.keyboard.type("\r");
  platform.keyboard.type("3");  // a new attempt starts in overwrite mode
  platform.keyboard.key(keys::enter);
  EXPECT_EQ(enter(), std::vector<runtime::Single>{3});
  EXPECT_EQ(trimmed_row(platform, 5), "P> 12x");
  EXPECT_EQ(trimmed_row(platform, 8), "P> 3");
  EXPECT_EQ(platform.waits.back().shape, pc::CursorShape::underline);
}

// --- redirected standard input -------------------------------------------------------

class RedirectedInput : public EntryTest {
 protected:
  // Bytes now come from stdin_bytes instead of the keyboard.
  RedirectedInput() { platform.stdin_console = false; }
};

// The first entry must stop at its carriage return and leave the rest for the next one. No key
// read at all shows that the keyboard is out of the path.
TEST_F(RedirectedInput, LinesEndedByCarriageReturn) {
  platform.stdin_bytes = "12\r3.5\r";
  EXPECT_EQ(enter(), std::vector<runtime::Single>{12});
  EXPECT_EQ(enter(), std::vector<runtime::Single>{3.5f});
  EXPECT_EQ(trimmed_row(platform, 5), "P> 12");
  EXPECT_EQ(trimmed_row(platform, 6), "P> 3.5");
  EXPECT_EQ(platform.keyboard.reads(), 0u);
}

// The line feed is still waiting when the second entry starts, and must neither end that entry as
// an empty line nor add a character to it.
TEST_F(RedirectedInput, LineFeedAfterCarriageReturnDoesNothing) {
  platform.stdin_bytes = "1\r\n2\r\n";
  EXPECT_EQ(enter(), std::vector<runtime::Single>{1});
  EXPECT_EQ(enter(), std::vector<runtime::Single>{2});
  EXPECT_EQ(trimmed_row(platform, 6), "P> 2");
  EXPECT_EQ(platform.beeps, 0);
}

// A line feed alone does not end a line, so the three digits join into 123. The end of the input
// then raises an error instead of accepting that text.
TEST_F(RedirectedInput, LineFeedOnlyLinesGatherUntilTheInputEnds) {
  platform.stdin_bytes = "1\n2\n3\n";
  try {
    enter();
    FAIL() << "the entry returned";
  } catch (const runtime::RunTimeError& error) {
    EXPECT_EQ(error.code, runtime::error::input_past_end);
  }
  EXPECT_EQ(trimmed_row(platform, 5), "P> 123");
  EXPECT_EQ(position(), (Place{5, 7}));
  EXPECT_EQ(screen_cursor(platform), (Place{5, 7}));
}

// The two codes take the cursor from column 7 back to column 5. It must be at column 7 again when
// the error leaves the editor, so that later output does not cover the text.
TEST_F(RedirectedInput, EndOfInputMovesTheCursorToTheEndOfTheText) {
  platform.stdin_bytes = "456\x1d\x1d";  // two cursor-left codes, then the end
  EXPECT_THROW(enter(), runtime::RunTimeError);
  EXPECT_EQ(trimmed_row(platform, 5), "P> 456");
  EXPECT_EQ(screen_cursor(platform), (Place{5, 7}));
}

// A failing read is told apart from a plain end of input by its error code. The pending 1 is not
// accepted in either case.
TEST_F(RedirectedInput, ReadFailureIsADeviceError) {
  platform.stdin_bytes = "1";
  platform.stdin_fails_at_end = true;
  try {
    enter();
    FAIL() << "the entry returned";
  } catch (const runtime::RunTimeError& error) {
    EXPECT_EQ(error.code, runtime::error::device_io_error);
  }
}

// The length is given because the string would otherwise stop at the NUL. The literal is split
// after \xfe, since the 2 would be read as another hex digit. The first line shows the replaced
// character and is redone; in the second the dropped byte leaves 12.
TEST_F(RedirectedInput, NulBecomesFEAndFEBeepsAndIsDropped) {
  platform.stdin_bytes = std::string("\0\r", 2) +
                         "1\xfe"
                         "2\r";
  EXPECT_EQ(enter(), std::vector<runtime::Single>{12});
  EXPECT_EQ(cells(platform, 5, 4, 1), "\xfe");
  EXPECT_EQ(trimmed_row(platform, 7), "Redo from start");
  EXPECT_EQ(trimmed_row(platform, 8), "P> 12");
  EXPECT_EQ(platform.beeps, 1);
}

// From redirected input this byte is put into the line, and the entry is redone because it is no
// number. As a key the line editor drops it.
TEST_F(RedirectedInput, FDIsATypedCharacter) {
  platform.stdin_bytes = "\xfd\r0\r";
  EXPECT_EQ(enter(), std::vector<runtime::Single>{0});
  EXPECT_EQ(cells(platform, 5, 4, 1), "\xfd");
  EXPECT_EQ(trimmed_row(platform, 7), "Redo from start");
}

// Backspace removes the x, so the line is 91 and blanks when ESC empties it; only 25 remains.
TEST_F(RedirectedInput, EditingCodesWork) {
  platform.stdin_bytes =
      "9x\b1\t\x1b"
      "25\r";
  EXPECT_EQ(enter(), std::vector<runtime::Single>{25});
  EXPECT_EQ(trimmed_row(platform, 5), "P> 25");
}

TEST_F(RedirectedInput, RunsAreSixteenBytesNotWhatIsWaiting) {
  // 260 zeros: fifteen runs fit (240), the sixteenth would pass 255 and is
  // refused, the last four are placed at CR.
  platform.stdin_bytes = std::string(260, '0') + "\r";
  EXPECT_EQ(enter(), std::vector<runtime::Single>{0});
  EXPECT_EQ(platform.beeps, 1);
  int zeros = 0;
  // Three prompt cells and 244 zeros take rows 5 to 8. Row 9 is counted too, so surplus zeros
  // would not be missed.
  for (int row = 5; row <= 9; ++row)
    for (char c : platform.row_text(row)) zeros += c == '0';
  EXPECT_EQ(zeros, 244);
}

// --- redirected standard output ------------------------------------------------------

TEST(EntryRedirectedOutput, PromptTextAndLineEndGoToStandardOutputEchoToTheScreen) {
  // Input still comes from the keyboard here, so the typed text is echoed on the screen while the
  // prompt goes to the byte stream alone. The echo therefore starts at column 1.
  WatchedPlatform platform;
  platform.stdout_console = false;
  Console console(platform);
  auto arithmetic = runtime::make_software_arithmetic();
  console.clear_screen();
  platform.keyboard.type("12");
  platform.keyboard.key(keys::home);  // the text written is the text, wherever the cursor
  platform.keyboard.type("\r");
  EXPECT_EQ(prompted_entry(console, *arithmetic, "P> "), std::vector<runtime::Single>{12});
  EXPECT_EQ(platform.stdout_bytes, "P> 12\r\n");
  EXPECT_EQ(trimmed_row(platform, 1), "12");  // the echo, without the prompt
  EXPECT_EQ(console.print_row(), 2);
  EXPECT_EQ(platform.waits[0].shape, pc::CursorShape::underline);
}

// The Up key has no action and beeps, which puts the byte 07 between the second prompt and its
// text. The messages do not take up screen rows, so the two echoes are on rows 1 and 2.
TEST(EntryRedirectedOutput, MessagesAndBeepGoToStandardOutput) {
  WatchedPlatform platform;
  platform.stdout_console = false;
  Console console(platform);
  auto arithmetic = runtime::make_software_arithmetic();
  console.clear_screen();
  platform.keyboard.type("1E39\r");
  platform.keyboard.key(keys::up);
  platform.keyboard.type("7\r");
  EXPECT_EQ(prompted_entry(console, *arithmetic, "P> "), std::vector<runtime::Single>{7});
  EXPECT_EQ(platform.stdout_bytes,
            "P> 1E39\r\n\r\nOverflow\r\nRedo from start\r\nP> \x07"
            "7\r\n");
  EXPECT_EQ(trimmed_row(platform, 1), "1E39");
  EXPECT_EQ(trimmed_row(platform, 2), "7");
}

// With no keyboard typing to echo, the text goes to standard output only. The 24 line feeds are
// the separators of 25 empty rows, and the print position has not moved.
TEST(EntryRedirectedOutput, BothRedirectedShowNothingOnTheScreen) {
  FakePlatform platform;
  platform.stdout_console = false;
  platform.stdin_console = false;
  platform.stdin_bytes = "x\r\n3\r\n";
  Console console(platform);
  auto arithmetic = runtime::make_software_arithmetic();
  console.clear_screen();
  EXPECT_EQ(prompted_entry(console, *arithmetic, "P> "), std::vector<runtime::Single>{3});
  EXPECT_EQ(platform.stdout_bytes, "P> x\r\n\r\nRedo from start\r\nP> 3\r\n");
  EXPECT_EQ(platform.screen_text(), std::string(24, '\n'));
  EXPECT_EQ(platform.screen().cursor_shape(), pc::CursorShape::hidden);
  EXPECT_EQ(console.print_row(), 1);
  EXPECT_EQ(console.print_column(), 1);
}

}  // namespace
}  // namespace loncalc::console
