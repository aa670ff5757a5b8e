#include "terminal/host.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pc/platform.hpp"
#include "support/pc_on_host.hpp"
#include "support/pty_run.hpp"
#include "terminal/posix_io.hpp"

namespace loncalc::terminal {
using pc::Cell;
using pc::ctrl_break_key;
using pc::CursorShape;
using pc::DisplayState;
using pc::InputByte;
using pc::Key;
using pc::Platform;
using pc::Screen;

namespace {

using test::PtyRun;
using test::same_modes;
using test::Side;

// The terminal given back below what it shows: the default cursor shape, the
// cursor shown, the colours reset, the keypad out of transmit mode, Alt as Esc
// as it was, and the rest of the terminal erased in its own colours.
constexpr std::string_view kGiveBack = "\x1b[0 q\x1b[?25h\x1b[0m\x1b[?1l\x1b>\x1b[?1036r\x1b[J";
// The key modes for the run: Alt as Esc (saved first), the keypad in
// transmit mode.
constexpr std::string_view kKeyModes = "\x1b[?1036s\x1b[?1036h\x1b[?1h\x1b=";
// The same without saving: nothing was given back.
constexpr std::string_view kKeyModesAgain = "\x1b[?1036h\x1b[?1h\x1b=";

using TerminalPc = test::PcOn<TerminalHost>;
const auto take_terminal = test::take_display;

// The child of the stop, continue and resize tests: takes the terminal,
// says so, and ends with 0 when the key it then reads is 'x'.
int wait_for_x(Side& side) {
  TerminalPc pc;
  Platform& platform = pc.platform;
  take_terminal(platform);
  side.say("ready");
  // Blocks until the parent types, so the stop, continue and resize signals arrive while a read is
  // waiting. They must not end that read with a key, or the status would be 1.
  const Key key = platform.read_key();
  return key.character == 'x' ? 0 : 1;
}

bool ends_with(std::string_view text, std::string_view end) {
  // The length is compared first because the subtraction would wrap around for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

TEST(TerminalHostSignals, EndingSignalsGiveTheTerminalBackAndEndByThatSignal) {
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    PtyRun run([](Side& side) -> int {
      TerminalPc pc;
      Platform& platform = pc.platform;
      take_terminal(platform);
      side.say("ready");
      // The signal arrives during this read and should end the child here. Were the read to
      // return, the status would be 9 instead of the expected 100 plus the signal number.
      platform.read_key();
      return 9;
    });
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for_line("ready"));
    EXPECT_FALSE(same_modes(run.modes(), run.found())) << "raw mode while it runs";
    // With ICANON, ECHO and ISIG clear, bytes arrive unbuffered by line, are not echoed, and
    // Ctrl-C is a byte instead of a SIGINT.
    EXPECT_EQ(run.modes().c_lflag & (ICANON | ECHO | ISIG), 0u);
    run.signal(signal);
    // A child ended by a signal is expected as 100 plus its number, so SIGTERM, 15, gives 115. A
    // host that cleaned up and then exited normally would fail here.
    EXPECT_EQ(run.finish(), 100 + signal);
    EXPECT_TRUE(same_modes(run.modes(), run.found()));
    EXPECT_TRUE(ends_with(run.output, "\x1b[4;1H" + std::string(kGiveBack)))
        << ::testing::PrintToString(run.output.substr(run.output.size() - 40));
  }
}

TEST(TerminalHostSignals, InterruptIsTheCtrlBreakKeyAndCtrlCIsAKey) {
  PtyRun run([](Side& side) -> int {
    TerminalPc pc;
    Platform& platform = pc.platform;
    take_terminal(platform);
    side.say("ready");
    const Key typed = platform.read_key();
    side.say(typed.character == 0x03 ? "typed Ctrl-C" : "typed something else");
    const Key signalled = platform.read_key();
    side.say(signalled == ctrl_break_key ? "Ctrl-Break" : "another key");
    // Ends the child with status 4, which is why this function has no return statement after it.
    platform.exit(4);
  });
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for_line("ready"));
  run.type("\x03");
  // The signal may go out only after the first key has been reported. Sent earlier, it could be
  // taken by the first read_key and the two answers would change places.
  ASSERT_TRUE(run.wait_for_line("typed Ctrl-C")) << run.side_text;
  run.signal(SIGINT);
  EXPECT_TRUE(run.wait_for_line("Ctrl-Break")) << run.side_text;
  EXPECT_EQ(run.finish(), 4);
  EXPECT_TRUE(same_modes(run.modes(), run.found()));
}

