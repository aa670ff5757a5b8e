// What the terminal receives: a typed character costs a few bytes, not a
// repaint, and a scroll of the viewport is a scroll of the terminal's region,
// not the rows sent again.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"

namespace loncalc::test {
namespace {

// A full screen of 80 x 25 cells is some 2000 bytes; a character and the
// cursor's step after it are a handful.
constexpr std::size_t kFewBytes = 16;
constexpr std::size_t kRepaintBytes = 2000;

TEST(TerminalCost, TypedCharacterSendsAFewBytes) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  for (int i = 0; i < 5; ++i) {
    const std::size_t before = session.terminal_output().size();
    session.send("7");
    ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt + i + 1))
        << session.screen_dump();
    const std::string sent = session.terminal_output().substr(before);
    EXPECT_LE(sent.size(), kFewBytes) << "key " << i;
    EXPECT_NE(sent.find('7'), std::string::npos) << "key " << i;
  }
  session.signal(SIGTERM);
  ASSERT_TRUE(session.wait_for_exit());
}

// Rejected entries at the bottom of the viewport scroll it once per line end.
TEST(TerminalCost, RejectionAtTheBottomScrollsTheRegion) {
  PtySession session;
  int row = kHoursRow;
  ASSERT_TRUE(session.wait_for_entry(row, text::hours_prompt, kAfterPrompt));
  // Each rejection takes three rows: the typed row, an empty row, the message.
  while (row + 3 <= 24) {
    session.send("x\r");
    row += 3;
    ASSERT_TRUE(session.wait_for_entry(row, text::hours_prompt, kAfterPrompt))
        << session.screen_dump();
  }
  // From here every rejection leaves the same screen, so the wait is on the
  // bytes: the prompt written again and the cursor shown after it.
  for (int i = 0; i < 3; ++i) {
    const std::size_t before = session.terminal_output().size();
    session.send("x\r");
    const auto sent = [&] { return session.terminal_output().substr(before); };
    ASSERT_TRUE(session.wait_for([&] {
      const std::string bytes = sent();
      return bytes.find("HOURS") != std::string::npos && bytes.ends_with("\x1b[?25h");
    })) << session.screen_dump();
    EXPECT_TRUE(session.row_text(23).starts_with("Redo from start"));
    EXPECT_LT(sent().size(), kRepaintBytes / 10) << "rejection " << i;
    EXPECT_NE(sent().find("\x1b[1;24r"), std::string::npos) << "rejection " << i;
    // Two console operations, each with one scroll of the region: the line
    // end of the entry, then the message's two line ends as one.
    EXPECT_LE(sent().size(), 90u) << "rejection " << i;
    std::size_t regions = 0;
    for (std::size_t at = sent().find("\x1b[1;24r"); at != std::string::npos;
         at = sent().find("\x1b[1;24r", at + 1))
      ++regions;
    EXPECT_EQ(regions, 2u) << "rejection " << i;
    std::cout << "[ bytes    ] rejection at the bottom " << sent().size() << " "
              << testing::PrintToString(sent()) << "\n";
  }
  session.signal(SIGTERM);
  ASSERT_TRUE(session.wait_for_exit());
}

}  // namespace
}  // namespace loncalc::test
