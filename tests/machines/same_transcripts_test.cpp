// Whole redirected runs of the program under test (the build's own, or
// LONCALC_E2E_PROGRAM: a build for another CPU run through the emulator) compared
// byte for byte with what the exact references give, with the coprocessor's
// choice left to the machine and with NO87. Run on each machine's program,
// this shows that they all write the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/child.hpp"
#include "e2e/harness/edge_cases.hpp"
#include "e2e/harness/redirected_run.hpp"
#include "machines/generated_entries.hpp"
#include "machines/reference_run.hpp"
#include "support/sample_size.hpp"

namespace loncalc::test {
namespace {

struct Arithmetic {
  const char* name;
  std::vector<std::string> environment;
  std::string first_bytes;
};

const Arithmetic kArithmetics[] = {
    {"as the machine offers", {}, ""},
    {"NO87", {"NO87=coprocessor off"}, "coprocessor off\r\n"},
};

struct Job {
  std::string name;
  std::string input;
  std::string expected;
  std::vector<std::string> environment;
};

std::vector<Job> jobs_for(const std::string& name, const std::string& input,
                          const std::string& transcript) {
  std::vector<Job> jobs;
  for (const Arithmetic& a : kArithmetics)
    jobs.push_back({name + " [" + a.name + "]", input, a.first_bytes + transcript, a.environment});
  return jobs;
}

// Runs every job (several at a time: most of the time goes into starting the
// emulator) and gives the failures, each with the first bytes that differ.
std::vector<std::string> failures_of(const std::vector<Job>& jobs) {
  std::vector<std::string> failures;
  std::mutex guard;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < jobs.size();) {
      const Job& job = jobs[i];
      const RedirectedResult run = run_redirected({job.input, false, job.environment});
      std::string failure;
      if (run.timed_out) {
        failure = "still running at the deadline";
      } else if (run.output != job.expected) {
        const auto [at, _] = std::mismatch(run.output.begin(), run.output.end(),
                                           job.expected.begin(), job.expected.end());
        const auto offset = static_cast<std::size_t>(at - run.output.begin());
        const std::size_t from = offset < 40 ? 0 : offset - 40;
        failure = "differs at byte " + std::to_string(offset) + ":\n  got  " +
                  printable(run.output.substr(from, 120)) + "\n  want " +
                  printable(job.expected.substr(from, 120));
      } else if (!(run.status == ExitStatus::exit_code(0))) {
        failure = "did not end with exit code 0: " + run.errors;
      }
      if (failure.empty()) continue;
      const std::lock_guard<std::mutex> lock(guard);
      failures.push_back(job.name + ": " + failure);
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& thread : pool) thread.join();
  return failures;
}

void expect_no_failures(const std::vector<std::string>& failures, std::size_t runs) {
  std::printf("[ program ] %s: %zu runs, %zu differ\n", program_path(), runs, failures.size());
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << runs << " runs differ; first:\n"
                                << failures.front();
}

// The edge-case table's texts are what the references give for its entries.
TEST(SameTranscripts, EdgeCaseTableAgreesWithTheReferences) {
  for (const EdgeCase& edge : load_edge_cases()) {
    SCOPED_TRACE(edge.name);
    const ReferenceRun reference = reference_run({edge.hours, edge.minutes, edge.seconds});
    EXPECT_EQ(reference.input, edge.input());
    if (edge.overflow_place()) {
      EXPECT_EQ(edge.degrees == "Overflow", reference.degrees == "Overflow");
      EXPECT_EQ(edge.arcminutes == "Overflow", reference.arcminutes == "Overflow");
      EXPECT_EQ(edge.arcseconds == "Overflow", reference.arcseconds == "Overflow");
    } else {
      EXPECT_EQ(reference.degrees, edge.degrees);
      EXPECT_EQ(reference.arcminutes, edge.arcminutes);
      EXPECT_EQ(reference.arcseconds, edge.arcseconds);
    }
    EXPECT_EQ(printable(reference.transcript), printable(edge.transcript()));
  }
}

TEST(SameTranscripts, EveryEdgeCaseRow) {
  std::vector<Job> jobs;
  for (const EdgeCase& edge : load_edge_cases()) {
    const ReferenceRun reference = reference_run({edge.hours, edge.minutes, edge.seconds});
    for (Job& job : jobs_for(edge.name, reference.input, reference.transcript))
      jobs.push_back(std::move(job));
  }
  expect_no_failures(failures_of(jobs), jobs.size());
}

// How many of the generated runs end each way: the list must hold them all.
struct Outcomes {
  int results = 0, negative = 0, overflow = 0, rejected = 0;

  void count(const ReferenceRun& run) {
    const bool overflowed =
        run.degrees == "Overflow" || run.arcminutes == "Overflow" || run.arcseconds == "Overflow";
    overflow += overflowed;
    results += !overflowed;
    negative += run.degrees.starts_with('-') || run.arcseconds.starts_with('-');
    rejected += run.transcript.find("Redo from start") != std::string::npos;
  }
};

TEST(SameTranscripts, GeneratedEntries) {
  std::vector<Job> jobs;
  Outcomes outcomes;
  for (const TypedEntries& typed : generated_entries(samples(3000), 20261223)) {
    const ReferenceRun reference = reference_run(typed);
    outcomes.count(reference);
    const std::string name = "(" + typed.hours + ", " + typed.minutes + ", " + typed.seconds + ")";
    for (Job& job : jobs_for(name, reference.input, reference.transcript))
      jobs.push_back(std::move(job));
  }
  std::printf("[ entries ] %d with results (%d negative), %d overflowing, %d rejected first\n",
              outcomes.results, outcomes.negative, outcomes.overflow, outcomes.rejected);
  EXPECT_GT(outcomes.results, 0);
  EXPECT_GT(outcomes.negative, 0);
  EXPECT_GT(outcomes.overflow, 0);
  EXPECT_GT(outcomes.rejected, 0);
  expect_no_failures(failures_of(jobs), jobs.size());
}

}  // namespace
}  // namespace loncalc::test