TEST(TerminalHostSignals, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  PtyRun run(wait_for_x);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for_line("ready"));
  const std::size_t before_stop = run.output.size();
  run.signal(SIGTSTP);
  ASSERT_TRUE(run.wait_for_line("stopped"));
  EXPECT_TRUE(same_modes(run.modes(), run.found())) << "the user's modes while stopped";
  EXPECT_EQ(run.output.substr(before_stop), "\x1b[4;1H" + std::string(kGiveBack));

  const std::size_t before_continue = run.output.size();
  run.signal(SIGCONT);
  ASSERT_TRUE(run.wait_for_output("Q", before_continue)) << "the grid repainted";
  EXPECT_EQ(run.modes().c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw mode again";
  EXPECT_TRUE(run.output.substr(before_continue).starts_with(kKeyModes))
      << "the key modes saved and set again, first";
  run.type("x");
  EXPECT_EQ(run.finish(), 0);
  EXPECT_TRUE(same_modes(run.modes(), run.found()));
}

TEST(TerminalHostSignals, ContinuedAfterAStopFromOutsideTakesTheTerminalAgain) {
  PtyRun run(wait_for_x);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for_line("ready"));
  run.signal(SIGSTOP);
  ASSERT_TRUE(run.wait_for_line("stopped"));
  // The shell puts its own modes on the terminal while the program is stopped.
  run.set_modes(run.found());
  const std::size_t before = run.output.size();
  run.signal(SIGCONT);
  ASSERT_TRUE(run.wait_for_output("Q", before)) << "the grid repainted";
  EXPECT_EQ(run.modes().c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw mode again";
  // Nothing was given back: the key modes are set again in case the shell
  // changed them, but not saved again, which would save the run's own.
  EXPECT_TRUE(run.output.substr(before).starts_with(kKeyModesAgain));
  EXPECT_EQ(run.output.find("\x1b[?1036s", before), std::string::npos);
  run.type("x");
  EXPECT_EQ(run.finish(), 0);
}

// Only the modes the run set, given back: the default cursor shape, the
// cursor shown, the keypad out of transmit mode, Alt as Esc as it was; no
// move, no erase, no colours.
constexpr std::string_view kModesGivenBack = "\x1b[0 q\x1b[?25h\x1b[?1l\x1b>\x1b[?1036r";

// A stop, then what the shell sends once it has taken the terminal back
// (each step waited for when it stops the run again), and how the run ends.
struct EndInTheBackground {
  const char* name;
  int stop;
  std::vector<std::vector<int>> steps;  // each step's signals, in order
  int ended_by;
  std::string written;  // to the terminal from the stop on
};

void PrintTo(const EndInTheBackground& c, std::ostream* out) {
  *out << c.name;
}

class TerminalHostInTheBackground : public testing::TestWithParam<EndInTheBackground> {};

// The shell has the terminal, with TOSTOP set (a write from the background
// would stop the writer); the run's terminal modes are never touched from
// there.
TEST_P(TerminalHostInTheBackground, EndsGivingBackOnlyTheModesItLeftSet) {
  const EndInTheBackground& c = GetParam();
  PtyRun run(wait_for_x, 25, 80, test::AtAStop::shell_takes_it_back);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for_line("ready"));
  const std::size_t before_stop = run.output.size();
  run.signal(c.stop);
  ASSERT_TRUE(run.wait_for_line("stopped"));
  termios shells = run.found();
  shells.c_lflag |= TOSTOP;
  run.set_modes(shells);  // after each stop: the shell puts its own modes back then
  int stops = 1;
  for (std::size_t step = 0; step < c.steps.size(); ++step) {
    for (const int signal : c.steps[step]) run.signal(signal);
    if (step + 1 < c.steps.size()) {
      ASSERT_TRUE(run.wait_for_line("stopped", ++stops));
      run.set_modes(shells);
    }
  }
  EXPECT_EQ(run.finish(), 100 + c.ended_by);
  EXPECT_EQ(run.output.substr(before_stop), c.written);
  EXPECT_TRUE(same_modes(run.modes(), shells)) << "the shell's modes";
}

