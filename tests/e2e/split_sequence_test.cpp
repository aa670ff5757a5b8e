// A key's escape sequence that a signal cuts into: the head arrives, a
// signal (a resize, a continue) interrupts the wait for the rest, and the
// tail comes a little later, well within the lone Esc's wait. The key is
// the same as when its bytes come at once: the signal never ends the wait.
#include <signal.h>
#include <string.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screen_snapshot.hpp"

namespace loncalc::test {
namespace {

using namespace std::chrono_literals;

struct Split {
  const char* name;
  std::string head;
  std::string tail;
};

void PrintTo(const Split& split, std::ostream* out) {
  *out << split.name;
}

// "7", the key, "2" and the rest of the dialogue; the key cut into when
// `signal` is not 0. The screen once the last prompt waits.
testing::AssertionResult run_with_key(const Split& split, int signal, ScreenSnapshot& screen) {
  PtySession session;
  auto result = answer(session, kHoursRow, text::hours_prompt, "7", false);
  if (!result) return result;
  if (!session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "7", kAfterPrompt + 1))
    return testing::AssertionFailure() << session.screen_dump();
  if (signal == 0) {
    session.send(split.head + split.tail);
  } else {
    session.send(split.head);
    std::this_thread::sleep_for(3ms);
    session.signal(signal);
    std::this_thread::sleep_for(12ms);
    session.send(split.tail);
  }
  session.send("2\r0\r0\r");
  if (!session.wait_for_entry(kFinishRow, text::finish_prompt,
                              static_cast<int>(text::finish_prompt.size()) + 1))
    return testing::AssertionFailure() << session.screen_dump();
  screen = snapshot(session);
  session.send("\r");
  return ended_cleanly(session, ExitStatus::exit_code(0));
}

class SplitSequence : public testing::TestWithParam<std::tuple<Split, int>> {};

TEST_P(SplitSequence, GivesTheSameKeyAsWhenItComesWhole) {
  const auto& [split, signal] = GetParam();
  ScreenSnapshot whole;
  ASSERT_TRUE(run_with_key(split, 0, whole));
  ScreenSnapshot cut;
  ASSERT_TRUE(run_with_key(split, signal, cut));
  EXPECT_TRUE(same_screen(whole, cut));
}

INSTANTIATE_TEST_SUITE_P(Keys, SplitSequence,
                         testing::Combine(testing::Values(Split{"LeftAfterCsi", "\x1b[", "D"},
                                                          Split{"LeftAfterSs3", "\x1bO", "D"},
                                                          Split{"CtrlLeftAfterItsParameter",
                                                                "\x1b[1;", "5D"}),
                                          testing::Values(SIGWINCH, SIGCONT)),
                         [](const auto& instance) {
                           return std::string(std::get<0>(instance.param).name) + "CutBy" +
                                  sigabbrev_np(std::get<1>(instance.param));
                         });

}  // namespace
}  // namespace loncalc::test
