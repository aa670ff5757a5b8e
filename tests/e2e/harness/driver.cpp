/*
 * Types answers into the program's entries and judges how a run ended, giving back gtest results
 * whose failures carry a dump of the screen. An answer is sent only once the session shows the
 * prompt with the cursor just behind it, so no key runs ahead of its entry. The check of the
 * ending waits for the exit first, because it compares the terminal as left with the state
 * recorded before the start.
 */
#include "e2e/harness/driver.hpp"

#include <string>

#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"

namespace loncalc::test {

testing::AssertionResult answer(PtySession& session, int row, std::string_view prompt,
                                std::string_view typed, bool enter) {
  // Columns count from 1, so a prompt of 26 characters leaves the waiting cursor in column 27.
  int column = static_cast<int>(prompt.size()) + 1;
  if (!session.wait_for_entry(row, prompt, column)) {
    return testing::AssertionFailure()
           << "no entry waits on row " << row << " after |" << prompt << "|\n"
           << session.screen_dump();
  }
  session.send(std::string(typed) + (enter ? std::string(key::enter) : std::string()));
  return testing::AssertionSuccess();
}

testing::AssertionResult answer_time(PtySession& session, std::string_view hours,
                                     std::string_view minutes, std::string_view seconds) {
  // The first failure returns at once: typing on would put minutes or seconds into the wrong entry
  // and hide which prompt was missed.
  if (auto result = answer(session, kHoursRow, text::hours_prompt, hours); !result) return result;
  if (auto result = answer(session, kMinutesRow, text::minutes_prompt, minutes); !result)
    return result;
  return answer(session, kSecondsRow, text::seconds_prompt, seconds);
}

testing::AssertionResult press_until_exit(PtySession& session, std::string_view key) {
  // Fifty presses with up to 200 ms of waiting after each give up after about ten seconds; an exit
  // seen earlier ends the loop.
  for (int press = 0; press < 50; ++press) {
    session.send(key);
    if (session.wait_for_exit(200ms)) return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "no key ended the program\n" << session.screen_dump();
}

testing::AssertionResult ended_cleanly(PtySession& session, ExitStatus status) {
  if (!session.wait_for_exit()) {
    return testing::AssertionFailure() << "the program has not ended\n" << session.screen_dump();
  }
  // The failure is prepared up front so that each check can add its lines and one run reports all
  // the differences; `failed` decides whether it is returned.
  auto failure = testing::AssertionFailure();
  bool failed = false;
  if (session.exit_status() != status) {
    failure << "expected " << status << ", got " << *session.exit_status() << "\n";
    failed = true;
  }
  if (std::string difference = modes_difference(session.modes_before(), session.modes_now());
      !difference.empty()) {
    failure << "the terminal's modes were not restored:\n" << difference;
    failed = true;
  }
  if (!session.cursor().visible) {
    failure << "the cursor is left hidden\n";
    failed = true;
  }
  if (const KeyModes now = session.key_modes(); now != session.key_modes_before()) {
    failure << "the key modes were not given back: application cursor keys "
            << now.application_cursor << ", application keypad " << now.application_keypad
            << ", Alt as Esc " << now.meta_sends_escape << "\n";
    failed = true;
  }
  if (session.alternate_screen_used()) {
    failure << "the alternate screen was switched on\n";
    failed = true;
  }
  if (!failed) return testing::AssertionSuccess();
  return failure << session.screen_dump();
}

}  // namespace loncalc::test
