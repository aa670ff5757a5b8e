// Start-up's checks and choices, and the ending that puts back only what
// start-up had changed.
#include "program/startup.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "runtime/errors.hpp"
#include "support/program_runner.hpp"

namespace loncalc::program {
using namespace runtime;  // the errors, messages and arithmetic that start-up and the reports use
namespace {

using test::RecordingPlatform;
using test::run_with;

// Joins what went out as plain console text and what went to redirected standard output, so a test
// can compare a report without caring which way it went. Text on the page is not part of it.
std::string written(const test::FakePlatform& platform) {
  return platform.console_text + platform.stdout_bytes;
}

TEST(Version, BelowTwoEndsSilentlyChangingNothing) {
  for (const pc::DosVersion version : {pc::DosVersion{1, 0}, pc::DosVersion{1, 99}}) {
    SCOPED_TRACE(version.minor);
    RecordingPlatform platform;
    platform.facts().version = version;
    platform.environment_entries = {"NO87=coprocessor off"};
    const auto ran = run_with(platform);
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_FALSE(ran.dialogue_ran);
    EXPECT_EQ(written(platform), "") << "not even the NO87 text";
    // The whole event list is compared, so this also shows that break checking was neither
    // switched off nor restored.
    EXPECT_EQ(platform.events, std::vector<std::string>{"exit 0"});
  }
}

TEST(Version, BelowTwoTenIsReportedWithoutKeyWait) {
  // The minor number is compared as a whole number, not as a decimal fraction: 2.9 has minor 9,
  // which is below 10, and is refused.
  const struct {
    pc::DosVersion version;
    bool runs;
  } cases[] = {
      {{2, 0}, false}, {{2, 9}, false}, {{2, 10}, true},
      {{2, 11}, true}, {{3, 0}, true},  {{5, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.version.major << "." << c.version.minor);
    RecordingPlatform platform;
    platform.facts().version = c.version;
    const auto ran = run_with(platform);
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_EQ(ran.dialogue_ran, c.runs);
    EXPECT_EQ(written(platform), c.runs ? "" : "\r\nRequires DOS 2.10 or later\r\n");
    EXPECT_EQ(platform.count("pause") + platform.count("read key"), 0);
    // Break checking is switched off only after the version check.
    EXPECT_EQ(platform.count("break checking off"), c.runs ? 1 : 0);
    EXPECT_EQ(platform.count("restore break checking"), c.runs ? 1 : 0);
  }
}

// Each failing check gives its report and ends; the ending then puts back
// only what start-up had changed by then, and a key wait runs only for a
// code below the start-up class.
TEST(StartupFailures, EachReportsAndRestoresOnlyWhatWasChanged) {
  const struct {
    const char* what;
    void (*fail)(test::FakePlatform&);
    std::string_view report;
    // Tells where a check stands in the order of start-up: memory and display fail before break
    // checking is switched off, the stack check after it, so the stack failure alone has something
    // to put back.
    bool break_checking_was_off;
    bool key_wait;
  } cases[] = {
      {"memory", [](test::FakePlatform& p) { p.facts().memory_fits = false; },
       "\r\nOut of memory\r\n", false, false},
      {"display", [](test::FakePlatform& p) { p.display_fails = true; },
       "\r\nError during run-time initialization\r\n", false, false},
      {"stack", [](test::FakePlatform& p) { p.facts().stack_fits = false; },
       "\r\nOut of stack space in module LONCALC1 at address 1A2F:0000\r\n"
       "\r\nHit any key to return to system\r\n",
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingPlatform platform;
    c.fail(platform);
    // Gives the stack report's key wait a key to end on. The other two cases get it as well, and
    // must leave it unread.
    platform.keyboard.key({0x1E, 'a'});
    const auto ran = run_with(platform);
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_FALSE(ran.dialogue_ran);
    EXPECT_EQ(written(platform), c.report);
    EXPECT_EQ(platform.count("read key"), c.key_wait ? 1 : 0);
    EXPECT_EQ(platform.count("break checking off"), c.break_checking_was_off ? 1 : 0);
    EXPECT_EQ(platform.count("restore break checking"), c.break_checking_was_off ? 1 : 0);
    // Holds for all three cases: either break checking was left alone or the ending has restored
    // it.
    EXPECT_FALSE(platform.break_checking_off);
    EXPECT_EQ(platform.count("take over") + platform.count("restore display"), 0)
        << "the display was never used";
    EXPECT_EQ(platform.events.back(), "exit 0");
  }
}

// All four checks are set to fail at once, and the version report must be the whole output. This
// pins the version check ahead of the other three, but says nothing of the order among those.
TEST(StartupFailures, FirstFailingCheckWins) {
  RecordingPlatform platform;
  platform.facts().version = {2, 0};
  platform.facts().memory_fits = false;
  platform.display_fails = true;
  platform.facts().stack_fits = false;
  const auto ran = run_with(platform);
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_EQ(written(platform), "\r\nRequires DOS 2.10 or later\r\n");
}

// With standard output redirected, the report goes there without the line asking for a key, and no
// key is read. The test therefore queues none.
TEST(StartupFailures, StackReportWithStandardOutputRedirected) {
  RecordingPlatform platform;
  platform.facts().stack_fits = false;
  platform.stdout_console = false;
  const auto ran = run_with(platform);
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_EQ(platform.stdout_bytes,
            "\r\nOut of stack space in module LONCALC1 at address 1A2F:0000\r\n");
  EXPECT_EQ(platform.count("read key"), 0);
}

TEST(NormalEnd, PrintsNothingAndGivesTheDisplayBackAtThePrintPosition) {
  RecordingPlatform platform;
  // Printing abc without a separator from the top left corner leaves the print position just
  // behind it, at row 1, column 4. That is the position the display must be given back at.
  const auto ran = run_with(platform, [](Program& program) {
    program.console.clear_screen();
    program.console.print_text("abc", console::Separator::none);
  });
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_TRUE(ran.dialogue_ran);
  EXPECT_EQ(platform.screen_text().substr(0, 4), "abc\n");
  EXPECT_EQ(written(platform), "");
  EXPECT_TRUE(platform.display_restored);
  EXPECT_EQ(platform.restored_row, 1);
  EXPECT_EQ(platform.restored_column, 4);
  const std::vector<std::string> ending = {"restore display", "restore break checking", "exit 0"};
  // The iterator end() - 3 below is valid only when the list has at least three events, so a
  // shorter list has to stop the test here.
  ASSERT_GE(platform.events.size(), ending.size());
  // The order matters as well as the content: display first, then break checking, then the exit.
  EXPECT_EQ(std::vector<std::string>(platform.events.end() - 3, platform.events.end()), ending);
  EXPECT_EQ(platform.count("pause"), 0);
}

TEST(NormalEnd, DisplayNeverUsedIsNotRestored) {
  RecordingPlatform platform;
  const auto ran = run_with(platform);
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_TRUE(ran.dialogue_ran);
  // Comparing the complete list rules out a take over as well as a restore: a dialogue that prints
  // nothing leaves the display alone.
  EXPECT_EQ(platform.events,
            (std::vector<std::string>{"break checking off", "restore break checking", "exit 0"}));
}

TEST(No87, EntryIsRecognisedOnlyWhenSpeltExactlyAtItsStart) {
  const struct {
    std::vector<std::string> environment;
    // An empty string and nullopt mean different things: "" is an entry with a blank value, which
    // still chooses the software arithmetic, while nullopt means that there is no NO87 entry.
    std::optional<std::string> echo;
  } cases[] = {
      {{"NO87=coprocessor off"}, "coprocessor off"},
      {{"NO87=   "}, ""},
      {{"NO87="}, ""},
      {{"NO87=  a b  "}, "a b  "},  // leading blanks skipped, trailing ones kept
      {{"NO87==x"}, "=x"},
      {{"NO87=\tx"}, "\tx"},  // only blanks are skipped
      {{"PATH=/bin", "NO87=x"}, "x"},
      {{"NO87=first", "NO87=second"}, "first"},
      {{"no87=x"}, std::nullopt},
      {{"No87=x"}, std::nullopt},
      {{"XNO87=x"}, std::nullopt},
      {{"NO87"}, std::nullopt},
      {{"NO87 =x"}, std::nullopt},
      {{"NO870=x"}, std::nullopt},
      {{" NO87=x"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment.empty() ? "(empty)" : c.environment.back());
    // The match is on the five characters NO87= at the very start of an entry, case included. So
    // "NO87==x" gives "=x", and "NO87" without the equals sign is no match. With two matching
    // entries the first one counts.
    EXPECT_EQ(find_no87(c.environment), c.echo);
  }
}

// The dialogue notes which arithmetic it was given.
const std::type_info* arithmetic_seen = nullptr;

void note_arithmetic(Program& program) {
  // Keeping the address is enough, because type_info objects last until the process ends, well
  // after the Program has gone.
  arithmetic_seen = &typeid(program.arithmetic);
}

// The type that the tests below compare with. The object is made on the first call and kept, so
// later calls cost nothing.
const std::type_info& software_type() {
  static const auto software = make_software_arithmetic();
  const auto& object = *software;  // typeid of an expression without a call
  return typeid(object);
}

TEST(No87, TextAndLineEndAreTheFirstBytesOfRedirectedOutput) {
  RecordingPlatform platform;
  platform.stdout_console = false;
  platform.environment_entries = {"PATH=/bin", "NO87=coprocessor off"};
  const auto ran = run_with(platform, [](Program& program) {
    note_arithmetic(program);
    program.console.print_text("abc", console::Separator::line_end);
  });
  EXPECT_EQ(ran.exit_code, 0);
  // The NO87 text comes out ahead of anything the dialogue prints, and each of the two texts ends
  // with its own CR LF.
  EXPECT_EQ(platform.stdout_bytes, "coprocessor off\r\nabc\r\n");
  EXPECT_EQ(platform.console_text, "");
  ASSERT_NE(arithmetic_seen, nullptr);
  EXPECT_EQ(*arithmetic_seen, software_type());
}

TEST(No87, OnTheConsoleTheTextGoesThroughDirectConsoleOutput) {
  RecordingPlatform platform;
  platform.environment_entries = {"NO87=coprocessor off"};
  const auto ran = run_with(platform, note_arithmetic);
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_EQ(platform.console_text, "coprocessor off\r\n");
  EXPECT_EQ(platform.stdout_bytes, "");
  EXPECT_EQ(*arithmetic_seen, software_type());
}

// The blanks are skipped and an empty text is left, for which not even a line end is written. The
// choice of arithmetic depends on the entry being there, not on its text.
TEST(No87, BlankValueWritesNothingButStillChoosesSoftware) {
  RecordingPlatform platform;
  platform.stdout_console = false;
  platform.environment_entries = {"NO87=   "};
  const auto ran = run_with(platform, note_arithmetic);
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_EQ(written(platform), "");
  EXPECT_EQ(*arithmetic_seen, software_type());
}

TEST(No87, OtherSpellingsLeaveTheMachineArithmetic) {
  if (!machine_has_extended()) GTEST_SKIP() << "no extended format: software either way";
  for (const char* entry : {"no87=x", "XNO87=x"}) {
    SCOPED_TRACE(entry);
    RecordingPlatform platform;
    platform.stdout_console = false;
    platform.environment_entries = {entry};
    // Cleared in each round, so that a type noted by an earlier run cannot pass for this one's if
    // the dialogue does not run.
    arithmetic_seen = nullptr;
    const auto ran = run_with(platform, note_arithmetic);
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_EQ(written(platform), "");
    ASSERT_NE(arithmetic_seen, nullptr);
    EXPECT_NE(*arithmetic_seen, software_type());
  }
}

// Together with the test of versions below 2 this fixes the order: the silent check for version 2
// comes first, then the NO87 text, then the check for 2.10. Version 2.0 passes the first and fails
// the last, so both texts appear.
TEST(No87, TextIsShownEvenWhenALaterCheckFails) {
  RecordingPlatform platform;
  platform.stdout_console = false;
  platform.facts().version = {2, 0};
  platform.environment_entries = {"NO87=coprocessor off"};
  const auto ran = run_with(platform);
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_EQ(platform.stdout_bytes, "coprocessor off\r\n\r\nRequires DOS 2.10 or later\r\n");
}

}  // namespace
}  // namespace loncalc::program
