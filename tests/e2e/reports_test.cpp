// The reports on a terminal: Overflow from each product with its place, the
// break report at each entry, the key wait, the end of a redirected input;
// and what a redirected handle changes about them.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/places.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/redirected_run.hpp"
#include "e2e/harness/screen_expect.hpp"
#include "e2e/harness/screen_layouts.hpp"

namespace loncalc::test {
namespace {

// --- Overflow ------------------------------------------------------------------

struct OverflowCase {
  std::string name;
  std::string hours, minutes, seconds;
  std::uint16_t place;
};

void PrintTo(const OverflowCase& overflow, std::ostream* out) {
  *out << overflow.name;
}

class OverflowReport : public testing::TestWithParam<OverflowCase> {};

// The entries take rows 9 to 11 and the two empty lines leave the print
// position on row 14; the report starts there with a line end (row 15 holds
// the report line), its closing line end and the key wait's one leave row 16
// empty, "Hit any key to return to system" is row 17, and the key's line end
// puts the cursor at the start of row 18. The report writes through the
// cells' own attributes: 0x07 from the first clear, not colour 14.
TEST_P(OverflowReport, ShowsTheReportLineAndWaitsForAKey) {
  const OverflowCase& overflow = GetParam();
  PtySession session;
  ASSERT_TRUE(answer_time(session, overflow.hours, overflow.minutes, overflow.seconds));
  ASSERT_TRUE(session.wait_for_text(text::key_wait)) << session.screen_dump();

  ExpectedScreen expected;
  expected.rows[4] = {{std::string(text::title), kYellow}};
  expected.rows[7] = {{std::string(text::head_in), kLightGrey}};
  expected.rows[9] = {{std::string(text::hours_prompt) + overflow.hours, kYellow}};
  expected.rows[10] = {{std::string(text::minutes_prompt) + overflow.minutes, kYellow}};
  expected.rows[11] = {{std::string(text::seconds_prompt) + overflow.seconds, kYellow}};
  expected.rows[15] = {{report_line(text::overflow, overflow.place), kLightGrey}};
  expected.rows[17] = {{std::string(text::key_wait), kLightGrey}};
  EXPECT_TRUE(screen_matches(session, expected));

  ASSERT_TRUE(press_until_exit(session, "x"));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(screen_matches(session, expected));
  EXPECT_EQ(session.cursor().row, 18);
  EXPECT_EQ(session.cursor().column, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Products, OverflowReport,
    testing::Values(OverflowCase{"FromHours", "3E37", "0", "0", place::degrees_product},
                    OverflowCase{"FromMinutes", "0", "3E37", "0", place::arcminutes_product},
                    OverflowCase{"FromSeconds", "0", "0", "-3E37", place::arcseconds_product}),
    [](const auto& instance) { return instance.param.name; });

TEST(KeyWait, KeysTypedBeforeTheWaitAreDiscarded) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  // The x is typed ahead, before the report: the wait throws it away.
  session.send("3E37\r0\r0\rx");
  ASSERT_TRUE(session.wait_for_text(text::key_wait)) << session.screen_dump();
  // Nothing ends the wait but a new key. (The program is given a moment in
  // which it must not end; a fault can only pass unnoticed, never fail.)
  EXPECT_FALSE(session.wait_for_exit(1500ms)) << "the key typed ahead ended the wait\n"
                                              << session.screen_dump();
  ASSERT_TRUE(press_until_exit(session, "y"));
  EXPECT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
}

TEST(KeyWait, CtrlCEndsTheWaitLikeAnyKey) {
  PtySession session;
  ASSERT_TRUE(answer_time(session, "3E37", "0", "0"));
  ASSERT_TRUE(session.wait_for_text(text::key_wait)) << session.screen_dump();
  ASSERT_TRUE(press_until_exit(session, key::ctrl_c));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_FALSE(session.screen_contains(text::break_mark)) << session.screen_dump();
  EXPECT_EQ(session.cursor().row, 18);
  EXPECT_EQ(session.cursor().column, 1);
}

// With standard output redirected the report goes there, the screen shows
// neither the report nor the key prompt, and the program ends at once.
TEST(OverflowReport, WithStandardOutputRedirectedEndsWithoutTheKeyWait) {
  PtySession session({.stdout_to_pipe = true});
  ASSERT_TRUE(session.wait_for([&] {
    return session.stdout_bytes().ends_with(text::hours_prompt);
  })) << printable(session.stdout_bytes());
  session.send("3E37\r0\r0\r");
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  std::string expected = transcript_opening() + transcript_entry(text::hours_prompt, "3E37") +
                         transcript_entry(text::minutes_prompt, "0") +
                         transcript_entry(text::seconds_prompt, "0") + "\r\n\r\n" +
                         transcript_report(text::overflow, place::degrees_product);
  EXPECT_EQ(printable(session.stdout_bytes()), printable(expected));
  EXPECT_FALSE(session.screen_contains(text::overflow)) << session.screen_dump();
  EXPECT_FALSE(session.screen_contains(text::key_wait)) << session.screen_dump();
}

// --- the break key ---------------------------------------------------------------

enum class BreakBy { ctrl_c, sigint };

struct BreakCase {
  std::string name;
  std::string before;  // the entries before, answered in one go once the first waits
  int row;             // of the entry that is broken off
  std::string prompt;
  std::string typed;  // typed there first
  BreakBy by;
};

void PrintTo(const BreakCase& broken, std::ostream* out) {
  *out << broken.name;
}

class BreakReport : public testing::TestWithParam<BreakCase> {};

// "*Break*" directly after the typed text, in the cells' own attribute;
// "Hit any key to return to system" on the next row; one key ends the
// program with exit code 0 and the cursor at the start of the row after.
TEST_P(BreakReport, AtEachEntry) {
  const BreakCase& broken = GetParam();
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.send(broken.before);
  int column = static_cast<int>(broken.prompt.size() + broken.typed.size()) + 1;
  ASSERT_TRUE(
      session.wait_for_entry(broken.row, broken.prompt, static_cast<int>(broken.prompt.size()) + 1))
      << session.screen_dump();
  session.send(broken.typed);
  ASSERT_TRUE(session.wait_for_entry(broken.row, broken.prompt + broken.typed, column))
      << session.screen_dump();
  if (broken.by == BreakBy::ctrl_c) {
    session.send(key::ctrl_c);
  } else {
    session.signal(SIGINT);
  }
  ASSERT_TRUE(session.wait_for_text(text::key_wait)) << session.screen_dump();
  EXPECT_TRUE(rows_read(
      session, broken.row,
      {broken.prompt + broken.typed + std::string(text::break_mark), std::string(text::key_wait)}));
  EXPECT_TRUE(cells_in_attribute(session, broken.row, column, column + 6, kLightGrey));
  EXPECT_TRUE(cells_in_attribute(session, broken.row + 1, 1,
                                 static_cast<int>(text::key_wait.size()), kLightGrey));
  ASSERT_TRUE(press_until_exit(session, "q"));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_EQ(session.cursor().row, broken.row + 2);
  EXPECT_EQ(session.cursor().column, 1);
}

std::vector<BreakCase> break_cases() {
  const std::string hours(text::hours_prompt), minutes(text::minutes_prompt),
      seconds(text::seconds_prompt), finish(text::finish_prompt);
  std::vector<BreakCase> cases;
  for (BreakBy by : {BreakBy::ctrl_c, BreakBy::sigint}) {
    std::string how = by == BreakBy::ctrl_c ? "CtrlC" : "Sigint";
    cases.push_back({how + "AtHours", "", kHoursRow, hours, "12", by});
    cases.push_back({how + "AtMinutes", "1\r", kMinutesRow, minutes, "5", by});
    cases.push_back({how + "AtSeconds", "1\r2\r", kSecondsRow, seconds, "7.5", by});
    cases.push_back({how + "AtTheLastEntry", "1\r2\r3\r", kFinishRow, finish, "", by});
    cases.push_back({how + "AtTheLastEntryAfterText", "1\r2\r3\r", kFinishRow, finish, "x", by});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Entries, BreakReport, testing::ValuesIn(break_cases()),
                         [](const auto& instance) { return instance.param.name; });

struct TypedAheadBreak {
  std::string name;
  std::string keys;  // sent in one go at the hours entry, Ctrl-C last
  int row;
  std::string prompt;
};

void PrintTo(const TypedAheadBreak& ahead, std::ostream* out) {
  *out << ahead.name;
}

class BreakTypedAhead : public testing::TestWithParam<TypedAheadBreak> {};

// Ctrl-C typed before its entry started waits in the keyboard buffer and
// breaks that entry with nothing typed.
TEST_P(BreakTypedAhead, BreaksTheNextEntry) {
  const TypedAheadBreak& ahead = GetParam();
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.send(ahead.keys);
  ASSERT_TRUE(session.wait_for_text(text::key_wait)) << session.screen_dump();
  EXPECT_TRUE(
      rows_read(session, ahead.row,
                {ahead.prompt + std::string(text::break_mark), std::string(text::key_wait)}));
  ASSERT_TRUE(press_until_exit(session, "q"));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_EQ(session.cursor().row, ahead.row + 2);
}

INSTANTIATE_TEST_SUITE_P(Entries, BreakTypedAhead,
                         testing::Values(TypedAheadBreak{"Minutes", "1\r\x03", kMinutesRow,
                                                         std::string(text::minutes_prompt)},
                                         TypedAheadBreak{"Seconds", "1\r2\r\x03", kSecondsRow,
                                                         std::string(text::seconds_prompt)},
                                         TypedAheadBreak{"LastEntry", "1\r2\r3\r\x03", kFinishRow,
                                                         std::string(text::finish_prompt)}),
                         [](const auto& instance) { return instance.param.name; });

// Standard input from a file: the break byte breaks the entry, the report is
// shown, and there is no key wait.
TEST(BreakReport, WithStandardInputRedirectedEndsWithoutTheKeyWait) {
  PtySession session({.stdin_bytes = std::string("12\x03")});
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(rows_read(session, kHoursRow, {std::string(text::hours_prompt) + "12*Break*", ""}));
  EXPECT_FALSE(session.screen_contains(text::key_wait)) << session.screen_dump();
}

struct RedirectedOutputBreak {
  std::string name;
  BreakBy by;
};

void PrintTo(const RedirectedOutputBreak& broken, std::ostream* out) {
  *out << broken.name;
}

class BreakWithOutputRedirected : public testing::TestWithParam<RedirectedOutputBreak> {};

// Standard output redirected: the prompt went there, the typed text only to
// the screen, and "*Break*" goes there too; the program ends at once.
TEST_P(BreakWithOutputRedirected, EndsWithoutTheKeyWait) {
  PtySession session({.stdout_to_pipe = true});
  ASSERT_TRUE(session.wait_for([&] {
    return session.stdout_bytes().ends_with(text::hours_prompt);
  })) << printable(session.stdout_bytes());
  session.send("12");
  ASSERT_TRUE(session.wait_for_text("12")) << session.screen_dump();
  if (GetParam().by == BreakBy::ctrl_c) {
    session.send(key::ctrl_c);
  } else {
    session.signal(SIGINT);
  }
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_EQ(printable(session.stdout_bytes()),
            printable(transcript_opening() + std::string(text::hours_prompt) +
                      std::string(text::break_mark)));
  EXPECT_FALSE(session.screen_contains(text::key_wait)) << session.screen_dump();
}

INSTANTIATE_TEST_SUITE_P(Keys, BreakWithOutputRedirected,
                         testing::Values(RedirectedOutputBreak{"CtrlC", BreakBy::ctrl_c},
                                         RedirectedOutputBreak{"Sigint", BreakBy::sigint}),
                         [](const auto& instance) { return instance.param.name; });

// --- the end of a redirected input on the screen ------------------------------------

// Standard input from a file that ends at the minutes entry: the report
// starts at the cursor after the prompt with a line end, in the cells' own
// attribute, and without a key wait the program ends at once.
TEST(InputPastEnd, ReportOnTheScreenWithoutTheKeyWait) {
  PtySession session({.stdin_bytes = std::string("5\r")});
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  ExpectedScreen expected;
  expected.rows[4] = {{std::string(text::title), kYellow}};
  expected.rows[7] = {{std::string(text::head_in), kLightGrey}};
  expected.rows[9] = {{std::string(text::hours_prompt) + "5", kYellow}};
  expected.rows[10] = {{std::string(text::minutes_prompt), kYellow}};
  expected.rows[11] = {{report_line(text::input_past_end, place::minutes_entry), kLightGrey}};
  EXPECT_TRUE(screen_matches(session, expected));
  EXPECT_EQ(session.cursor().row, 12);
  EXPECT_EQ(session.cursor().column, 1);
}

}  // namespace
}  // namespace loncalc::test
