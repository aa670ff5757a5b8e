// The dialogue with standard input from a file and standard output to a
// pipe, no terminal at all: the whole output compared byte for byte with the
// transcript the rules give, or with the bytes a case folder holds.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "e2e/harness/data_cases.hpp"
#include "e2e/harness/edge_cases.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/places.hpp"
#include "e2e/harness/redirected_run.hpp"

namespace loncalc::test {
namespace {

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
                         [](const auto& instance) {
                           return std::get<0>(instance.param).name + "_" +
                                  std::get<1>(instance.param).name;
                         });

// Redirected runs beyond the edge-case table, kept as data (cases/): rejected
// and repeated entries, other line ends, the beep, the end of the input, the
// break byte and the NO87 text.
class RedirectedRun : public testing::TestWithParam<DataCase> {};

TEST_P(RedirectedRun, WholeOutputAsTheRulesGiveIt) {
  const DataCase& data_case = GetParam();
  ASSERT_EQ(data_case.problem, "") << "case folder " << data_case.name;
  RedirectedResult run = run_redirected({data_case.input, false, data_case.environment});
  ASSERT_FALSE(run.timed_out) << "still running at the deadline; output so far:\n"
                              << printable(run.output);
  EXPECT_EQ(printable(run.output), printable(data_case.output)) << data_case.about;
  EXPECT_EQ(run.status, ExitStatus::exit_code(data_case.exit_code)) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, RedirectedRun,
                         testing::ValuesIn(load_data_cases(data_cases_directory())),
                         [](const auto& param_info) { return param_info.param.name; });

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
}  // namespace loncalc::test
