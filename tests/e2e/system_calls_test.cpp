// What a typed key costs the system: the program waits for the terminal,
// reads the key and writes what changed, and nothing else (no signal masks
// changed around the write, no second look at the terminal before it).
// Counted with strace between the reads of the first and the last of a run
// of keys, each typed once the previous one is seen on the screen.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"

namespace loncalc::test {
namespace {

constexpr const char* kStrace = "/usr/bin/strace";
constexpr int kKeys = 12;

// Tracing may be refused (no strace, or a container without ptrace).
bool strace_works() {
  return access(kStrace, X_OK) == 0 &&
         std::system("/usr/bin/strace -o /dev/null /bin/true >/dev/null 2>&1") == 0;
}

std::string trace_file_name() {
  const char* directory = std::getenv("TMPDIR");
  return std::string(directory && *directory ? directory : "/tmp") + "/loncalc-e2e-trace-" +
         std::to_string(getpid());
}

// The system calls from the read of the first counted key to the read of
// the last one, each trace line one call (signals and the exit are not
// calls): the counted keys are the last `keys` reads before the read of the
// Ctrl-C that ends the run.
int calls_between_key_reads(const std::string& trace, int keys) {
  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("---") || line.starts_with("+++")) continue;
    lines.push_back(line);
  }
  const std::regex key_read(R"(^read\(0, .*\)\s+= [1-9][0-9]*$)");
  const std::regex ctrl_c_read(R"(^read\(0, "\\3", .*)");
  std::vector<std::size_t> reads;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::regex_match(lines[i], ctrl_c_read)) break;
    if (std::regex_match(lines[i], key_read)) reads.push_back(i);
  }
  if (reads.size() < static_cast<std::size_t>(keys)) return -1;
  return static_cast<int>(reads.back() - reads[reads.size() - static_cast<std::size_t>(keys)]);
}

struct KeyCase {
  std::string name;
  std::string before;  // pasted first, not counted
  bool home_first;     // Home pressed after the paste, not counted
  std::string key;
  int step;  // the cursor's move per key
};

void PrintTo(const KeyCase& key, std::ostream* out) {
  *out << key.name;
}

class SystemCallsPerKey : public testing::TestWithParam<KeyCase> {};

TEST_P(SystemCallsPerKey, AWaitAReadAndAWrite) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  const KeyCase& key = GetParam();
  const std::string trace = trace_file_name();
  {
    PtySession session({.wrapper = {kStrace, "-qq", "-o", trace}});
    ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
        << session.screen_dump();
    int column = kAfterPrompt;
    if (!key.before.empty()) {
      session.send(key.before);
      column += static_cast<int>(key.before.size());
      ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, column))
          << session.screen_dump();
    }
    if (key.home_first) {
      session.send(key::home);
      column = kAfterPrompt;
      ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, column))
          << session.screen_dump();
    }
    for (int i = 0; i < kKeys; ++i) {
      session.send(key.key);
      column += key.step;
      ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, column))
          << "key " << i << "\n"
          << session.screen_dump();
    }
    session.send(key::ctrl_c);
    ASSERT_TRUE(session.wait_for_text(text::key_wait)) << session.screen_dump();
    ASSERT_TRUE(press_until_exit(session, "x"));
  }
  const int calls = calls_between_key_reads(trace, kKeys);
  std::remove(trace.c_str());
  ASSERT_GE(calls, 0) << "fewer key reads than keys";
  const double per_key = static_cast<double>(calls) / (kKeys - 1);
  EXPECT_LE(per_key, 3.0) << calls << " calls for " << kKeys - 1 << " keys";
  EXPECT_GE(per_key, 2.0) << calls << " calls for " << kKeys - 1 << " keys";
}

const std::string kThirtyDigits(30, '5');

INSTANTIATE_TEST_SUITE_P(
    EditingKeys, SystemCallsPerKey,
    testing::Values(KeyCase{"CharacterAtTheEnd", "", false, "7", 1},
                    KeyCase{"CharacterInTheMiddle", kThirtyDigits, true, "7", 1},
                    KeyCase{"Backspace", kThirtyDigits, false, std::string(key::backspace), -1},
                    KeyCase{"Left", kThirtyDigits, false, std::string(key::left), -1},
                    KeyCase{"Right", kThirtyDigits, true, std::string(key::right), 1}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace loncalc::test
