/*
 * Checks the switch of a terminal into raw mode and back by reading the modes from the
 * pseudo-terminal itself, so what counts is what the terminal holds and not what TerminalModes
 * reports. The tests on one pseudo-terminal first set known modes through Pty, then construct
 * TerminalModes, since the modes found at that point are the ones to come back. The last test
 * needs a job with its own foreground process group, so it works in child processes and brings its
 * result back as an exit status.
 */
#include "terminal/terminal_modes.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "harness/pty.hpp"

namespace loncalc::terminal {
namespace {

// A pseudo-terminal pair; the slave side stands for the user's terminal.
struct Pty {
  // Delegates so that both ends come from a single opened pair; the destructor then closes the
  // two.
  Pty() : Pty(test::open_pseudo_terminal(25, 80)) {}
  explicit Pty(test::PseudoTerminal pair) : master(pair.master), slave(pair.slave) {}
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  termios modes() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
  // TCSANOW makes the change at once, so a following modes() already sees it.
  void set(const termios& t) const { ::tcsetattr(slave, TCSANOW, &t); }
  int master = -1;
  int slave = -1;
};

// The modes a user's shell typically leaves, with every flag that raw mode
// must clear switched on.
termios cooked(termios t) {
  // Flags are only added, so the speeds and control characters stay those of the terminal passed
  // in.
  t.c_iflag |= BRKINT | ICRNL | INLCR | ISTRIP | IXON | IXOFF | IXANY | IUTF8;
  t.c_oflag |= OPOST | ONLCR;
  t.c_lflag |= ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN;
  return t;
}

TEST(TerminalModes, RawModeClearsEchoLinesSignalsFlowControlAndTranslation) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  const termios before = cooked(pty.modes());
  pty.set(before);
  TerminalModes modes(pty.slave);
  ASSERT_TRUE(modes.valid());
  modes.set_raw();
  const termios raw = pty.modes();

  // The pointer to member lets one loop check flags from three different words of termios.
  const struct {
    const char* name;
    tcflag_t termios::*field;
    tcflag_t flag;
  } cleared[] = {
      {"BRKINT", &termios::c_iflag, BRKINT}, {"ICRNL", &termios::c_iflag, ICRNL},
      {"INLCR", &termios::c_iflag, INLCR},   {"IGNCR", &termios::c_iflag, IGNCR},
      {"ISTRIP", &termios::c_iflag, ISTRIP}, {"IXON", &termios::c_iflag, IXON},
      {"IXOFF", &termios::c_iflag, IXOFF},   {"IXANY", &termios::c_iflag, IXANY},
      {"PARMRK", &termios::c_iflag, PARMRK}, {"OPOST", &termios::c_oflag, OPOST},
      {"ECHO", &termios::c_lflag, ECHO},     {"ECHONL", &termios::c_lflag, ECHONL},
      {"ICANON", &termios::c_lflag, ICANON}, {"ISIG", &termios::c_lflag, ISIG},
      {"IEXTEN", &termios::c_lflag, IEXTEN},
  };
  for (const auto& c : cleared) EXPECT_EQ(raw.*c.field & c.flag, 0u) << c.name;
  // With both at 0 a read returns at once, with 0 bytes if nothing is waiting; a reader has to
  // poll first.
  EXPECT_EQ(raw.c_cc[VMIN], 0);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  // What raw mode has no business with stays as found.
  EXPECT_EQ(raw.c_cflag, before.c_cflag);
  // cooked() switched IUTF8 on, so this fails if raw mode clears the input flags wholesale.
  EXPECT_NE(raw.c_iflag & IUTF8, 0u);
  EXPECT_EQ(raw.c_cc[VERASE], before.c_cc[VERASE]);
  EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&before));
}

