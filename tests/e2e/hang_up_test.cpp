// A terminal that goes away (its window closed: the pseudo-terminal's other
// side closed) while the program runs: the keyboard can never deliver a key
// again, so the program ends as a device failure, "Device I/O error" and
// the ending, also when SIGHUP is ignored (as under nohup). It never waits
// for a key that cannot come.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/places.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/redirected_run.hpp"
#include "e2e/harness/system_call.hpp"

namespace loncalc::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kDeviceFailure = "Device I/O error";

enum class Moment { mid_entry, key_wait, during_output };

// Brings the program to the moment; false (with a message) when it does not
// get there.
testing::AssertionResult reach(PtySession& session, Moment moment) {
  switch (moment) {
    case Moment::mid_entry:
      if (auto typed = answer(session, kHoursRow, text::hours_prompt, "12", false); !typed)
        return typed;
      if (!session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "12",
                                  kAfterPrompt + 2))
        return testing::AssertionFailure() << "no echo\n" << session.screen_dump();
      return testing::AssertionSuccess();
    case Moment::key_wait:
      if (auto typed = answer_time(session, "3E37", "0", "0"); !typed) return typed;
      if (!session.wait_for_text(text::key_wait))
        return testing::AssertionFailure() << "no key wait\n" << session.screen_dump();
      return testing::AssertionSuccess();
    case Moment::during_output: {
      if (auto ready = session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt); !ready)
        return testing::AssertionFailure() << "no entry\n" << session.screen_dump();
      // Each rejection writes a few rows; the terminal is not read from here
      // on, so its buffer fills and the program's write waits.
      std::string rejections;
      for (int i = 0; i < 1500; ++i) rejections += "x\r";
      session.send(rejections);
      const auto end = std::chrono::steady_clock::now() + kContentDeadline;
      while (!stuck_writing(session.program_pid())) {
        if (std::chrono::steady_clock::now() > end)
          return testing::AssertionFailure() << "the program never waited in a write";
        std::this_thread::sleep_for(5ms);
      }
      return testing::AssertionSuccess();
    }
  }
  return testing::AssertionFailure();
}

struct HangUpCase {
  std::string name;
  Moment moment;
  bool sighup_ignored;
  // A shell that gets the hang-up passes SIGHUP on to its foreground job.
  bool shell_passes_sighup;
};

void PrintTo(const HangUpCase& hang_up, std::ostream* out) {
  *out << hang_up.name;
}

class TerminalHangsUp : public testing::TestWithParam<HangUpCase> {};

TEST_P(TerminalHangsUp, TheProgramEndsAndNeverWaitsForAKey) {
  const HangUpCase& hang_up = GetParam();
  PtyOptions options;
  if (hang_up.sighup_ignored) options.ignored_signals = {SIGHUP};
  PtySession session(options);
  ASSERT_TRUE(reach(session, hang_up.moment));
  session.hang_up();
  if (hang_up.shell_passes_sighup) session.signal(SIGHUP);
  ASSERT_TRUE(session.wait_for_exit()) << "the program still waits after the hang-up";
  if (hang_up.shell_passes_sighup && !hang_up.sighup_ignored) {
    // Whichever comes first: the signal's ending, or the device failure's.
    EXPECT_TRUE(*session.exit_status() == ExitStatus::killed_by(SIGHUP) ||
                *session.exit_status() == ExitStatus::exit_code(0))
        << *session.exit_status();
  } else {
    EXPECT_EQ(*session.exit_status(), ExitStatus::exit_code(0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, TerminalHangsUp,
    testing::Values(HangUpCase{"MidEntry", Moment::mid_entry, false, false},
                    HangUpCase{"MidEntrySighupIgnored", Moment::mid_entry, true, false},
                    HangUpCase{"MidEntrySighupIgnoredAndSent", Moment::mid_entry, true, true},
                    HangUpCase{"MidEntrySighupSent", Moment::mid_entry, false, true},
                    HangUpCase{"KeyWait", Moment::key_wait, false, false},
                    HangUpCase{"KeyWaitSighupIgnored", Moment::key_wait, true, false},
                    HangUpCase{"KeyWaitSighupIgnoredAndSent", Moment::key_wait, true, true},
                    HangUpCase{"KeyWaitSighupSent", Moment::key_wait, false, true},
                    HangUpCase{"DuringOutput", Moment::during_output, false, false},
                    HangUpCase{"DuringOutputSighupIgnored", Moment::during_output, true, false},
                    HangUpCase{"DuringOutputSighupIgnoredAndSent", Moment::during_output, true,
                               true},
                    HangUpCase{"DuringOutputSighupSent", Moment::during_output, false, true}),
    [](const auto& param_info) { return param_info.param.name; });

// With standard output redirected the report can be read: the device
// failure at the entry's place, after the accepted prompt.
TEST(TerminalHangsUp, TheReportIsTheDeviceFailureAtTheEntry) {
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGHUP ignored" : "SIGHUP not ignored");
    PtyOptions options;
    options.stdout_to_pipe = true;
    if (ignored) options.ignored_signals = {SIGHUP};
    PtySession session(options);
    for (const auto prompt : {text::hours_prompt, text::minutes_prompt}) {
      ASSERT_TRUE(session.wait_for([&] { return session.stdout_bytes().ends_with(prompt); }))
          << printable(session.stdout_bytes());
      if (prompt == text::hours_prompt) session.send("1\r");
    }
    session.send("4");
    ASSERT_TRUE(session.wait_for_text("4")) << session.screen_dump();
    session.hang_up();
    ASSERT_TRUE(session.wait_for_exit()) << "the program still waits after the hang-up";
    EXPECT_EQ(*session.exit_status(), ExitStatus::exit_code(0));
    EXPECT_TRUE(
        session.stdout_bytes().ends_with(std::string(text::minutes_prompt) +
                                         transcript_report(kDeviceFailure, place::minutes_entry)))
        << printable(session.stdout_bytes());
  }
}

}  // namespace
}  // namespace loncalc::test