INSTANTIATE_TEST_SUITE_P(Ends, TerminalHostInTheBackground,
                         testing::Values(
                             // kill %1: SIGTERM, then SIGCONT; SIGTERM is taken first.
                             EndInTheBackground{"HaltedThenKilled",
                                                SIGSTOP,
                                                {{SIGTERM, SIGCONT}},
                                                SIGTERM,
                                                std::string(kModesGivenBack)},
                             // A signal numbered above SIGCONT: the continue is taken first.
                             EndInTheBackground{"HaltedThenKilledByXcpu",
                                                SIGSTOP,
                                                {{SIGXCPU, SIGCONT}},
                                                SIGXCPU,
                                                std::string(kModesGivenBack)},
                             // bg: continued in the background, the run gives the modes back and
                             // stops again; the ending then finds nothing left to give back.
                             EndInTheBackground{"HaltedContinuedInTheBackgroundThenKilled",
                                                SIGSTOP,
                                                {{SIGCONT}, {SIGTERM, SIGCONT}},
                                                SIGTERM,
                                                std::string(kModesGivenBack)},
                             // SIGTSTP gave everything back at the stop.
                             EndInTheBackground{"StoppedThenKilled",
                                                SIGTSTP,
                                                {{SIGTERM, SIGCONT}},
                                                SIGTERM,
                                                "\x1b[4;1H" + std::string(kGiveBack)}),
                         [](const auto& instance) { return instance.param.name; });

TEST(TerminalHostSignals, ResizeRepaintsTheWholeGrid) {
  PtyRun run(wait_for_x);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for_line("ready"));
  const std::size_t before = run.output.size();
  run.signal(SIGWINCH);
  ASSERT_TRUE(run.wait_for_output("Q", before));
  EXPECT_EQ(run.output.find("\x1b[?1036", before), std::string::npos)
      << "a resize leaves the key modes (and what was saved) alone";
  run.type("x");
  EXPECT_EQ(run.finish(), 0);
}

TEST(TerminalHostSignals, RestoringPutsEveryDispositionBackAsFound) {
  PtyRun run([](Side& side) -> int {
    const std::vector<int> signals = {SIGINT,   SIGTERM, SIGHUP,  SIGQUIT,  SIGTSTP, SIGCONT,
                                      SIGWINCH, SIGPIPE, SIGXFSZ, SIGUSR1,  SIGUSR2, SIGALRM,
                                      SIGPROF,  SIGXCPU, SIGPOLL, SIGRTMIN, SIGRTMAX};
    ::signal(SIGHUP, SIG_IGN);   // as under nohup
    ::signal(SIGUSR2, SIG_IGN);  // as a parent may leave it
    // Recorded after the two signals are set to be ignored and before the host exists, so this is
    // the state that restoring must bring back.
    std::vector<struct sigaction> found(signals.size());
    for (std::size_t i = 0; i < signals.size(); ++i) ::sigaction(signals[i], nullptr, &found[i]);
    TerminalPc pc;
    Platform& platform = pc.platform;
    platform.switch_break_checking_off();
    struct sigaction now {};
    ::sigaction(SIGHUP, nullptr, &now);
    // A signal ignored at the start must not get a handler: under nohup a handled SIGHUP would end
    // a program that was meant to survive it.
    const bool hang_up_ignored = now.sa_handler == SIG_IGN;
    ::sigaction(SIGUSR2, nullptr, &now);
    side.say(hang_up_ignored && now.sa_handler == SIG_IGN ? "ignored stays ignored"
                                                          : "ignored replaced");
    ::sigaction(SIGALRM, nullptr, &now);
    side.say(now.sa_handler != SIG_DFL ? "alarm handled" : "alarm left");
    ::sigaction(SIGINT, nullptr, &now);
    // found[0] is the entry for SIGINT, so SIGINT must stay first in the list of signals.
    side.say(now.sa_handler != found[0].sa_handler ? "interrupt handled" : "interrupt left");
    ::sigaction(SIGPIPE, nullptr, &now);
    side.say(now.sa_handler == SIG_IGN ? "pipe ignored" : "pipe not ignored");
    platform.restore_break_checking();
    platform.restore_break_checking();  // a second time changes nothing
    bool same = true;
    for (std::size_t i = 0; i < signals.size(); ++i) {
      ::sigaction(signals[i], nullptr, &now);
      // Handler and flags are compared, the signal mask is not. One difference in the list is
      // enough to turn the report into "dispositions changed".
      same = same && now.sa_handler == found[i].sa_handler && now.sa_flags == found[i].sa_flags;
    }
    side.say(same ? "dispositions as found" : "dispositions changed");
    ::raise(SIGTERM);  // the default again: this ends the program
    // Reached only if SIGTERM did not end the child; the parent would then see 0 instead of 115.
    return 0;
  });
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.finish(), 100 + SIGTERM);
  for (const char* line : {"ignored stays ignored", "alarm handled", "interrupt handled",
                           "pipe ignored", "dispositions as found"})
    EXPECT_TRUE(run.has_line(line)) << line << " in\n" << run.side_text;
  EXPECT_TRUE(same_modes(run.modes(), run.found()));
}

