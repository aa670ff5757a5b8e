/*
 * Sends bytes down the two routes of direct_console_output and checks that the other route stays
 * empty. Until the display is taken over they become plain text in console_text; afterwards, or
 * when the host shows the page from the start, they drive a teletype on the page. The bell beeps
 * on either route.
 */
#include "pc/platform.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "support/fake_platform.hpp"

namespace loncalc::pc {
namespace {

using namespace std::chrono_literals;

void output(test::FakePlatform& platform, const std::string& bytes) {
  for (char c : bytes) platform.direct_console_output(static_cast<std::uint8_t>(c));
}

// The page's text without the empty rows below it.
std::string page_text(const test::FakeHost& host) {
  std::string text = host.screen_text();
  // On a page of empty rows nothing is found, and npos + 1 wraps to 0, so the whole text is erased
  // and "" comes back.
  text.erase(text.find_last_not_of('\n') + 1);
  return text;
}

TEST(PlatformKeyWait, EachPauseOfTheKeyWaitIsFiftyMilliseconds) {
  test::FakePlatform platform;
  platform.pause();
  platform.pause();
  EXPECT_EQ(platform.pauses, 2);
  EXPECT_EQ(platform.paused, 100ms);
}

TEST(PlatformPlainText, AConsoleNotYetTakenOverGetsEachCharacterAsPlainText) {
  test::FakePlatform platform;
  output(platform, "on \x01\x08\x1B\r\n\a");
  EXPECT_EQ(platform.console_text, "on \u263A\u25D8\u2190\r\n\a");
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_EQ(page_text(platform), "") << "the page is not touched";
}

TEST(PlatformPlainText, ATakenOverConsoleGetsTheTeletypeOnThePage) {
  test::FakePlatform platform;
  platform.take_over_display();
  // The backspace steps back onto the b and c overwrites it, so row 1 reads "ac".
  output(platform, "ab\bc\r\nd\a");
  EXPECT_EQ(platform.console_text, "");
  EXPECT_EQ(page_text(platform), "ac\nd");
  EXPECT_EQ(platform.beeps, 1);
}

TEST(PlatformPlainText, APageShownFromTheStartGetsTheTeletypeBeforeAnyTakeOver) {
  test::FakeHost host;
  host.page_from_start = true;
  Platform platform(host);
  for (char c : std::string("ab\bc\r\nd\a"))
    platform.direct_console_output(static_cast<std::uint8_t>(c));
  EXPECT_EQ(host.console_text, "");
  EXPECT_EQ(page_text(host), "ac\nd");
  EXPECT_EQ(host.beeps, 1);
  EXPECT_FALSE(host.taken_over) << "nothing to take over";
}

}  // namespace
}  // namespace loncalc::pc
