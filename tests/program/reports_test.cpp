// The error report, the key wait, the break report and the low-level fatal
// message, through the whole program on the test double of the platform.
#include "program/reports.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "dialogue/places.hpp"
#include "program/ending.hpp"
#include "runtime/errors.hpp"
#include "support/program_runner.hpp"

namespace loncalc::program {
using namespace runtime;  // the errors, messages and arithmetic that start-up and the reports use
namespace {

namespace place = dialogue::place;
using test::RecordingPlatform;
using test::run_with;

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr std::uint8_t kGrey = 0x07;
constexpr std::uint8_t kYellow = 0x0E;

// A program body that fails before it touches the screen, so the display has not been taken over
// when the report is written. The arguments are captured by value because the function runs after
// this call has returned.
std::function<void(Program&)> raising(std::uint16_t code, std::optional<std::uint16_t> at) {
  return [=](Program&) { throw RunTimeError{code, at}; };
}

// What reached standard output or, before the takeover, the terminal.
std::string written(const test::FakePlatform& platform) {
  // Depending on the case the output lands in one string or the other; joining them lets a test
  // compare the text without knowing which.
  return platform.console_text + platform.stdout_bytes;
}

std::string trimmed_row(const test::FakePlatform& platform, int row) {
  std::string text = platform.row_text(row);
  // For a blank row npos + 1 wraps to 0 and the whole text goes, leaving "".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void expect_row_attribute(test::FakePlatform& platform, int row, std::uint8_t attribute) {
  // The ASSERT leaves this helper at the first wrong cell, so a row in the wrong colour gives one
  // failure instead of one per column. The calling test goes on.
  for (int column = 1; column <= platform.screen().width(); ++column)
    ASSERT_EQ(platform.screen().cell(row, column).attribute, attribute)
        << "row " << row << " column " << column;
}

// The calls at the end of `events`, which must match `tail` exactly.
void expect_events_end_with(const RecordingPlatform& platform,
                            const std::vector<std::string>& tail) {
  // Guards the iterator arithmetic below: with fewer events than the tail has, it would start
  // before begin().
  ASSERT_GE(platform.events.size(), tail.size());
  const std::vector<std::string> last(platform.events.end() - static_cast<long>(tail.size()),
                                      platform.events.end());
  EXPECT_EQ(last, tail);
}

// The code selects the message and `at` the offset printed behind 1A2F, with 0000 where there is
// none. Redirecting standard output keeps the key wait out, so the bytes are the report and
// nothing else. The codes from 0x9000 up also show how the class of an error changes the place
// text around the same kind of message.
TEST(ErrorReport, BytesOnRedirectedStandardOutput) {
  const struct {
    std::uint16_t code;
    std::optional<std::uint16_t> at;
    std::string_view report;
  } cases[] = {
      {6, place::hours_entry, "\r\nOverflow in module LONCALC1 at address 1A2F:0062\r\n"},
      {6, place::minutes_entry, "\r\nOverflow in module LONCALC1 at address 1A2F:0079\r\n"},
      {6, place::seconds_entry, "\r\nOverflow in module LONCALC1 at address 1A2F:0090\r\n"},
      {6, place::degrees_product, "\r\nOverflow in module LONCALC1 at address 1A2F:00A3\r\n"},
      {6, place::arcminutes_product, "\r\nOverflow in module LONCALC1 at address 1A2F:00B4\r\n"},
      {6, place::arcseconds_product, "\r\nOverflow in module LONCALC1 at address 1A2F:00C5\r\n"},
      {6, place::finish_entry, "\r\nOverflow in module LONCALC1 at address 1A2F:017E\r\n"},
      {5, place::title_colour,
       "\r\nIllegal function call in module LONCALC1 at address 1A2F:0024\r\n"},
      {62, place::seconds_entry,
       "\r\nInput past end of file in module LONCALC1 at address 1A2F:0090\r\n"},
      {76, place::finish_entry, "\r\nPath not found in module LONCALC1 at address 1A2F:017E\r\n"},
      // Numbers without a text.
      {1, place::hours_entry, "\r\nUnprintable error in module LONCALC1 at address 1A2F:0062\r\n"},
      {77, place::hours_entry, "\r\nUnprintable error in module LONCALC1 at address 1A2F:0062\r\n"},
      // An error raised without a place.
      {6, std::nullopt, "\r\nOverflow in module LONCALC1 at address 1A2F:0000\r\n"},
      // Fatal errors of the run time keep the whole place text...
      {0x9007, std::nullopt, "\r\nOut of stack space in module LONCALC1 at address 1A2F:0000\r\n"},
      {0x9001, place::hours_entry,
       "\r\nUnprintable error in module LONCALC1 at address 1A2F:0062\r\n"},
      // ...the missing line number's class drops " in "...
      {0x9400, place::hours_entry,
       "\r\nNo line number in module LONCALC1 at address 1A2F:0062\r\n"},
      {0x94FF, place::hours_entry, "\r\nUnprintable errormodule LONCALC1 at address 1A2F:0062\r\n"},
      // ...and the start-up class has no place at all.
      {0x9800, place::hours_entry, "\r\nRequires DOS 2.10 or later\r\n"},
      {0x9802, place::hours_entry, "\r\nOut of memory\r\n"},
      {0x98FF, place::hours_entry, "\r\nUnprintable error\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << c.code);
    RecordingPlatform platform;
    platform.stdout_console = false;
    const auto ran = run_with(platform, raising(c.code, c.at));
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_EQ(platform.stdout_bytes, c.report);
    EXPECT_EQ(platform.console_text, "");
    // Neither count can be negative, so a sum of 0 means that neither call took place.
    EXPECT_EQ(platform.count("pause") + platform.count("read key"), 0) << "no key wait";
    EXPECT_EQ(platform.count("restore break checking"), 1);
  }
}

// An exception that is not a RunTimeError must not escape the program: it becomes a report with
// offset 0000, and the run still ends with exit code 0.
TEST(ErrorReport, InternalFaultIsReportedAndTheTerminalGivenBack) {
  RecordingPlatform platform;
  platform.stdout_console = false;
  const auto ran = run_with(platform, [](Program& program) {
    // Makes the program take over the display, so there is something to give back; a run that
    // fails without touching the screen has no "restore display" among its events.
    program.console.clear_screen();
    throw std::logic_error("a fault of the program");
  });
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_EQ(platform.stdout_bytes,
            "\r\nInternal error in module LONCALC1 at address 1A2F:0000\r\n");
  // The display goes back first, then break checking, and the exit comes last, since nothing can
  // run after it.
  expect_events_end_with(platform, {"restore display", "restore break checking", "exit 0"});
}

// On the screen the report takes the attribute its cells already hold, not
// the console's colour, and the print position follows only its line ends.
TEST(ErrorReport, OnTheScreenKeepsTheCellsAttribute) {
  RecordingPlatform platform;
  // The key that ends the wait after the report.
  platform.keyboard.key({0x1E, 'a'});
  const auto ran = run_with(platform, [](Program& program) {
    program.console.clear_screen();
    program.console.set_colour(14);
    program.console.print_text("abc", console::Separator::line_end);
    // A failed ASSERT returns from the lambda without throwing, so the overflow is raised only if
    // the console's colour really is yellow. Otherwise the grey rows below would prove nothing.
    ASSERT_EQ(program.console.attribute(), kYellow);
    throw RunTimeError{error::overflow, place::degrees_product};
  });
  EXPECT_EQ(ran.exit_code, 0);
  // "abc" ends its line, so the print position is on row 2. The report opens with a line end,
  // leaving row 2 empty and putting its text on row 3; the hint does the same, which gives row 4
  // empty, the hint on row 5 and the end position on row 6.
  EXPECT_EQ(trimmed_row(platform, 1), "abc");
  EXPECT_EQ(trimmed_row(platform, 2), "");
  EXPECT_EQ(trimmed_row(platform, 3), "Overflow in module LONCALC1 at address 1A2F:00A3");
  EXPECT_EQ(trimmed_row(platform, 4), "");
  EXPECT_EQ(trimmed_row(platform, 5), kHitAnyKey);
  EXPECT_EQ(trimmed_row(platform, 6), "");
  EXPECT_EQ(platform.screen().cell(1, 1).attribute, kYellow);
  // Row 1 was printed in the console's colour, while these rows keep the grey they had after the
  // clearing.
  for (int row = 2; row <= 6; ++row) expect_row_attribute(platform, row, kGrey);
  EXPECT_EQ(platform.stdout_bytes, "");
  EXPECT_TRUE(platform.display_restored);
  EXPECT_EQ(platform.restored_row, 6);
  EXPECT_EQ(platform.restored_column, 1);
  expect_events_end_with(platform, {"pause", "discard", "read key", "restore display",
                                    "restore break checking", "exit 0"});
}

// Near the bottom the report's line ends leave the print position on the
// last row of the text viewport; only the teletype output scrolls the page.
TEST(ErrorReport, PrintPositionStaysAboveTheBottomRow) {
  RecordingPlatform platform;
  platform.keyboard.key({0x1E, 'a'});
  const auto ran = run_with(platform, [](Program& program) {
    program.console.clear_screen();
    // Starting from row 1, 23 line ends lead to row 24, the last row the print position can reach
    // on this 25-row page.
    for (int i = 0; i < 23; ++i) program.console.print_text("", console::Separator::line_end);
    ASSERT_EQ(program.console.print_row(), 24);
    throw RunTimeError{error::overflow, place::hours_entry};
  });
  EXPECT_EQ(ran.exit_code, 0);
  // The opening line end puts the report on row 25. Its closing line end and the two around the
  // hint then scroll the page three times, so the report ends up on row 22 and the hint on row 24.
  EXPECT_EQ(trimmed_row(platform, 22), "Overflow in module LONCALC1 at address 1A2F:0062");
  EXPECT_EQ(trimmed_row(platform, 23), "");
  EXPECT_EQ(trimmed_row(platform, 24), kHitAnyKey);
  EXPECT_EQ(trimmed_row(platform, 25), "");
  // The print position decides where the display is given back: it stays on 24 although the
  // teletype output has ended on row 25.
  EXPECT_EQ(platform.restored_row, 24);
  EXPECT_EQ(platform.restored_column, 1);
}

TEST(ErrorReport, RedirectedOutputTakesTheReportAndTheScreenShowsNone) {
  RecordingPlatform platform;
  platform.stdout_console = false;
  const auto ran = run_with(platform, [](Program& program) {
    program.console.clear_screen();
    program.console.print_text("abc", console::Separator::line_end);
    throw RunTimeError{error::overflow, place::hours_entry};
  });
  EXPECT_EQ(ran.exit_code, 0);
  // The report's opening line end is written even though "abc" has already ended its line, hence
  // the empty line between them.
  EXPECT_EQ(platform.stdout_bytes,
            "abc\r\n\r\nOverflow in module LONCALC1 at address 1A2F:0062\r\n");
  EXPECT_EQ(platform.screen_text().find("Overflow"), std::string::npos);
  EXPECT_EQ(platform.count("read key"), 0);
}

TEST(KeyWait, RunsOnlyWithBothHandlesOnTheConsole) {
  const std::string report = "\r\nOverflow in module LONCALC1 at address 1A2F:0062\r\n";
  const struct {
    bool stdout_console;
    bool stdin_console;
    bool waits;
  } cases[] = {
      {true, true, true},
      {true, false, false},
      {false, true, false},
      {false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "stdout console " << c.stdout_console << ", stdin console " << c.stdin_console);
    RecordingPlatform platform;
    platform.stdout_console = c.stdout_console;
    platform.stdin_console = c.stdin_console;
    // Scripted in all four cases, also where no wait is due: the exhausted() check then shows that
    // the key was left unread.
    platform.keyboard.key({0x1E, 'a'});
    const auto ran = run_with(platform, raising(error::overflow, place::hours_entry));
    EXPECT_EQ(ran.exit_code, 0);
    // The wait adds a line end, the hint and another line end to the report; in the other cases
    // the report must stand alone.
    const std::string expected =
        c.waits ? report + "\r\n" + std::string(kHitAnyKey) + "\r\n" : report;
    EXPECT_EQ(written(platform), expected);
    EXPECT_EQ(platform.count("pause"), c.waits ? 1 : 0);
    EXPECT_EQ(platform.count("read key"), c.waits ? 1 : 0);
    EXPECT_EQ(platform.keyboard.exhausted(), c.waits);
  }
}

// The ending waits for a key after a report of a code below the start-up
// class, and never after one of that class.
TEST(KeyWait, FollowsEveryCodeBelowTheStartupClass) {
  // 0x97FF and 0x9800 lie on either side of the limit. Whether a code has a message of its own
  // makes no difference: 0x0001 waits just as 0x0006 does.
  const struct {
    std::uint16_t code;
    bool waits;
  } cases[] = {
      {0x0006, true},  {0x0001, true},  {0x9007, true},  {0x9400, true},  {0x97FF, true},
      {0x9800, false}, {0x9802, false}, {0x98FF, false}, {0x9A00, false}, {0xFFFF, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << c.code);
    RecordingPlatform platform;
    platform.keyboard.key({0x1E, 'a'});
    const auto ran = run_with(platform, raising(c.code, place::hours_entry));
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_EQ(platform.count("read key"), c.waits ? 1 : 0);
    // Checks the text as well as the read: without a wait the hint must not be printed either.
    EXPECT_EQ(written(platform).ends_with(std::string(kHitAnyKey) + "\r\n"), c.waits);
  }
}

TEST(KeyWait, DiscardsTheKeysTypedBeforeIt) {
  RecordingPlatform platform;
  platform.keyboard.paste("1ab");      // the dialogue reads the 1; a and b are type-ahead
  platform.keyboard.key({0x2D, 'x'});  // typed after the wait began
  platform.keyboard.key({0x15, 'y'});  // never read
  const auto ran = run_with(platform, [](Program& program) {
    // Takes the "1", so that "a" and "b" are still in the buffer when the error is raised.
    static_cast<void>(program.platform.read_key());
    throw RunTimeError{error::overflow, place::hours_entry};
  });
  EXPECT_EQ(ran.exit_code, 0);
  // The reads are the "1" in the body and the "x" in the wait. Had the buffer not been emptied,
  // the wait would have ended on "a"; "y" remains, so the keyboard is not exhausted.
  EXPECT_EQ(platform.keyboard.reads(), 2u);
  EXPECT_FALSE(platform.keyboard.exhausted());
  expect_events_end_with(platform,
                         {"pause", "discard", "read key", "restore break checking", "exit 0"});
}

// During the wait the break keys are ordinary keys: they end it, and no break report may follow
// the error report.
TEST(KeyWait, AnyKeyEndsItCtrlCAndCtrlBreakIncluded) {
  const struct {
    const char* name;
    pc::Key key;
  } cases[] = {
      {"Ctrl-C", {0x2E, 0x03}},
      {"Ctrl-Break", pc::ctrl_break_key},
      {"an extended key", {0x48, 0x00}},
      {"an enhanced-keyboard key", {0x48, 0xE0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPlatform platform;
    platform.keyboard.key(c.key);
    const auto ran = run_with(platform, raising(error::overflow, place::hours_entry));
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_TRUE(platform.keyboard.exhausted());
    EXPECT_EQ(written(platform).find("*Break*"), std::string::npos);
    EXPECT_EQ(platform.count("read key"), 1);
  }
}

// The line editor has moved the screen cursor behind the typed text when
// the break key arrives.
void break_after_typing(Program& program, std::string_view typed) {
  // Clearing first puts the prompt on row 1 and has the display taken over, which the "restore
  // display" events below depend on.
  program.console.clear_screen();
  program.console.print_text("          HOURS ......... ", console::Separator::none);
  program.console.write_text(typed);
  // Does the line editor's part by hand: the tests expect the break mark straight after the typed
  // text, so the cursor has to stand at the print position when the exception is thrown.
  program.platform.screen().set_cursor(program.console.print_row(), program.console.print_column());
  throw BreakKey{};
}

TEST(BreakReport, FollowsTheTypedTextThenTheKeyWaitOnTheNextRow) {
  RecordingPlatform platform;
  platform.keyboard.key({0x1E, 'a'});
  const auto ran = run_with(platform, [](Program& program) { break_after_typing(program, "12"); });
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_EQ(trimmed_row(platform, 1), "          HOURS ......... 12*Break*");
  // The hint is on the row right below the break mark, without the empty row that an error report
  // leaves.
  EXPECT_EQ(trimmed_row(platform, 2), kHitAnyKey);
  EXPECT_EQ(trimmed_row(platform, 3), "");
  EXPECT_EQ(platform.restored_row, 3);
  EXPECT_EQ(platform.restored_column, 1);
  // The first "discard" belongs to the break itself, the second to the key wait, which empties the
  // buffer again after its pause.
  expect_events_end_with(platform, {"discard", "pause", "discard", "read key", "restore display",
                                    "restore break checking", "exit 0"});
}

TEST(BreakReport, NoKeyWaitWithEitherHandleRedirected) {
  for (const bool stdout_redirected : {true, false}) {
    SCOPED_TRACE(stdout_redirected ? "stdout redirected" : "stdin redirected");
    RecordingPlatform platform;
    platform.stdout_console = !stdout_redirected;
    // Exactly one handle is redirected in each pass, since the two flags are opposites.
    platform.stdin_console = stdout_redirected;
    platform.keyboard.paste("1ab");
    const auto ran = run_with(platform, [](Program& program) {
      // Reads the "1" and leaves "a" and "b" as type-ahead for the break to discard.
      static_cast<void>(program.platform.read_key());
      break_after_typing(program, "1");
    });
    EXPECT_EQ(ran.exit_code, 0);
    if (stdout_redirected) {
      // The output stops at the break mark: with no key wait to follow, no line end is written
      // after it.
      EXPECT_EQ(platform.stdout_bytes, "          HOURS ......... 1*Break*");
    } else {
      EXPECT_EQ(trimmed_row(platform, 1), "          HOURS ......... 1*Break*");
      EXPECT_EQ(trimmed_row(platform, 2), "");
    }
    EXPECT_FALSE(platform.keyboard.waiting()) << "type-ahead discarded";
    EXPECT_EQ(platform.count("pause") + platform.count("read key"), 1) << "only the dialogue's key";
    // The discard takes place although no key wait follows, so keys typed before the break do not
    // reach the system's prompt.
    expect_events_end_with(platform,
                           {"discard", "restore display", "restore break checking", "exit 0"});
  }
}

// The number is printed as R6000 plus its value, so 14 gives R6014. A number without a text, such
// as 1, gets neither an R code nor a second line, and its output has no closing line end.
TEST(LowLevelFatal, WritesItsTwoLinesAndExitsWith255) {
  const struct {
    std::uint8_t number;
    std::string_view text;
  } cases[] = {
      {2, "\r\nrun-time error R6002\r\n- floating point not loaded\r\n"},
      {0, "\r\nrun-time error R6000\r\n- stack overflow\r\n"},
      {3, "\r\nrun-time error R6003\r\n- integer divide by 0\r\n"},
      {14, "\r\nrun-time error R6014\r\n- control-BREAK encountered\r\n"},
      {1, "\r\nrun-time error Unprintable error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.number));
    RecordingPlatform platform;
    platform.stdout_console = false;
    // The ending is called directly on a bare run state, without start-up or a program body, so
    // the events hold nothing but its own calls.
    RunState run(platform);
    // Both handles on the console as far as the check goes: the key wait
    // still does not run, the error code being 0.
    run.console_check = {true, true};
    try {
      end_with_low_level_fatal(run, c.number);
    } catch (const test::Exited& exited) {
      EXPECT_EQ(exited.code, 255);
    }
    EXPECT_EQ(platform.stdout_bytes, c.text);
    // The comparison also proves that the exit was reached at all, as the catch above does not
    // notice a missing exception. Nothing was taken over or switched off here, so nothing is
    // restored.
    EXPECT_EQ(platform.events, std::vector<std::string>{"exit 255"});
  }
}

TEST(LowLevelFatal, OnTheScreenTwoLinesAfterAnEmptyOne) {
  RecordingPlatform platform;
  static_cast<pc::Platform&>(platform).take_over_display();  // the PC's, not only the host's
  RunState run(platform);
  // Set by hand because no start-up has run. It is what makes the ending restore break checking
  // before the exit, a call that is absent from the events of the test above.
  run.break_checking_switched_off = true;
  try {
    end_with_low_level_fatal(run, 2);
  } catch (const test::Exited& exited) {
    EXPECT_EQ(exited.code, 255);
  }
  // The message opens with a line end, so row 1 stays empty and the two lines follow on rows 2 and
  // 3.
  EXPECT_EQ(trimmed_row(platform, 1), "");
  EXPECT_EQ(trimmed_row(platform, 2), "run-time error R6002");
  EXPECT_EQ(trimmed_row(platform, 3), "- floating point not loaded");
  // This ending has no key wait, even with the output on the screen.
  EXPECT_EQ(platform.count("pause"), 0);
  expect_events_end_with(platform, {"restore break checking", "exit 255"});
}

}  // namespace
}  // namespace loncalc::program
