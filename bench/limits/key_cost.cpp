// What the keys of the line editor cost on a terminal: the program on a
// pseudo-terminal of 80 x 25, keys typed one at a time, and what it writes
// back to the terminal counted. Prints, one line each:
//
//   bytes KEY TAIL N        bytes written for one KEY with TAIL characters
//                           after the cursor
//   rejected N              bytes written for one rejected entry at the
//                           bottom of the text viewport ("x" and ENTER)
//
// With --trace FILE the program runs under strace, only a run of typed
// digits is made, and the trace is left in FILE for counting.
//
//   key_cost PROGRAM [--trace FILE]
//
// A benchmark, not a test: it waits for the program by quiet periods.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class Terminal {
 public:
  explicit Terminal(const std::vector<std::string>& command) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
      std::perror("forkpty");
      std::exit(1);
    }
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (const auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      char term[] = "TERM=xterm-256color";
      char* envp[] = {term, nullptr};
      execve(argv[0], argv.data(), envp);
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Terminal() {
    close(master_);
    if (pid_ > 0) {  // not yet waited for
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Sends the bytes and returns what the program wrote in answer: all of it
  // once it has been quiet for a while after the first byte (or nothing came).
  std::size_t answer(std::string_view bytes) {
    std::size_t early = 0;  // read while the bytes were still going in
    while (!bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
      early += drain(0ms);
    }
    return settle(early);
  }

  std::size_t settle(std::size_t early = 0) {
    std::size_t total = early + drain(300ms);
    if (total == 0) return 0;
    for (;;) {
      const std::size_t more = drain(60ms);
      if (more == 0) return total;
      total += more;
    }
  }

  bool ended(std::chrono::milliseconds within) {
    const auto end = Clock::now() + within;
    while (Clock::now() < end) {
      drain(10ms);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
    }
    return false;
  }

 private:
  // Reads what arrives within the timeout (and everything right behind it).
  std::size_t drain(std::chrono::milliseconds timeout) {
    std::size_t total = 0;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return 0;
    char buffer[65536];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) total += static_cast<std::size_t>(n);
    return total;
  }

  int master_ = -1;
  pid_t pid_ = -1;
};

constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kEnd = "\x1b[F";
constexpr std::string_view kLeft = "\x1b[D";
constexpr std::string_view kInsert = "\x1b[2~";

struct KeyUnderTest {
  const char* name;
  std::string_view bytes;
  bool insert_mode;
};

const KeyUnderTest kKeys[] = {
    {"character(overwrite)", "7", false},
    {"character(insert)", "7", true},
    {"Backspace", "\x7f", false},
    {"Del", "\x1b[3~", false},
    {"Del(insert)", "\x1b[3~", true},
    {"Esc", kEsc, false},
    {"Left", kLeft, false},
    {"Right", "\x1b[C", false},
    {"Home", "\x1b[H", false},
    {"End", kEnd, false},
    {"Ctrl-Left", "\x1b[1;5D", false},
    {"Ctrl-Right", "\x1b[1;5C", false},
    {"Ctrl-End", "\x1b[1;5F", false},
    {"Ins", kInsert, false},
    {"Tab", "\t", false},
};

constexpr int kTails[] = {0, 10, 100, 250};
constexpr int kBeforeCursor = 4;  // 4 + 250 + one inserted character fit 255

// The first entry holds kBeforeCursor + tail characters (words of digits),
// the cursor `tail` from the end.
void set_up_line(Terminal& terminal, int tail) {
  terminal.answer(kEsc);
  std::string line;
  for (int i = 0; i < kBeforeCursor + tail; ++i) line += (i % 6 == 5) ? ' ' : '5';
  terminal.answer(line);
  std::string lefts;
  for (int i = 0; i < tail; ++i) lefts += kLeft;
  if (!lefts.empty()) terminal.answer(lefts);
}

void measure_keys(const std::string& program) {
  Terminal terminal({program});
  terminal.settle();
  for (const KeyUnderTest& key : kKeys) {
    for (int tail : kTails) {
      set_up_line(terminal, tail);
      if (key.insert_mode) terminal.answer(kInsert);
      std::printf("bytes %s %d %zu\n", key.name, tail, terminal.answer(key.bytes));
      if (key.insert_mode || key.bytes == kInsert) terminal.answer(kInsert);
    }
  }
  // Rejections until the entry stands on the viewport's last row, then one
  // more, counted.
  terminal.answer(kEsc);
  for (int i = 0; i < 8; ++i) terminal.answer("x\r");
  std::printf("rejected %zu\n", terminal.answer("x\r"));
}

void trace_digits(const std::string& program, const std::string& trace) {
  Terminal terminal({"/usr/bin/strace", "-qq", "-o", trace, program});
  terminal.settle();
  for (int i = 0; i < 21; ++i) terminal.answer("7");
  terminal.answer("\x03");  // the break report, then its key wait
  for (int i = 0; i < 50 && !terminal.ended(100ms); ++i) terminal.answer("x");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    measure_keys(argv[1]);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[2], "--trace") == 0) {
    trace_digits(argv[1], argv[3]);
    return 0;
  }
  std::fprintf(stderr, "usage: %s PROGRAM [--trace FILE]\n", argv[0]);
  return 2;
}
