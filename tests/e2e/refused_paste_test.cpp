// A paste at a full line: every run of 16 characters that does not fit is
// refused whole and rings the bell. The bells of the runs handled before the
// program waits again go out in one write, byte for byte the bells they
// were, and the line stays as it was. Counted with strace: the paste is made
// while the program (and its tracer) are stopped, so that all of it waits
// when the program reads on.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"

namespace loncalc::test {
namespace {

constexpr const char* kStrace = "/usr/bin/strace";
constexpr int kRefusedRuns = 40;
constexpr int kLineFull = 240;  // 15 runs of 16; a 16th does not fit in 255

bool strace_works() {
  return access(kStrace, X_OK) == 0 &&
         std::system("/usr/bin/strace -o /dev/null /bin/true >/dev/null 2>&1") == 0;
}

std::string trace_file_name() {
  const char* directory = std::getenv("TMPDIR");
  return std::string(directory && *directory ? directory : "/tmp") + "/loncalc-e2e-bells-" +
         std::to_string(getpid());
}

// The bells in each write of the trace that has any (strace -xx: every byte
// of a written string as \xNN).
std::vector<int> bells_per_write(const std::string& trace) {
  std::ifstream in(trace);
  std::vector<int> bells;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("write(")) continue;
    int count = 0;
    for (std::size_t at = line.find("\\x07"); at != std::string::npos;
         at = line.find("\\x07", at + 4))
      ++count;
    if (count > 0) bells.push_back(count);
  }
  return bells;
}

TEST(RefusedPaste, TheBellsOfOneBatchGoOutInOneWrite) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  const std::string trace = trace_file_name();
  const std::string full_line(kLineFull, '7');
  {
    PtySession session(
        {.wrapper = {kStrace, "-qq", "-xx", "-s", "65536", "-e", "trace=write", "-o", trace}});
    ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
        << session.screen_dump();
    session.send(full_line);
    const std::string shown = std::string(text::hours_prompt) + full_line;
    ASSERT_TRUE(session.wait_for([&] {
      return session.row_text(kHoursRow).starts_with(shown.substr(0, 80)) &&
             session.cursor().visible;
    })) << session.screen_dump();
    ASSERT_EQ(session.bells(), 0);

    // The tracer and the program stopped together; the paste waits whole.
    ASSERT_EQ(::kill(-session.program_pid(), SIGSTOP), 0);
    ASSERT_TRUE(session.wait_until_stopped());
    const std::string paste(16 * kRefusedRuns, '8');
    session.send(paste);
    ASSERT_TRUE(
        session.wait_for([&] { return session.unread_input() == static_cast<int>(paste.size()); }));
    ASSERT_EQ(::kill(-session.program_pid(), SIGCONT), 0);
    ASSERT_TRUE(session.wait_for([&] { return session.bells() == kRefusedRuns; }))
        << session.bells() << " bells\n"
        << session.screen_dump();
    EXPECT_FALSE(session.screen_contains("8")) << session.screen_dump();

    session.send(key::ctrl_c);
    ASSERT_TRUE(session.wait_for_text(text::key_wait)) << session.screen_dump();
    ASSERT_TRUE(press_until_exit(session, "x"));
    EXPECT_EQ(session.bells(), kRefusedRuns);
  }
  const std::vector<int> bells = bells_per_write(trace);
  std::remove(trace.c_str());
  EXPECT_EQ(bells, std::vector<int>{kRefusedRuns});
}

}  // namespace
}  // namespace loncalc::test
