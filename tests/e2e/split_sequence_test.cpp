// A key's escape sequence that a signal cuts into: the head arrives, a
// signal (a resize, a continue) interrupts the wait for the rest, and the
// tail comes once the signal is taken, within the lone Esc's wait. The key
// is the same as when its bytes come at once: the signal never ends the
// wait. Each step waits for the program's state, not for a time.
#include <signal.h>
#include <string.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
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

// How long the program waits for the rest of a sequence after its head.
constexpr auto kEscapeWait = 30ms;

// The head, then, once the program has read it and waits for the rest, the
// signal; once the program has taken the signal, the tail. False when the
// tail went out later than the wait after the head (a loaded machine held
// the test back): the program may then rightly have taken the head alone.
testing::AssertionResult send_cut(PtySession& session, const Split& split, int signal,
                                  bool& in_time) {
  const auto head_sent = std::chrono::steady_clock::now();
  session.send(split.head);
  if (!session.wait_for_state([&] { return session.unread_input() == 0 && session.sleeping(); }))
    return testing::AssertionFailure() << "the head is not read\n" << session.screen_dump();
  session.signal(signal);
  if (!session.wait_for_state([&] { return !session.signal_pending(signal); }))
    return testing::AssertionFailure() << "the signal is not taken";
  session.send(split.tail);
  in_time = std::chrono::steady_clock::now() - head_sent < kEscapeWait;
  return testing::AssertionSuccess();
}

// "7", the key, "2" and the rest of the dialogue; the key cut into when
// `signal` is not 0. The screen once the last prompt waits; in_time as for
// send_cut.
testing::AssertionResult run_with_key(const Split& split, int signal, ScreenSnapshot& screen,
                                      bool& in_time) {
  PtySession session;
  auto result = answer(session, kHoursRow, text::hours_prompt, "7", false);
  if (!result) return result;
  if (!session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "7", kAfterPrompt + 1))
    return testing::AssertionFailure() << session.screen_dump();
  in_time = true;
  if (signal == 0) {
    session.send(split.head + split.tail);
  } else if (auto cut = send_cut(session, split, signal, in_time); !cut) {
    return cut;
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

// A cut run whose tail was late proves nothing either way and is run again.
TEST_P(SplitSequence, GivesTheSameKeyAsWhenItComesWhole) {
  const auto& [split, signal] = GetParam();
  ScreenSnapshot whole;
  bool in_time = true;
  ASSERT_TRUE(run_with_key(split, 0, whole, in_time));
  constexpr int kAttempts = 10;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    ScreenSnapshot cut;
    ASSERT_TRUE(run_with_key(split, signal, cut, in_time));
    if (!in_time) continue;
    EXPECT_TRUE(same_screen(whole, cut)) << "attempt " << attempt;
    return;
  }
  FAIL() << "the tail never went out within the wait in " << kAttempts << " attempts";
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