TEST(TerminalHostEnding, RestoreDisplayThenModesLeavesTheScreenAndTheCursorBelowIt) {
  PtyRun run([](Side&) -> int {
    TerminalPc pc;
    Platform& platform = pc.platform;
    take_terminal(platform);
    platform.screen().put(10, 80, Cell{'E', 0x0C});
    platform.screen().set_cursor_shape(CursorShape::hidden);
    platform.restore_display(10, 81);
    platform.restore_break_checking();
    platform.exit(0);
  });
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.finish(), 0);
  EXPECT_TRUE(same_modes(run.modes(), run.found()));
  // The lowest row in use is 10: the shell's next output goes to row 11.
  EXPECT_TRUE(ends_with(run.output, "E\x1b[11;1H" + std::string(kGiveBack)))
      << ::testing::PrintToString(run.output.substr(run.output.size() - 40));
  // The key modes come with the first screen, once.
  EXPECT_TRUE(run.output.starts_with(kKeyModes))
      << ::testing::PrintToString(run.output.substr(0, 40));
  EXPECT_EQ(run.output.find("\x1b[?1036s", 1), std::string::npos);
  EXPECT_EQ(run.output.find("\x1b[?1049h"), std::string::npos) << "no alternate screen";
}

TEST(TerminalHostKeyWait, APauseWaitsAsLongAsThePcAsksAndNoLonger) {
  for (const std::chrono::milliseconds asked :
       {std::chrono::milliseconds(20), std::chrono::milliseconds(140)}) {
    PtyRun run([asked](Side&) -> int {
      TerminalPc pc;
      const auto start = std::chrono::steady_clock::now();
      pc.host.pause(asked);
      const auto waited = std::chrono::steady_clock::now() - start;
      return waited < asked ? 1 : waited > asked + std::chrono::milliseconds(100) ? 2 : 0;
    });
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.finish(), 0) << asked.count() << " ms: 1 too short, 2 far too long";
  }
}

TEST(TerminalHostConsole, TextBeforeTheTakeoverIsPlainAtTheTerminalsCursor) {
  PtyRun run([](Side&) -> int {
    TerminalPc pc;
    Platform& platform = pc.platform;
    platform.write_stdout("off\r\n");  // the NO87 text on a console
    platform.switch_break_checking_off();
    // The modes are raw now but the display was not taken over, so the text goes out as it is: 01h
    // becomes its code page 437 glyph U+263A, while \a stays a bell. The line feeds no longer gain
    // a CR.
    for (char c : std::string("\r\nR6000\x01\a\r\n"))
      platform.direct_console_output(static_cast<std::uint8_t>(c));
    platform.restore_break_checking();
    platform.exit(0);
  });
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.finish(), 0);
  // Before raw mode the terminal still adds its CR to each line feed.
  EXPECT_EQ(run.output, "off\r\r\n\r\nR6000\u263A\a\r\n");
}

