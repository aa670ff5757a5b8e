// The editing keys in the forms that the terminals people use send them, in
// keypad transmit mode and out of it, typed one key at a time into a whole
// dialogue: the entries and the degrees they give prove that each key acted
// (a key dropped or taken for another gives other numbers; a delete is
// typed away from the line's start, where Backspace deletes the same). And the key
// modes themselves: set for the run and given back at the end, with Alt as
// Esc left as the user's own settings had it.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screen_expect.hpp"

namespace loncalc::test {
namespace {

constexpr int kDegreesRow = 16;

struct Dialogue {
  const char* name;
  std::vector<std::string_view> keys;  // each its own write; the hours entry and its Enter
  std::string hours;                   // as the entry's row shows it at the end
  std::string degrees;                 // the printed number item
};

void PrintTo(const Dialogue& d, std::ostream* out) {
  *out << d.name;
}

class TerminalForms : public testing::TestWithParam<Dialogue> {};

TEST_P(TerminalForms, EachKeyActsInTheDialogue) {
  const Dialogue& d = GetParam();
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.type(d.keys);
  ASSERT_TRUE(session.wait_for_entry(kMinutesRow, text::minutes_prompt, kAfterPrompt))
      << session.screen_dump();
  session.type({"0", "\r", "0", "\r", "\r"});
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(rows_read(session, kHoursRow, {std::string(text::hours_prompt) + d.hours}));
  EXPECT_TRUE(rows_read(session, kDegreesRow, {std::string(text::degrees_label) + d.degrees}));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalForms,
    testing::Values(
        // st out of keypad transmit mode: its editing functions for the keys.
        Dialogue{"StInsertAtHome", {"123", "\x1b[H", "\x1b[4h", "9", "\r"}, "9123", " 136845 "},
        Dialogue{"StShiftInsert", {"123", "\x1b[H", "\x1b[4l", "9", "\r"}, "9123", " 136845 "},
        Dialogue{"StDelete", {"1234", "\x1b[H", "\x1b[C", "\x1b[P", "\r"}, "134", " 2010 "},
        Dialogue{"StShiftDelete", {"1234", "\x1b[H", "\x1b[C", "\x1b[2K", "\r"}, "134", " 2010 "},
        Dialogue{"StCtrlEnd", {"1234", "\x1b[H", "\x1b[C", "\x1b[J", "\r"}, "1", " 15 "},
        Dialogue{"StShiftEnd", {"123", "\x1b[H", "\x1b[K", "4", "\r"}, "1234", " 18510 "},
        Dialogue{"StShiftHome", {"123", "\x1b[2J", "9", "\r"}, "923", " 13845 "},
        // xterm and st in keypad transmit mode.
        Dialogue{"TransmitModeGreyKeys",
                 {"123", "\x1bOH", "\x1b[2~", "9", "\x1bOF", "4", "\x1bOD", "\x1b[3~", "\x1bOM"},
                 "9123",
                 " 136845 "},
        Dialogue{
            "TransmitModeCtrlEnd", {"1234", "\x1bOH", "\x1bOC", "\x1b[1;5F", "\r"}, "1", " 15 "},
        // st and mlterm: the keypad with NumLock off, in transmit mode.
        Dialogue{
            "KeypadHomeInsert", {"123", "\x1bOw", "\x1bOp", "9", "\x1bOM"}, "9123", " 136845 "},
        Dialogue{"KeypadDelete", {"1234", "\x1bOw", "\x1bOv", "\x1bOn", "\x1bOM"}, "134", " 2010 "},
        Dialogue{"KeypadEnd", {"12", "\x1bOw", "\x1bOq", "3", "\x1bOM"}, "123", " 1845 "},
        Dialogue{"KeypadLeftRight",
                 {"12", "\x1bOt", "\x1bOt", "9", "\x1bOv", "4", "\x1bOM"},
                 "924",
                 " 13860 "},
        Dialogue{"KeypadFiveIsNoKey", {"12", "\x1bOu", "3", "\x1bOM"}, "123", " 1845 "},
        // The keypad's operators in transmit mode.
        Dialogue{"KeypadPlusInAnExponent", {"1E", "\x1bOk", "1", "\x1bOM"}, "1E+1", " 150 "},
        Dialogue{"KeypadMinus", {"\x1bOm", "5", "\x1bOM"}, "-5", "-75 "},
        // alacritty: the keypad's Enter is LF.
        Dialogue{"KeypadEnterAsLineFeed", {"12", "\n"}, "12", " 180 "}),
    [](const auto& instance) { return instance.param.name; });

// alacritty's keypad Enter at every entry: the entries stay apart.
TEST(TerminalForms, LineFeedsEndEveryEntry) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt));
  session.type({"12", "\n", "3", "\n", "4", "\n"});
  ASSERT_TRUE(session.wait_for_text(text::finish_prompt)) << session.screen_dump();
  session.type({"\n"});
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(
      rows_read(session, kHoursRow,
                {std::string(text::hours_prompt) + "12", std::string(text::minutes_prompt) + "3",
                 std::string(text::seconds_prompt) + "4"}));
  EXPECT_TRUE(rows_read(
      session, kDegreesRow,
      {std::string(text::degrees_label) + " 180 ", std::string(text::arcminutes_label) + " 46 ",
       std::string(text::arcseconds_label) + " 0 "}));
}

// --- the key modes ------------------------------------------------------------

constexpr KeyModes kRunsKeyModes{true, true, true};