TEST(TerminalModes, ControlKeysArriveAsTyped) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  pty.set(cooked(pty.modes()));
  TerminalModes modes(pty.slave);
  // Must come before the write: the terminal treats input as it arrives. In the cooked modes CR
  // would become a newline, Ctrl-D would end the input and ISTRIP would turn 0xe9 into 0x69.
  modes.set_raw();
  // Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S, Ctrl-Q, CR, Ctrl-D, a top-bit byte.
  const std::string typed = "\x03\x1a\x1c\x13\x11\r\x04\xe9";
  ASSERT_EQ(::write(pty.master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::string got;
  char buffer[64];
  pollfd p{pty.slave, POLLIN, 0};
  // The bytes may come in several reads; five seconds without input end the loop, and the
  // comparison then fails instead of the test hanging.
  while (got.size() < typed.size() && ::poll(&p, 1, 5000) > 0) {
    const ssize_t n = ::read(pty.slave, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, typed);
}

TEST(TerminalModes, RestoreGivesBackTheModesByteForByte) {
  const struct {
    const char* name;
    termios (*prepare)(termios);
  } starts[] = {
      {"as the pseudo-terminal opened", [](termios t) { return t; }},
      {"a cooked shell terminal", cooked},
      {"an unusual one",
       [](termios t) {
         // Differs from raw mode in the other direction too: ECHO is already off, and VMIN 3 and
         // VTIME 7 must return after raw mode has made them 0.
         t.c_iflag |= IGNCR | IXANY;
         t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
         t.c_cc[VERASE] = 0x08;
         t.c_cc[VMIN] = 3;
         t.c_cc[VTIME] = 7;
         cfsetspeed(&t, B9600);
         return t;
       }},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    pty.set(start.prepare(pty.modes()));
    // Read back instead of reusing the prepared value, as the terminal need not take over every
    // requested setting.
    const termios found = pty.modes();
    TerminalModes modes(pty.slave);
    modes.set_raw();
    const termios raw = pty.modes();
    // Without these two checks a set_raw() that did nothing would let the restore pass.
    ASSERT_TRUE(test::same_modes(raw, modes.raw())) << "raw mode not set";
    ASSERT_FALSE(test::same_modes(found, raw)) << "raw mode changed nothing";
    modes.restore();
    const termios after = pty.modes();
    EXPECT_TRUE(test::same_modes(found, after));
    // Restoring twice is harmless.
    modes.restore();
    const termios again = pty.modes();
    EXPECT_TRUE(test::same_modes(found, again));
  }
}

TEST(TerminalModes, EraseCharacterOfTheTerminal) {
  termios t{};
  const struct {
    cc_t erase;
    // A disabled erase character gives 0x7F; 0x7F and 0x08 come back as they are.
    std::uint8_t key;
  } cases[] = {{0x7F, 0x7F}, {0x08, 0x08}, {_POSIX_VDISABLE, 0x7F}};
  for (const auto& c : cases) {
    t.c_cc[VERASE] = c.erase;
    EXPECT_EQ(erase_character(t), c.key) << int{c.erase};
  }
}

TEST(TerminalModes, NotATerminal) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  TerminalModes modes(fds[0]);
  EXPECT_FALSE(modes.valid());
  modes.set_raw();  // nothing to set: the pipe carries its bytes as before
  modes.restore();
  ASSERT_EQ(::write(fds[1], "\r\n", 2), 2);
  char got[2] = {};
  ASSERT_EQ(::read(fds[0], got, 2), 2);
  EXPECT_EQ(std::string(got, 2), "\r\n");
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_FALSE(TerminalModes(-1).valid());
}

// A run in a background process group of its terminal neither changes the
// terminal's modes (they are the shell's then) nor stops for trying
// (SIGTTOU); one in the foreground does change them.
TEST(TerminalModes, SetOnlyFromTheForegroundAndNeverStopping) {
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "background" : "foreground");
    const termios shell = test::shell_modes();
    const test::PseudoTerminal pty = test::open_pseudo_terminal(25, 80, &shell);
    // The check in a child of the job, in the job's group (the terminal's
    // foreground) or in a group of its own; 2: it stopped.
    const test::Job job = test::start_job(pty, [background] {
      const pid_t child = ::fork();
      if (child == 0) {
        // A group of its own leaves the job's group in the foreground, which puts this child in
        // the background.
        if (background) ::setpgid(0, 0);
        const TerminalModes modes(0);
        const bool foreground = in_foreground(0);
        modes.set_raw();
        termios now{};
        ::tcgetattr(0, &now);
        const bool set = test::same_modes(now, modes.raw());
        ::_exit(foreground == !background && set == !background ? 0 : 1);
      }
      // WUNTRACED makes a stopped child end the wait too; without it a stop by SIGTTOU would block
      // here for good.
      int status = 0;
      ::waitpid(child, &status, WUNTRACED);
      // A stopped child would otherwise stay behind; the exit status 2 below tells this case from
      // a failed check, 1.
      if (WIFSTOPPED(status)) ::kill(child, SIGKILL);
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 2);
    });
    test::JobReports reports;
    // Ends on the reported status, on ten seconds of silence or when read_reports() gives false;
    // in the last two cases the status may be absent, which the ASSERT below catches.
    while (!reports.wait_status()) {
      pollfd p{job.reports, POLLIN, 0};
      if (::poll(&p, 1, 10'000) <= 0 || !test::read_reports(job.reports, reports)) break;
    }
    int status = 0;
    ::waitpid(job.leader, &status, 0);
    ASSERT_TRUE(reports.wait_status().has_value());
    EXPECT_TRUE(WIFEXITED(*reports.wait_status()) && WEXITSTATUS(*reports.wait_status()) == 0);
    termios now{};
    ::tcgetattr(pty.slave, &now);
    // The child leaves by _exit without calling restore(), so its change is still visible here:
    // ICANON is off after the foreground run and still on after the background one.
    EXPECT_EQ((now.c_lflag & ICANON) != 0, background);
    for (int fd : {pty.master, pty.slave, job.reports}) ::close(fd);
  }
}

}  // namespace
}  // namespace loncalc::terminal
