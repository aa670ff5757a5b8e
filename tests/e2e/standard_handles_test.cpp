// The standard handles as a script or a careless caller leaves them: both
// redirected (no screen at all, the user's terminal untouched), one
// redirected (the screen and the echo still on the terminal), or closed.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/places.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/redirected_run.hpp"

namespace loncalc::test {
namespace {

using namespace std::chrono_literals;

const std::string kWholeRun = "23\r59\r59.99\r\r";

std::string whole_run_transcript() {
  return transcript_of_run("23", "59", "59.99", "359", "59", "59.85");
}

// --- which handles are redirected ------------------------------------------------

struct Redirection {
  std::string name;
  bool stdin_redirected, stdout_redirected;
};

void PrintTo(const Redirection& redirection, std::ostream* out) {
  *out << redirection.name;
}

class RedirectedHandles : public testing::TestWithParam<Redirection> {};

// With a controlling terminal in every case: only when neither handle is
// the terminal does the program leave it alone, not a byte written and its
// modes never changed. Otherwise the screen is there, and ends as after any
// run on the terminal.
TEST_P(RedirectedHandles, TheTerminalIsUsedOnlyWhenAHandleIsOnIt) {
  const Redirection& redirection = GetParam();
  PtyOptions options;
  if (redirection.stdin_redirected) options.stdin_bytes = kWholeRun;
  options.stdout_to_pipe = redirection.stdout_redirected;
  PtySession session(options);
  if (redirection.stdout_redirected && !redirection.stdin_redirected) {
    // The prints go to standard output; the terminal shows the echo.
    for (const auto& [prompt, typed] : {std::pair{text::hours_prompt, "23"},
                                        {text::minutes_prompt, "59"},
                                        {text::seconds_prompt, "59.99"},
                                        {text::finish_prompt, ""}}) {
      ASSERT_TRUE(session.wait_for([&session, wanted = prompt] {
        return session.stdout_bytes().ends_with(wanted);
      })) << printable(session.stdout_bytes());
      session.send(std::string(typed) + "\r");
    }
  } else if (!redirection.stdin_redirected) {
    ASSERT_TRUE(answer_time(session, "23", "59", "59.99"));
    ASSERT_TRUE(answer(session, kFinishRow, text::finish_prompt, ""));
  }
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  if (redirection.stdout_redirected) {
    EXPECT_EQ(printable(session.stdout_bytes()), printable(whole_run_transcript()));
  }
  if (redirection.stdin_redirected && redirection.stdout_redirected) {
    EXPECT_EQ(printable(session.terminal_output()), "");
  } else if (redirection.stdout_redirected) {
    EXPECT_TRUE(session.screen_contains("59.99")) << session.screen_dump();
  } else {
    EXPECT_TRUE(
        session.row_text(kSecondsRow).starts_with(std::string(text::seconds_prompt) + "59.99"))
        << session.screen_dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Handles, RedirectedHandles,
                         testing::Values(Redirection{"BothRedirected", true, true},
                                         Redirection{"OutputRedirected", false, true},
                                         Redirection{"InputRedirected", true, false}),
                         [](const auto& param_info) { return param_info.param.name; });

// --- closed handles --------------------------------------------------------------

// A hang would be a wait that never ends: every wait below has a deadline.
constexpr auto kNoHang = 10s;

struct ClosedCase {
  std::string name;
  int handle;
  std::string input;     // standard input's bytes (when it is not closed)
  std::string expected;  // standard output's bytes (when it is not closed)
};

void PrintTo(const ClosedCase& closed, std::ostream* out) {
  *out << closed.name;
}

class ClosedHandleWithoutATerminal : public testing::TestWithParam<ClosedCase> {};

// No controlling terminal: a closed input is an empty one ("Input past end
// of file" at the first entry), a closed output loses every byte, a closed
// error output changes nothing.
TEST_P(ClosedHandleWithoutATerminal, EndsAsWithDevNullInItsPlace) {
  const ClosedCase& closed = GetParam();
  RedirectedOptions options{closed.input};
  options.closed_handles = {closed.handle};
  options.deadline = kNoHang;
  const RedirectedResult run = run_redirected(options);
  ASSERT_FALSE(run.timed_out) << "the program hung";
  EXPECT_EQ(run.status, ExitStatus::exit_code(0)) << run.errors;
  EXPECT_EQ(printable(run.output), printable(closed.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Handles, ClosedHandleWithoutATerminal,
    testing::Values(ClosedCase{"Input", 0, "",
                               transcript_opening() + std::string(text::hours_prompt) +
                                   transcript_report(text::input_past_end, place::hours_entry)},
                    ClosedCase{"Output", 1, kWholeRun, ""},
                    ClosedCase{"Error", 2, kWholeRun, whole_run_transcript()}),
    [](const auto& param_info) { return param_info.param.name; });

// On a terminal, standard input closed: the keyboard is not standard input,
// so the entry reads the empty input and reports its end on the screen,
// with no key wait.
TEST(ClosedHandleOnATerminal, InputEndsAtTheFirstEntry) {
  PtySession session({.closed_handles = {0}});
  ASSERT_TRUE(session.wait_for_text(text::input_past_end, kNoHang)) << session.screen_dump();
  ASSERT_TRUE(session.wait_for_exit(kNoHang)) << "the program hung\n" << session.screen_dump();
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_FALSE(session.screen_contains(text::key_wait)) << session.screen_dump();
}

// On a terminal, standard output closed: the screen is on the controlling
// terminal, and the accepted text meant for standard output is lost, never
// written to the terminal as raw bytes (a typed cent sign is byte 9Bh, a
// control sequence introducer; Ctrl-O and Ctrl-Q are control bytes).
TEST(ClosedHandleOnATerminal, OutputLosesTheAcceptedTextAndNeverReachesTheTerminalRaw) {
  PtySession session({.closed_handles = {1}});
  // The prints are lost with standard output; keys typed once the terminal
  // is in raw mode wait for the entries.
  ASSERT_TRUE(session.wait_for(
      [&] { return !modes_difference(session.modes_before(), session.modes_now()).empty(); },
      kNoHang))
      << session.screen_dump();
  session.send("1\xc2\xa2\x0f\x11\r1\r2\r3\r\r");
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(session.screen_contains("1\xc2\xa2")) << session.screen_dump();
  for (char raw : {'\x9b', '\x0f', '\x11'}) {
    EXPECT_EQ(session.terminal_output().find(raw), std::string::npos)
        << "raw byte " << static_cast<int>(static_cast<unsigned char>(raw));
  }
}

TEST(ClosedHandleOnATerminal, ErrorOutputChangesNothing) {
  PtySession session({.closed_handles = {2}});
  ASSERT_TRUE(answer_time(session, "23", "59", "59.99"));
  ASSERT_TRUE(answer(session, kFinishRow, text::finish_prompt, ""));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(session.screen_contains(std::string(text::degrees_label) + " 359"))
      << session.screen_dump();
}

}  // namespace
}  // namespace loncalc::test
