// What reaches the terminal while the line editor runs: the grid is
// presented once before each wait for a key, with everything the last key
// changed, and not in between; keys already waiting are handled without
// presenting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/entry.hpp"
#include "support/fake_platform.hpp"

namespace loncalc::console {
namespace {

// Notes, at each key read, how many presents came since the previous read
// and whether the last present showed the grid as it now stands.
class PresentWatch : public test::FakePlatform {
 public:
  void present() override {
    FakeHost::present();
    ++since_read_;
    shown_ = snapshot();
  }
  pc::Key read_key() override {
    presents_before_read.push_back(since_read_);
    shown_current.push_back(shown_ == snapshot());
    since_read_ = 0;
    return FakeHost::read_key();
  }

  std::vector<int> presents_before_read;
  std::vector<bool> shown_current;

 private:
  std::string snapshot() {
    std::string s = screen_text();
    s += "|" + std::to_string(screen().cursor_row()) + "," +
         std::to_string(screen().cursor_column()) + "," +
         std::to_string(static_cast<int>(screen().cursor_shape()));
    return s;
  }
  int since_read_ = 0;
  std::string shown_;
};

std::vector<runtime::Single> enter(PresentWatch& platform) {
  auto arithmetic = runtime::make_software_arithmetic();
  Console console(platform);
  return prompted_entry(console, *arithmetic, "VALUE ");
}

TEST(EntryPresent, EachTypedKeyIsPresentedOnceBeforeTheNextWait) {
  PresentWatch platform;
  platform.keyboard.type("12");
  platform.keyboard.key(pc::Key{0x4B, 0xE0});  // Left
  platform.keyboard.key(pc::Key{0x52, 0xE0});  // Ins
  platform.keyboard.type("9\r");
  EXPECT_EQ(enter(platform).at(0), 192.0f);
  ASSERT_EQ(platform.presents_before_read.size(), 6u);
  EXPECT_TRUE(platform.shown_current[0]);
  // The prompt is an operation of its own, presented before the editor starts.
  for (std::size_t i = 1; i < 6; ++i) {
    EXPECT_EQ(platform.presents_before_read[i], 1) << "read " << i;
    EXPECT_TRUE(platform.shown_current[i]) << "read " << i;
  }
}

TEST(EntryPresent, KeysAlreadyWaitingAreHandledWithoutPresenting) {
  PresentWatch platform;
  platform.keyboard.paste("12345\r");
  EXPECT_EQ(enter(platform).at(0), 12345.0f);
  ASSERT_EQ(platform.presents_before_read.size(), 6u);
  EXPECT_GE(platform.presents_before_read[0], 1);  // the prompt, before the first wait
  for (std::size_t i = 1; i < 6; ++i) EXPECT_EQ(platform.presents_before_read[i], 0) << i;
}

}  // namespace
}  // namespace loncalc::console
