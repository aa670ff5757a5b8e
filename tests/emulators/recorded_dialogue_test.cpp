// The dialogues as a real terminal emulator typed them (scripts/test-emulators
// records them; LONCALC_EMULATOR_RUNS names its run folder): each one's
// finished screen, replayed through libvterm, shows the table's numbers; the
// terminal's modes are the same after the program as before it, and every
// key mode the program turned on is off again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "e2e/harness/redirected_run.hpp"
#include "emulators/dialogue_table.hpp"
#include "emulators/recording.hpp"
#include "emulators/screen_reading.hpp"
#include "harness/emulator.hpp"

namespace loncalc::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr std::string_view kFinish = "press ENTER to finish";

struct Typed {
  fs::path folder;  // RUNS/EMULATOR/DIALOGUE
  Dialogue dialogue;
};

void PrintTo(const Typed& typed, std::ostream* out) {
  *out << typed.folder.string();
}

// The emulators' folders in the run folder that LONCALC_EMULATOR_RUNS names.
std::vector<fs::path> emulators_recorded() {
  const char* runs = std::getenv("LONCALC_EMULATOR_RUNS");
  std::vector<fs::path> emulators;
  if (runs == nullptr || *runs == '\0' || !fs::is_directory(runs)) return emulators;
  for (const auto& entry : fs::directory_iterator(runs))
    if (entry.is_directory()) emulators.push_back(entry.path());
  std::sort(emulators.begin(), emulators.end());
  return emulators;
}

// Every dialogue of the table for every emulator that has a folder in the
// run folder, recorded or not (a dialogue never recorded fails).
std::vector<Typed> typed_dialogues() {
  std::vector<Typed> typed;
  const auto dialogues = load_dialogues(dialogue_table_path());
  for (const auto& emulator : emulators_recorded())
    for (const auto& dialogue : dialogues) typed.push_back({emulator / dialogue.name, dialogue});
  return typed;
}

std::string what_was_sent(const Recording& recording) {
  return "the emulator sent: " + printable(recording.keys) + "\n";
}

class RecordedDialogue : public testing::TestWithParam<Typed> {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetParam().dialogue.problem, "");
    ASSERT_TRUE(fs::is_directory(GetParam().folder)) << "never recorded";
    recording_ = load_recording(GetParam().folder);
    if (!recording_.cannot_send.empty()) GTEST_SKIP() << "cannot send: " << recording_.cannot_send;
    ASSERT_EQ(recording_.stalled, "") << what_was_sent(recording_);
    ASSERT_TRUE(recording_.ended) << "the program did not end\n" << what_was_sent(recording_);
  }
  Recording recording_;
};

TEST_P(RecordedDialogue, ShowsTheDialoguesNumbers) {
  const Dialogue& dialogue = GetParam().dialogue;
  ASSERT_EQ(recording_.columns, 80);
  ASSERT_EQ(recording_.rows, 25);
  TerminalEmulator screen(recording_.rows, recording_.columns);
  screen.feed(recording_.output);
  const std::string context = what_was_sent(recording_) + screen.screen_dump();
  for (std::size_t i = 0; i < 3; ++i) {
    // A prompt that never came shows nothing.
    EXPECT_EQ(shown_after(screen, kEntryLabels[i]).value_or(""), dialogue.entries[i])
        << kEntryLabels[i] << "\n"
        << context;
    EXPECT_EQ(shown_after(screen, kResultLabels[i]).value_or(""), dialogue.results[i])
        << kResultLabels[i] << "\n"
        << context;
  }
  EXPECT_EQ(screen.bells(), dialogue.bells) << "bells\n" << context;
  // Keys left over: the dialogue ended before its last key.
  EXPECT_EQ(printable(recording_.keys_after_the_end), "") << context;
  EXPECT_TRUE(screen.screen_contains(dialogue.breaks() ? kHitAnyKey : kFinish)) << context;
  if (!dialogue.shows.empty()) {
    EXPECT_TRUE(screen.screen_contains(dialogue.shows)) << context;
  }
}

TEST_P(RecordedDialogue, GivesTheTerminalBack) {
  EXPECT_NE(recording_.modes_before, "");
  EXPECT_EQ(recording_.modes_after, recording_.modes_before);
  EXPECT_EQ(key_modes_left_on(recording_.output), "") << printable(recording_.output);
}

// "EMULATOR__DIALOGUE", the emulator's name with '_' for '-'.
std::string named(const testing::TestParamInfo<Typed>& info) {
  std::string emulator = info.param.folder.parent_path().filename().string();
  for (char& c : emulator)
    if (c == '-') c = '_';
  const std::string dialogue = info.param.dialogue.problem.empty()
                                   ? info.param.dialogue.name
                                   : "Line" + std::to_string(info.index + 1);
  return emulator + "__" + dialogue;
}

INSTANTIATE_TEST_SUITE_P(Emulators, RecordedDialogue, testing::ValuesIn(typed_dialogues()), named);
// Without a run folder (as ctest runs this program) there is nothing to check.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RecordedDialogue);

// The keys each emulator sent with no program running, before the first
// dialogue and after the last (scripts/test-emulators types the same keys
// both times): a mode left on changes them (Home as SS3 H, the keypad's
// Enter as SS3 M, Alt-2 as ESC 2 where it was 8-bit).
std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EmulatorKeys : public testing::TestWithParam<fs::path> {};

TEST_P(EmulatorKeys, SameAfterTheDialoguesAsBefore) {
  const std::string before = file_text(GetParam() / "keys-before" / "keys");
  const std::string after = file_text(GetParam() / "keys-after" / "keys");
  ASSERT_NE(before, "") << "no keys read before the dialogues";
  EXPECT_EQ(printable(after), printable(before));
}

std::string emulator_named(const testing::TestParamInfo<fs::path>& info) {
  std::string emulator = info.param.filename().string();
  for (char& c : emulator)
    if (c == '-') c = '_';
  return emulator;
}

INSTANTIATE_TEST_SUITE_P(Emulators, EmulatorKeys, testing::ValuesIn(emulators_recorded()),
                         emulator_named);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EmulatorKeys);

TEST(KeyModesGivenBack, EachModeTurnedOnMustBeTurnedOff) {
  struct Case {
    std::string output;
    std::string left_on;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"\x1b[?1h\x1b=text\x1b[?1l\x1b>", ""},
      {"\x1b[?1h\x1b=text", "keypad transmit (ESC =); application cursor keys (CSI ? 1 h); "},
      {"\x1b[?1;1036htext\x1b[?1l", "Meta as Esc (CSI ? 1036 h); "},
      {"\x1b[?1;1036htext\x1b[?1;1036l\x1b[?25h", ""},
      {"\x1b=\x1b>\x1b=", "keypad transmit (ESC =); "},
      {"\x1b[?25l\x1b[?1049h", "alternate screen (CSI ? 1049 h); "},
      // Saved and restored: as before the program, whatever that was.
      {"\x1b[?1036s\x1b[?1036h\x1b[?1h\x1b=text\x1b[?1l\x1b>\x1b[?1036r", ""},
      {"\x1b[?1036s\x1b[?1036htext\x1b[?1l\x1b>", "Meta as Esc (CSI ? 1036 h); "},
      {"\x1b[?1036h\x1b[?1036s\x1b[?1036ltext\x1b[?1036r", "Meta as Esc (CSI ? 1036 h); "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(key_modes_left_on(c.output), c.left_on) << printable(c.output);
}

}  // namespace
}  // namespace loncalc::test
