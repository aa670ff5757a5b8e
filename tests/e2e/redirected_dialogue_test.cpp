// The dialogue with standard input from a file and standard output to a
// pipe, no terminal at all: the whole output compared byte for byte with the
// transcript the rules give.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "dialogue/places.hpp"
#include "harness/edge_cases.hpp"
#include "harness/expected_output.hpp"
#include "harness/redirected_run.hpp"

namespace loncalc::e2e {
namespace {

namespace place = dialogue::place;

// NO87 picks the software arithmetic; its text, when it has one, is written
// first, before anything of the dialogue. The results must not change.
struct Arithmetic {
  std::string name;
  std::vector<std::string> environment;
  std::string first_bytes;
};

const Arithmetic kCoprocessor{"Coprocessor", {}, ""};
const Arithmetic kSoftwareSilent{"SoftwareBlankNO87", {"NO87=   "}, ""};
const Arithmetic kSoftwareNamed{
    "SoftwareNamedNO87", {"NO87=coprocessor off"}, "coprocessor off\r\n"};

void PrintTo(const Arithmetic& arithmetic, std::ostream* out) {
  *out << arithmetic.name;
}

class EdgeCaseTable : public testing::TestWithParam<std::tuple<EdgeCase, Arithmetic>> {};

TEST_P(EdgeCaseTable, WholeOutputAsTheRulesGiveIt) {
  const auto& [edge, arithmetic] = GetParam();
  RedirectedResult run = run_redirected({edge.input(), false, arithmetic.environment});
  ASSERT_FALSE(run.timed_out) << "still running at the deadline; output so far:\n"
                              << printable(run.output);
  EXPECT_EQ(printable(run.output), printable(arithmetic.first_bytes + edge.transcript()));
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "terminal sequences on standard output";
  EXPECT_EQ(run.status, ExitStatus::exit_code(0)) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Runs, EdgeCaseTable,
                         testing::Combine(testing::ValuesIn(load_edge_cases()),
                                          testing::Values(kCoprocessor, kSoftwareSilent,
                                                          kSoftwareNamed)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// Redirected runs beyond the edge-case table: rejected and repeated entries,
// other line ends, the beep, the end of the input and the break byte.
struct RedirectedCase {
  std::string name;
  std::string input;
  std::string transcript;
};

std::string time_entries(const char* hours, const char* minutes, const char* seconds) {
  return transcript_entry(text::hours_prompt, hours) +
         transcript_entry(text::minutes_prompt, minutes) +
         transcript_entry(text::seconds_prompt, seconds);
}

// 1, 2, 3 give 15 degrees, 30 arcminutes and 45 arcseconds: no carry.
const std::string kSmallResults = transcript_results("15", "30", "45");

std::vector<RedirectedCase> redirected_cases() {
  const std::string opening = transcript_opening();
  const std::string finish_enter = transcript_entry(text::finish_prompt, "");
  return {
      {"RejectedLineAskedAgain", "abc\r1\r2\r3\r\r",
       opening + transcript_rejected(text::hours_prompt, "abc") + time_entries("1", "2", "3") +
           kSmallResults + finish_enter},
      {"TwoItemsRejectedAtEachEntry", "1,2\r1\r2,\r2\r,3\r3\r\r",
       opening + transcript_rejected(text::hours_prompt, "1,2") +
           transcript_entry(text::hours_prompt, "1") +
           transcript_rejected(text::minutes_prompt, "2,") +
           transcript_entry(text::minutes_prompt, "2") +
           transcript_rejected(text::seconds_prompt, ",3") +
           transcript_entry(text::seconds_prompt, "3") + kSmallResults + finish_enter},
      // A conversion error: line end, its text, line end, then the rejection.
      {"ConversionOverflowAtEntry", "1E39\r1\r2\r3\r\r",
       opening + transcript_entry(text::hours_prompt, "1E39") +
           "\r\nOverflow\r\nRedo from start\r\n" + time_entries("1", "2", "3") + kSmallResults +
           finish_enter},
      {"TypeMismatchAtEntry", "1\r1.5%\r2\r3\r\r",
       opening + transcript_entry(text::hours_prompt, "1") +
           transcript_entry(text::minutes_prompt, "1.5%") +
           "\r\nType mismatch\r\nRedo from start\r\n" +
           transcript_entry(text::minutes_prompt, "2") +
           transcript_entry(text::seconds_prompt, "3") + kSmallResults + finish_enter},
      // The last entry is an entry like the others.
      {"LastEntryRejectsText", "1\r2\r3\rx\r\r",
       opening + time_entries("1", "2", "3") + kSmallResults +
           transcript_rejected(text::finish_prompt, "x") + finish_enter},
      {"LastEntryAcceptsANumber", "1\r2\r3\r42\r",
       opening + time_entries("1", "2", "3") + kSmallResults +
           transcript_entry(text::finish_prompt, "42")},
      {"EmptyEntriesAreZero", "\r  \r\r\r",
       opening + time_entries("", "  ", "") + transcript_results("0", "0", "0") + finish_enter},
      // With CR LF line ends each LF is the first byte of the next entry and
      // does nothing.
      {"CrLfLineEnds", "23\r\n59\r\n59.99\r\n\r\n",
       opening + time_entries("23", "59", "59.99") + transcript_results("359", "59", "59.85") +
           finish_enter},
      // With LF alone everything gathers into one line until the input ends.
      {"LfLineEndsRunPastTheEnd", "23\n59\n59.99\n\n",
       opening + std::string(text::hours_prompt) +
           transcript_report(text::input_past_end, place::hours_entry)},
      // The beep goes where standard output goes.
      {"BeepOnStandardOutput", "1\a2\r0\r0\r\r",
       opening + std::string(text::hours_prompt) + "\a" + "12\r\n" +
           transcript_entry(text::minutes_prompt, "0") +
           transcript_entry(text::seconds_prompt, "0") + transcript_results("180", "0", "0") +
           finish_enter},
      // The end of the input in the middle of each entry: the report with the
      // entry's place, and no key wait.
      {"EmptyInput", "",
       opening + std::string(text::hours_prompt) +
           transcript_report(text::input_past_end, place::hours_entry)},
      {"InputEndsInHours", "12",
       opening + std::string(text::hours_prompt) +
           transcript_report(text::input_past_end, place::hours_entry)},
      {"InputEndsInMinutes", "1\r2",
       opening + transcript_entry(text::hours_prompt, "1") + std::string(text::minutes_prompt) +
           transcript_report(text::input_past_end, place::minutes_entry)},
      {"InputEndsInSeconds", "1\r2\r3",
       opening + transcript_entry(text::hours_prompt, "1") +
           transcript_entry(text::minutes_prompt, "2") + std::string(text::seconds_prompt) +
           transcript_report(text::input_past_end, place::seconds_entry)},
      {"InputEndsInLastEntry", "1\r2\r3\r4",
       opening + time_entries("1", "2", "3") + kSmallResults + std::string(text::finish_prompt) +
           transcript_report(text::input_past_end, place::finish_entry)},
      {"InputEndsAfterRejection", "abc\r",
       opening + transcript_rejected(text::hours_prompt, "abc") + std::string(text::hours_prompt) +
           transcript_report(text::input_past_end, place::hours_entry)},
      // The break byte at each entry: "*Break*" and the end at once.
      {"BreakInHours", "12\x03", opening + std::string(text::hours_prompt) + "*Break*"},
      {"BreakInMinutes", "1\r\x03",
       opening + transcript_entry(text::hours_prompt, "1") + std::string(text::minutes_prompt) +
           "*Break*"},
      {"BreakInSeconds", "1\r2\r3.5\x03",
       opening + transcript_entry(text::hours_prompt, "1") +
           transcript_entry(text::minutes_prompt, "2") + std::string(text::seconds_prompt) +
           "*Break*"},
      {"BreakInLastEntry", "1\r2\r3\r\x03",
       opening + time_entries("1", "2", "3") + kSmallResults + std::string(text::finish_prompt) +
           "*Break*"},
  };
}

void PrintTo(const RedirectedCase& run_case, std::ostream* out) {
  *out << run_case.name;
}

class RedirectedRun : public testing::TestWithParam<RedirectedCase> {};

TEST_P(RedirectedRun, WholeOutputAsTheRulesGiveIt) {
  const RedirectedCase& run_case = GetParam();
  RedirectedResult run = run_redirected({run_case.input});
  ASSERT_FALSE(run.timed_out) << "still running at the deadline; output so far:\n"
                              << printable(run.output);
  EXPECT_EQ(printable(run.output), printable(run_case.transcript));
  EXPECT_EQ(run.status, ExitStatus::exit_code(0)) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, RedirectedRun, testing::ValuesIn(redirected_cases()),
                         [](const auto& info) { return info.param.name; });

// A write that the operating system refuses loses its bytes; the run goes
// on to its normal end and the refusal never ends the program.
TEST(RedirectedOutput, RefusedWritesAreLostAndTheRunGoesOn) {
  RedirectedOptions options{"23\r59\r59.99\r\r"};
  options.output_refused = true;
  RedirectedResult run = run_redirected(options);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, ExitStatus::exit_code(0)) << run.errors;
}

// A read of standard input that fails is a device failure: "Device I/O
// error" with the place of the entry that read.
TEST(RedirectedInput, FailingReadIsADeviceError) {
  RedirectedOptions options;
  options.input_fails = true;
  RedirectedResult run = run_redirected(options);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(printable(run.output),
            printable(transcript_opening() + std::string(text::hours_prompt) +
                      transcript_report("Device I/O error", place::hours_entry)));
  EXPECT_EQ(run.status, ExitStatus::exit_code(0)) << run.errors;
}

TEST(RedirectedInput, PipeReadsLikeAFile) {
  RedirectedResult run = run_redirected({"23\r59\r59.99\r\r", true});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(printable(run.output),
            printable(transcript_of_run("23", "59", "59.99", "359", "59", "59.85")));
  EXPECT_EQ(run.status, ExitStatus::exit_code(0)) << run.errors;
}

}  // namespace
}  // namespace loncalc::e2e
