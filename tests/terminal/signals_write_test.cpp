// A write to the terminal in progress is never cut into by a handler's own
// bytes: the handlers that write (an ending signal) wait for its end, those
// that only leave a request run at once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "terminal/signals.hpp"

namespace loncalc::terminal {
namespace {

constexpr std::string_view kGiveBack = "[given back]";

struct ChildRun {
  std::string display;  // what reached the display, in order
  int status = 0;
};

// In a child: the handlers installed, the display a pipe; `during` runs
// while a write is in progress, then the write's bytes go out.
template <typename During>
ChildRun run_with_a_write_in_progress(During during) {
  int display[2];
  if (::pipe(display) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit no_core{0, 0};  // SIGQUIT would leave a core file
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::close(display[0]);
    install_signal_handlers(TerminalHandover{});
    set_give_back_bytes(display[1], kGiveBack);
    {
      HandlersWaitForTheWrite hold;
      during(display[1]);
      const std::string_view write = "[the whole write]";
      [[maybe_unused]] const ssize_t n = ::write(display[1], write.data(), write.size());
    }
    const std::string_view after = "[after]";
    [[maybe_unused]] const ssize_t n = ::write(display[1], after.data(), after.size());
    ::_exit(0);
  }
  ::close(display[1]);
  ChildRun run;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(display[0], buffer, sizeof buffer)) > 0)
    run.display.append(buffer, static_cast<std::size_t>(n));
  ::close(display[0]);
  ::waitpid(child, &run.status, 0);
  return run;
}

TEST(HandlersWaitForTheWrite, AnEndingSignalGivesTheTerminalBackAfterTheWrite) {
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    const ChildRun run = run_with_a_write_in_progress([signal](int) { ::raise(signal); });
    EXPECT_EQ(run.display, "[the whole write]" + std::string(kGiveBack));
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), signal);
  }
}

TEST(HandlersWaitForTheWrite, ARequestIsLeftAtOnce) {
  const ChildRun run = run_with_a_write_in_progress([](int display) {
    ::raise(SIGINT);
    const std::string_view seen = take_break_request() ? "[break seen]" : "[no break]";
    [[maybe_unused]] const ssize_t n = ::write(display, seen.data(), seen.size());
  });
  EXPECT_EQ(run.display, "[break seen][the whole write][after]");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

TEST(HandlersWaitForTheWrite, NoSignalNoChange) {
  const ChildRun run = run_with_a_write_in_progress([](int) {});
  EXPECT_EQ(run.display, "[the whole write][after]");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

}  // namespace
}  // namespace loncalc::terminal
