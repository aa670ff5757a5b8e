// The table's own numbers: each dialogue's entries, typed as plain lines
// into the native program with redirected input, give the results the table
// expects on the emulators' screens. So a dialogue's numbers are the
// program's, and only the keys that lead to them are the emulator's part.
#include <gtest/gtest.h>

#include <set>

#include "e2e/harness/redirected_run.hpp"
#include "emulators/dialogue_table.hpp"
#include "emulators/screen_reading.hpp"

namespace loncalc::test {
namespace {

// The entries as plain lines: each accepted with CR, the last prompt's
// ENTER, or the break key (Ctrl-C) after the text of the entry it breaks.
std::string plain_input(const Dialogue& dialogue) {
  std::string input;
  for (const auto& entry : dialogue.entries) {
    if (entry.ends_with(kBreak))
      return input + entry.substr(0, entry.size() - kBreak.size()) + '\x03';
    input += entry + '\r';
  }
  return input + '\r';
}

class DialogueTable : public testing::TestWithParam<Dialogue> {};

TEST_P(DialogueTable, NumbersAreTheNativeProgramsOwn) {
  const Dialogue& dialogue = GetParam();
  ASSERT_EQ(dialogue.problem, "");
  const auto run = run_redirected({.input = plain_input(dialogue)});
  ASSERT_FALSE(run.timed_out) << printable(run.output);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& entry = dialogue.entries[i];
    // A redirected run prints the accepted text, and "*Break*" alone.
    const std::string printed = entry.ends_with(kBreak) ? std::string(kBreak) : entry;
    if (!entry.empty()) {
      EXPECT_EQ(printed_after(run.output, kEntryLabels[i]), printed) << kEntryLabels[i] << "\n"
                                                                     << printable(run.output);
    }
    if (!dialogue.breaks()) {
      EXPECT_EQ(printed_after(run.output, kResultLabels[i]), dialogue.results[i])
          << kResultLabels[i] << "\n"
          << printable(run.output);
    }
  }
}

std::string named(const testing::TestParamInfo<Dialogue>& info) {
  return info.param.problem.empty() ? info.param.name : "Line" + std::to_string(info.index + 1);
}

INSTANTIATE_TEST_SUITE_P(Emulators, DialogueTable,
                         testing::ValuesIn(load_dialogues(dialogue_table_path())), named);

TEST(DialogueTableNames, EachNameOnce) {
  std::set<std::string> seen;
  for (const auto& dialogue : load_dialogues(dialogue_table_path()))
    EXPECT_TRUE(seen.insert(dialogue.name).second) << dialogue.name << " twice";
}

}  // namespace
}  // namespace loncalc::test