TEST(TerminalHostConsole, ReportsAfterTheTakeoverGoOntoTheGridKeepingTheCellsColours) {
  PtyRun run([](Side& side) -> int {
    TerminalPc pc;
    Platform& platform = pc.platform;
    take_terminal(platform);
    // Three letters from column 1 on put c into column 3, over the Q. The c must take on that
    // cell's 1Eh, and a in column 1 the 07h of the filled row.
    platform.screen().set_cursor(3, 1);
    for (char c : std::string("abc\a"))
      platform.direct_console_output(static_cast<std::uint8_t>(c));
    const Screen& screen = platform.screen();
    side.say(screen.cell(3, 3) == Cell{'c', 0x1E} && screen.cell(3, 1) == Cell{'a', 0x07}
                 ? "on the grid"
                 : "not on the grid");
    platform.exit(0);
  });
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.finish(), 0);
  EXPECT_TRUE(run.has_line("on the grid")) << run.side_text;
  EXPECT_NE(run.output.find("c\a"), std::string::npos) << "the bell after the glyphs, alone";
}

TEST(TerminalHostConsole, RedirectedOutputShowsTheScreenOnTheControllingTerminal) {
  PtyRun run([](Side& side) -> int {
    int out[2];
    if (::pipe(out) != 0) return 50;
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[1]);
    TerminalPc pc;
    Platform& platform = pc.platform;
    side.say(platform.stdout_is_console() ? "stdout console" : "stdout redirected");
    take_terminal(platform);
    platform.direct_console_output('r');
    platform.write_stdout("s\r\n");
    char bytes[16] = {};
    // Both pieces were written before this read, so one call is expected to return the four bytes
    // r, s, CR and LF. The LF ends the reported line, hence the bare \r in the parent's check.
    const ssize_t n = ::read(out[0], bytes, sizeof bytes);
    side.say("stdout " + std::string(bytes, n > 0 ? static_cast<std::size_t>(n) : 0u));
    platform.exit(0);
  });
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.finish(), 0);
  EXPECT_TRUE(run.has_line("stdout redirected"));
  EXPECT_TRUE(run.has_line("stdout rs\r")) << run.side_text;
  EXPECT_NE(run.output.find('Q'), std::string::npos) << "the grid on the terminal";
  // This also demands that no escape sequence sent to the terminal contains the letter r, as one
  // setting a scroll region would.
  EXPECT_EQ(run.output.find('r'), std::string::npos);
}

TEST(TerminalHostConsole, ARefusedWriteLosesTheBytesAndNothingElse) {
  PtyRun run([](Side& side) -> int {
    int out[2];
    if (::pipe(out) != 0) return 50;
    ::close(out[0]);  // nobody reads standard output
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[1]);
    TerminalPc pc;
    Platform& platform = pc.platform;
    platform.switch_break_checking_off();
    platform.write_stdout("lost");
    platform.direct_console_output('x');
    side.say("printing goes on");
    platform.exit(0);
  });
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.finish(), 0) << "not ended by SIGPIPE";
  EXPECT_TRUE(run.has_line("printing goes on")) << run.side_text;
}

TEST(TerminalHostDisplay, TooSmallATerminalIsADisplayFailure) {
  // The third case shows that a terminal between the two widths is accepted: 60 columns give a
  // screen of 40, not of 60.
  for (const auto& [rows, columns, fails] :
       {std::tuple{2, 80, true}, std::tuple{24, 39, true}, std::tuple{24, 60, false}}) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
    PtyRun run(
        [](Side& side) {
          TerminalPc pc;
          Platform& platform = pc.platform;
          try {
            const DisplayState display = platform.display_at_start();
            side.say("display " + std::to_string(display.width) + "x" +
                     std::to_string(display.height) + " screen " +
                     std::to_string(platform.screen().width()));
          } catch (const std::runtime_error&) {
            side.say("failure");
          }
          return 0;
        },
        rows, columns);
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.finish(), 0);
    EXPECT_TRUE(run.has_line(fails ? "failure" : "display 40x24 screen 40")) << run.side_text;
  }
}

