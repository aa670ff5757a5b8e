#pragma once
// Steps that many end-to-end tests share: answering an entry once it waits,
// and the checks of a clean end.
#include <gtest/gtest.h>

#include <string_view>

#include "e2e/harness/exit_status.hpp"
#include "e2e/harness/pty_session.hpp"

namespace loncalc::test {

// The rows of the four entries when every entry is accepted at once on a
// screen of 80 columns.
inline constexpr int kHoursRow = 9;
inline constexpr int kMinutesRow = 10;
inline constexpr int kSecondsRow = 11;
inline constexpr int kFinishRow = 21;

// Waits until the entry on `row` waits for keys after `prompt`, then types
// `typed` (one write) and, when `enter`, ENTER.
testing::AssertionResult answer(PtySession& session, int row, std::string_view prompt,
                                std::string_view typed, bool enter = true);

// The three time entries answered at their rows, at the first attempt.
testing::AssertionResult answer_time(PtySession& session, std::string_view hours,
                                     std::string_view minutes, std::string_view seconds);

// Presses `key` again and again, a short while apart, until the program
// ends. The key wait throws away what is typed during its short pause, and
// nothing on the screen marks the pause's end.
testing::AssertionResult press_until_exit(PtySession& session, std::string_view key);

// The program has ended with `status`, the terminal's modes are
// byte-identical to those found before it started, its key modes are as
// found, and the cursor is shown.
testing::AssertionResult ended_cleanly(PtySession& session, ExitStatus status);

}  // namespace loncalc::test
