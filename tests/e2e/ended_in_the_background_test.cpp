// Halted from outside (SIGSTOP, which the run never sees, so nothing is
// given back), the shell takes the terminal back, and the run ends where the
// terminal is the shell's: `kill %1` (the signal, then SIGCONT), `bg` and
// then `kill %1`. The run gives back the modes it left set (the key modes,
// Alt as Esc as the user had it, the cursor's shape and visibility) and
// nothing else: the shell's lines and its cursor stay where the shell put
// them.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/pty_session.hpp"

namespace loncalc::test {
namespace {

struct HaltedEnding {
  const char* name;
  std::vector<std::vector<int>> steps;  // each the shell's signals; all but the last stop it again
  int ended_by;
};

void PrintTo(const HaltedEnding& c, std::ostream* out) {
  *out << c.name;
}

std::vector<std::string> all_rows(const PtySession& session) {
  std::vector<std::string> rows;
  for (int row = 1; row <= session.rows(); ++row) rows.push_back(session.row_text(row));
  return rows;
}

class HaltedRun : public testing::TestWithParam<HaltedEnding> {};

TEST_P(HaltedRun, EndsInTheBackgroundGivingBackOnlyItsModes) {
  const HaltedEnding& c = GetParam();
  for (const bool users_meta : {false, true}) {
    SCOPED_TRACE(users_meta ? "metaSendsEscape set by the user" : "metaSendsEscape off");
    PtySession session(
        {.meta_sends_escape = users_meta, .shell_takes_the_terminal_at_a_stop = true});
    ASSERT_TRUE(answer(session, kHoursRow, text::hours_prompt, "12", false));
    ASSERT_TRUE(
        session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "12", kAfterPrompt + 2))
        << session.screen_dump();
    ASSERT_NE(session.cursor().shape, VTERM_PROP_CURSORSHAPE_BLOCK) << "the entry's own shape";
    session.signal(SIGSTOP);
    ASSERT_TRUE(session.wait_for([&] { return session.stops() == 1; }));
    session.feed_emulator("\r\n[1]+  Stopped                 loncalc\r\n$ kill %1\r\n");
    const std::vector<std::string> shells_rows = all_rows(session);
    const CursorState shells_cursor = session.cursor();
    for (std::size_t step = 0; step < c.steps.size(); ++step) {
      for (const int signal : c.steps[step]) session.signal(signal);
      if (step + 1 < c.steps.size()) {
        ASSERT_TRUE(
            session.wait_for([&] { return session.stops() == static_cast<int>(step) + 2; }));
      }
    }
    ASSERT_TRUE(ended_cleanly(session, ExitStatus::killed_by(c.ended_by)));
    EXPECT_EQ(session.cursor().shape, VTERM_PROP_CURSORSHAPE_BLOCK) << "the terminal's default";
    EXPECT_EQ(all_rows(session), shells_rows) << session.screen_dump();
    EXPECT_EQ(session.cursor().row, shells_cursor.row);
    EXPECT_EQ(session.cursor().column, shells_cursor.column);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shell, HaltedRun,
    testing::Values(
        HaltedEnding{"KillFromItsShell", {{SIGTERM, SIGCONT}}, SIGTERM},
        HaltedEnding{"HangUpFromItsShell", {{SIGHUP, SIGCONT}}, SIGHUP},
        // Numbered above SIGCONT: the continue is taken first.
        HaltedEnding{"RealTimeSignalFromItsShell", {{SIGRTMIN, SIGCONT}}, SIGRTMIN},
        HaltedEnding{"ContinuedInTheBackgroundThenKill", {{SIGCONT}, {SIGTERM, SIGCONT}}, SIGTERM}),
    [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace loncalc::test