TEST(TerminalHostInput, RedirectedStandardInputByteByByte) {
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  // FFh is included because it is the byte that a signed char would turn into -1 and so confuse
  // with an end or an error. The writing end is closed next; otherwise the loop below would wait
  // for ever.
  ASSERT_EQ(::write(in[1], "1\r\xff", 3), 3);
  ::close(in[1]);
  std::string got;
  for (;;) {
    const InputByte b = read_byte(in[0]);
    if (b.kind != InputByte::Kind::byte) {
      EXPECT_EQ(b.kind, InputByte::Kind::end);
      break;
    }
    got.push_back(static_cast<char>(b.value));
  }
  ::close(in[0]);
  EXPECT_EQ(got, "1\r\xff");
  // A handle that cannot be read is a device failure.
  EXPECT_EQ(read_byte(-1).kind, InputByte::Kind::failure);
}

TEST(TerminalHostOutput, WritesCompleteThroughANonBlockingFullPipe) {
  // A terminal left non-blocking by another program: partial writes and
  // EAGAIN must still deliver every byte in order.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  std::string got;
  const int capacity = ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);
  std::thread reader([&] {
    // Only once the pipe is full, so that the writer surely meets EAGAIN.
    int held = 0;
    while (::ioctl(fds[0], FIONREAD, &held) == 0 && held < capacity) std::this_thread::yield();
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
      got.append(buffer, static_cast<std::size_t>(n));
  });
  write_bytes(fds[1], bytes);
  FdOutput(fds[1]).write(bytes);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_TRUE(got == bytes + bytes) << got.size() << " bytes arrived";
}

// Each write of the output as the other side sees it: a socket of packets
// keeps the writes apart.
std::vector<std::string> writes_arrived(int fd) {
  std::vector<std::string> writes;
  char buffer[1 << 17];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
    writes.emplace_back(buffer, static_cast<std::size_t>(n));
  return writes;
}

TEST(TerminalHostOutput, HeldBellsGoOutInFrontOfTheNextWriteAsOneWrite) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  int size = 1 << 20;
  ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  ::setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  FdOutput output(fds[0]);
  output.release();
  EXPECT_TRUE(writes_arrived(fds[1]).empty()) << "nothing held, nothing written";

  output.hold("\a");
  output.hold("\a");
  EXPECT_TRUE(writes_arrived(fds[1]).empty()) << "held, not written";
  output.write("\x1b[5;1Hcells");
  EXPECT_EQ(writes_arrived(fds[1]), std::vector<std::string>{"\a\a\x1b[5;1Hcells"});
  EXPECT_FALSE(output.holding());
  output.write("more");
  EXPECT_EQ(writes_arrived(fds[1]), std::vector<std::string>{"more"});

  output.hold("\a");
  output.release();
  output.release();
  EXPECT_EQ(writes_arrived(fds[1]), std::vector<std::string>{"\a"});

  // A great many go out at once, without waiting for the next write.
  for (int i = 0; i < 65536 + 3; ++i) output.hold("\a");
  EXPECT_EQ(writes_arrived(fds[1]), std::vector<std::string>{std::string(65536, '\a')});
  output.release();
  EXPECT_EQ(writes_arrived(fds[1]), std::vector<std::string>{"\a\a\a"});
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(TerminalHostOutput, FailedWritesLoseTheBytesAndReturnAtOnce) {
  struct sigaction found {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &found);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  const struct {
    const char* name;
    int fd;
    std::string_view bytes;
  } cases[] = {
      {"a closed pipe", fds[1], "nobody reads this"},
      {"a bad handle", -1, "x"},
      {"nothing to write on a bad handle", -1, ""},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    write_bytes(c.fd, c.bytes);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
  }
  ::close(fds[1]);
  ::sigaction(SIGPIPE, &found, nullptr);
}

}  // namespace
}  // namespace loncalc::terminal