// From the entry with "12" typed to the end of the run, one way out.
struct WayOut {
  const char* name;
  std::function<testing::AssertionResult(PtySession&)> end;
  ExitStatus status;
};

void PrintTo(const WayOut& w, std::ostream* out) {
  *out << w.name;
}

testing::AssertionResult by_signal(PtySession& session, int signal) {
  session.signal(signal);
  return session.wait_for_exit() ? testing::AssertionSuccess()
                                 : testing::AssertionFailure() << "no end";
}

// Stopped and continued on the way: while stopped the terminal has the
// user's key modes, continued the run's again.
testing::AssertionResult stopped_and_continued(PtySession& session, int stop) {
  const KeyModes users = session.key_modes_before();
  session.signal(stop);
  if (!session.wait_until_stopped()) return testing::AssertionFailure() << "not stopped";
  // A stop from outside (SIGSTOP) gives nothing back; SIGTSTP does.
  if (stop == SIGTSTP && !session.wait_for([&] { return session.key_modes() == users; }))
    return testing::AssertionFailure() << "the key modes not given back while stopped";
  if (!session.stopped()) return testing::AssertionFailure() << "not stopped any more";
  session.signal(SIGCONT);
  if (!session.wait_for([&] { return session.key_modes() == kRunsKeyModes; }))
    return testing::AssertionFailure() << "the key modes not set again";
  session.type({"3", "\r", "0", "\r", "0", "\r", "\r"});
  return session.wait_for_exit() ? testing::AssertionSuccess()
                                 : testing::AssertionFailure() << "no end";
}

class KeyModesAtAWayOut : public testing::TestWithParam<WayOut> {};

TEST_P(KeyModesAtAWayOut, SetForTheRunAndGivenBackAsFound) {
  const WayOut& w = GetParam();
  for (const bool users_meta : {false, true}) {
    SCOPED_TRACE(users_meta ? "metaSendsEscape set by the user" : "metaSendsEscape off");
    PtySession session({.meta_sends_escape = users_meta});
    ASSERT_TRUE(answer(session, kHoursRow, text::hours_prompt, "12", false));
    ASSERT_TRUE(
        session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "12", kAfterPrompt + 2))
        << session.screen_dump();
    EXPECT_EQ(session.key_modes(), kRunsKeyModes);
    ASSERT_TRUE(w.end(session)) << session.screen_dump();
    EXPECT_TRUE(ended_cleanly(session, w.status));  // the key modes as found among the rest
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, KeyModesAtAWayOut,
    testing::Values(WayOut{"NormalEnd",
                           [](PtySession& s) {
                             s.type({"\r", "0", "\r", "0", "\r", "\r"});
                             return testing::AssertionResult(s.wait_for_exit());
                           },
                           ExitStatus::exit_code(0)},
                    WayOut{"BreakAndAKey",
                           [](PtySession& s) {
                             s.send(key::ctrl_c);
                             if (!s.wait_for_text(text::key_wait))
                               return testing::AssertionFailure();
                             return press_until_exit(s, "q");
                           },
                           ExitStatus::exit_code(0)},
                    WayOut{"OverflowReportAndAKey",
                           [](PtySession& s) {
                             s.type({"E37", "\r", "0", "\r", "0", "\r"});
                             if (!s.wait_for_text(text::key_wait))
                               return testing::AssertionFailure();
                             return press_until_exit(s, "q");
                           },
                           ExitStatus::exit_code(0)},
                    WayOut{"Terminated", [](PtySession& s) { return by_signal(s, SIGTERM); },
                           ExitStatus::killed_by(SIGTERM)},
                    WayOut{"HungUpSignal", [](PtySession& s) { return by_signal(s, SIGHUP); },
                           ExitStatus::killed_by(SIGHUP)},
                    WayOut{"Quit", [](PtySession& s) { return by_signal(s, SIGQUIT); },
                           ExitStatus::killed_by(SIGQUIT)},
                    WayOut{"StoppedAndContinued",
                           [](PtySession& s) { return stopped_and_continued(s, SIGTSTP); },
                           ExitStatus::exit_code(0)},
                    WayOut{"HaltedAndContinued",
                           [](PtySession& s) { return stopped_and_continued(s, SIGSTOP); },
                           ExitStatus::exit_code(0)}),
    [](const auto& instance) { return instance.param.name; });

// Both handles redirected: the run never takes the terminal, so no key mode
// is sent at all; with only the output redirected the screen is on the
// terminal, and its key modes with it.
TEST(KeyModes, OnlyWithTheScreen) {
  for (const bool screen_on_the_terminal : {false, true}) {
    SCOPED_TRACE(screen_on_the_terminal ? "output redirected" : "both redirected");
    PtyOptions options{.stdout_to_pipe = true};
    if (!screen_on_the_terminal) options.stdin_bytes = "1\r2\r3\r\r";
    PtySession session(options);
    if (screen_on_the_terminal) {
      ASSERT_TRUE(session.wait_for([&] {
        return session.stdout_bytes().ends_with(text::hours_prompt);
      })) << session.stdout_bytes();
      session.send("1");
      ASSERT_TRUE(session.wait_for_text("1")) << session.screen_dump();
      EXPECT_EQ(session.key_modes(), kRunsKeyModes);
      session.type({"\r", "2", "\r", "3", "\r", "\r"});
    }
    ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
    const bool sent = session.terminal_output().find("\x1b[?1") != std::string::npos;
    EXPECT_EQ(sent, screen_on_the_terminal);
  }
}

}  // namespace
}  // namespace loncalc::test
