#include "terminal/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "terminal/posix_io.hpp"
#include "terminal/terminal_modes.hpp"

namespace loncalc::terminal {
namespace {

// The signals that leave a request, stop the run or are ignored.
constexpr std::array kRequestSignals = {SIGINT, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE, SIGXFSZ};

// The signals from outside whose default action ends the process (a fault's
// signal, SIGSEGV and the like, means the program itself went wrong and is
// left to its default). The real-time signals end it too.
constexpr std::array kEndingSignals = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

constexpr std::size_t kMostHandled = 64;

bool is_ending(int signal) {
  return std::find(kRequestSignals.begin(), kRequestSignals.end(), signal) == kRequestSignals.end();
}

template <typename Visit>
void for_each_handled(Visit visit) {
  for (int s : kRequestSignals) visit(s);
  for (int s : kEndingSignals) visit(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) visit(s);
}

sigset_t handled_set() {
  sigset_t set;
  sigemptyset(&set);
  for_each_handled([&set](int s) { sigaddset(&set, s); });
  return set;
}

// Everything below is read by the handlers; it is written only while they
// are not installed, or through atomics.
struct Saved {
  int signal;
  struct sigaction action;
  bool replaced;
};
std::array<Saved, kMostHandled> g_saved{};
std::size_t g_saved_count = 0;
bool g_installed = false;
TerminalHandover g_handover;
sigset_t g_ending_set;

// The give-back bytes in two buffers: the new ones are written into the
// buffer not in use and then published, so a handler never sees a half copy.
struct GiveBack {
  char placed[128];
  std::size_t placed_size;
  char in_place[64];
  std::size_t in_place_size;
  char from_background[64];
  std::size_t from_background_size;
};
std::array<GiveBack, 2> g_give_back{};
std::atomic<int> g_give_back_active{-1};
std::atomic<int> g_display_fd{-1};

std::atomic<int> g_break_request{0};
std::atomic<int> g_repaint_request{0};
std::atomic<int> g_wake_read{-1};
std::atomic<int> g_wake_write{-1};
// The run was stopped and continued, and the page has not been painted
// since: what the terminal shows (the shell's lines) is not known.
std::atomic<int> g_page_unknown{0};
// A KeyModesAfterStop, as an int.
std::atomic<int> g_key_modes_after_stop{0};

// A terminal write in progress, and the signal whose handler waits for it.
std::atomic<int> g_write_in_progress{0};
std::atomic<int> g_deferred_signal{0};
// The display's file status flags before an ending made its write give way
// (-1: not changed).
std::atomic<int> g_display_flags{-1};

static_assert(std::atomic<int>::is_always_lock_free);

// How long the give-back of an ending waits for a terminal that takes no
// output before it goes without.
constexpr int kGiveBackPatienceMilliseconds = 200;

// --- async-signal-safe helpers ---------------------------------------------

void wake() {
  const int fd = g_wake_write.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);  // a full pipe is awake already
  }
}

// The terminal whose foreground tells whether the run may touch it.
int terminal_fd() {
  return g_handover.modes_fd >= 0 ? g_handover.modes_fd : g_display_fd.load();
}

bool terminal_is_ours() {
  const int fd = terminal_fd();
  return fd < 0 || in_foreground(fd);
}

// A handler never waits for the output to drain: the terminal may not be
// reading it.
void set_handover_modes(const termios& modes) {
  if (g_handover.modes_fd >= 0) set_modes_in_foreground(g_handover.modes_fd, modes, TCSANOW);
}

// A continue waits behind the running handler: the run was stopped (by
// SIGSTOP, which no handler sees) and the shell has used the terminal.
bool continue_waiting() {
  sigset_t pending;
  return ::sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

// In the background the terminal is the shell's: the modes that a stop from
// outside left set (nothing gave them back) are given back there, and
// nothing else. Written even where TOSTOP would stop a background writer:
// the run is ending or about to stop again.
void give_modes_back_from_the_background() {
  const int active = g_give_back_active.load();
  const int fd = g_display_fd.load();
  if (active < 0 || fd < 0 ||
      g_key_modes_after_stop.load() == static_cast<int>(KeyModesAfterStop::given_back))
    return;
  const GiveBack& give_back = g_give_back[static_cast<std::size_t>(active)];
  if (give_back.from_background_size == 0) return;
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGTTOU, &ignore, &previous);
  write_bytes_beside_the_shell(
      fd, std::string_view(give_back.from_background, give_back.from_background_size),
      kGiveBackPatienceMilliseconds);
  ::sigaction(SIGTTOU, &previous, nullptr);
  g_key_modes_after_stop.store(static_cast<int>(KeyModesAfterStop::given_back));
}

// Whole only to a terminal the run has to itself. Where the shell has
// written since a stop, the cursor stays where the shell left it, below its
// own lines.
void give_terminal_back() {
  if (!terminal_is_ours()) {
    give_modes_back_from_the_background();
    return;
  }
  const int active = g_give_back_active.load();
  const int fd = g_display_fd.load();
  if (active >= 0 && fd >= 0) {
    const GiveBack& give_back = g_give_back[static_cast<std::size_t>(active)];
    const bool unknown = g_page_unknown.load() != 0 || continue_waiting();
    const std::string_view bytes =
        unknown ? std::string_view(give_back.in_place, give_back.in_place_size)
                : std::string_view(give_back.placed, give_back.placed_size);
    write_bytes_or_give_up(fd, bytes, kGiveBackPatienceMilliseconds);
    g_key_modes_after_stop.store(static_cast<int>(KeyModesAfterStop::given_back));
  }
  set_handover_modes(g_handover.found);
}

void set_disposition(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled_set();  // handlers never nest
  // An ending signal cuts into a write that blocks, so that it can give way.
  action.sa_flags = is_ending(signal) && handler != SIG_DFL ? 0 : SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

void unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void restore_dispositions() {
  for (std::size_t i = 0; i < g_saved_count; ++i)
    if (g_saved[i].replaced) ::sigaction(g_saved[i].signal, &g_saved[i].action, nullptr);
}

void on_ending(int signal);

// While the terminal is not the run's (stopped, or continued in the
// background), the ending signals take their default action: one that comes
// then ends the run as soon as it can take it (a stopped process takes it
// when continued: `kill %1` sends SIGTERM, then SIGCONT), with no handler
// that could stop again or write to a terminal that is the shell's.
void endings_at_default(bool at_default) {
  for (std::size_t i = 0; i < g_saved_count; ++i)
    if (g_saved[i].replaced && is_ending(g_saved[i].signal))
      set_disposition(g_saved[i].signal, at_default ? SIG_DFL : on_ending);
  ::sigprocmask(at_default ? SIG_UNBLOCK : SIG_BLOCK, &g_ending_set, nullptr);
}

// Continued in the background (bg): stopped again, as for output there,
// until the shell brings the run to the foreground.
void stay_stopped_while_in_background() {
  const int fd = terminal_fd();
  endings_at_default(true);
  if (fd >= 0 && !wait_for_foreground(fd)) end_without_the_terminal();
  endings_at_default(false);
}

void on_interrupt(int) {
  const int saved_errno = errno;
  g_break_request.store(1);
  wake();
  errno = saved_errno;
}

void on_repaint(int) {
  const int saved_errno = errno;
  g_repaint_request.store(1);
  wake();
  errno = saved_errno;
}

// The terminal in the run's hands again: its modes for the run, the page
// painted whole.
void take_terminal_again() {
  set_handover_modes(g_handover.raw);
  int untouched = static_cast<int>(KeyModesAfterStop::untouched);
  g_key_modes_after_stop.compare_exchange_strong(untouched,
                                                 static_cast<int>(KeyModesAfterStop::left));
  g_page_unknown.store(1);
  g_repaint_request.store(1);
  wake();
}

void on_continue(int) {
  const int saved_errno = errno;
  if (!terminal_is_ours()) {
    give_modes_back_from_the_background();
    stay_stopped_while_in_background();
  }
  take_terminal_again();
  errno = saved_errno;
}

// The write in progress is to give way to an ending: cut short by this
// signal if it blocks now, and refused (non-blocking) if it has not begun.
void make_the_write_give_way() {
  const int fd = g_display_fd.load();
  if (fd < 0 || g_display_flags.load() >= 0) return;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  g_display_flags.store(flags);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// The display's flags as found (they belong to the shell's file too).
void restore_display_flags() {
  const int flags = g_display_flags.exchange(-1);
  const int fd = g_display_fd.load();
  if (flags >= 0 && fd >= 0) ::fcntl(fd, F_SETFL, flags);
}

// True when the handler must wait for the write in progress; an ending
// signal outranks a stop.
bool deferred(int signal) {
  if (g_write_in_progress.load() == 0) return false;
  if (signal != SIGTSTP || g_deferred_signal.load() == 0) g_deferred_signal.store(signal);
  if (signal != SIGTSTP) make_the_write_give_way();
  return true;
}

void on_stop(int) {
  if (deferred(SIGTSTP)) return;
  const int saved_errno = errno;
  give_terminal_back();
  set_disposition(SIGTSTP, SIG_DFL);
  endings_at_default(true);
  unblock(SIGTSTP);
  ::raise(SIGTSTP);  // stopped here until continued
  const int fd = terminal_fd();
  if (fd >= 0 && !wait_for_foreground(fd)) end_without_the_terminal();
  endings_at_default(false);
  set_disposition(SIGTSTP, on_stop);
  take_terminal_again();
  errno = saved_errno;
}

void on_ending(int signal) {
  if (deferred(signal)) return;
  restore_display_flags();
  give_terminal_back();
  restore_dispositions();
  set_disposition(signal, SIG_DFL);
  unblock(signal);
  ::raise(signal);
  ::_exit(128 + signal);
}

void (*handler_of(int signal))(int) {
  switch (signal) {
    case SIGINT:
      return on_interrupt;
    case SIGTSTP:
      return on_stop;
    case SIGCONT:
      return on_continue;
    case SIGWINCH:
      return on_repaint;
    case SIGPIPE:  // a refused write loses its bytes
    case SIGXFSZ:  // a file at its size limit takes no more, as a full disk
      return SIG_IGN;
    default:
      return on_ending;
  }
}

bool kept_when_ignored(int signal) {
  return signal != SIGCONT && signal != SIGWINCH;
}

}  // namespace

void install_signal_handlers(const TerminalHandover& handover) {
  if (g_installed) return;
  g_handover = handover;
  sigemptyset(&g_ending_set);
  for_each_handled([](int s) {
    if (is_ending(s)) sigaddset(&g_ending_set, s);
  });
  int wake_pipe[2];
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_wake_read.store(wake_pipe[0]);
    g_wake_write.store(wake_pipe[1]);
  }
  g_break_request.store(0);
  g_repaint_request.store(0);
  g_page_unknown.store(0);
  g_key_modes_after_stop.store(static_cast<int>(KeyModesAfterStop::untouched));
  g_saved_count = 0;
  for_each_handled([](int signal) {
    if (g_saved_count == g_saved.size()) return;
    Saved& saved = g_saved[g_saved_count++];
    saved.signal = signal;
    saved.replaced = false;
    if (::sigaction(signal, nullptr, &saved.action) != 0) return;
    if (saved.action.sa_handler == SIG_IGN && kept_when_ignored(signal)) return;
    saved.replaced = true;
    set_disposition(signal, handler_of(signal));
  });
  g_installed = true;
}

void restore_signal_handlers() {
  if (!g_installed) return;
  restore_dispositions();
  for (std::size_t i = 0; i < g_saved_count; ++i) g_saved[i].replaced = false;
  g_installed = false;
  g_give_back_active.store(-1);
  g_display_fd.store(-1);
  const int read_end = g_wake_read.exchange(-1);
  const int write_end = g_wake_write.exchange(-1);
  if (read_end >= 0) ::close(read_end);
  if (write_end >= 0) ::close(write_end);
}

bool signal_handlers_installed() {
  return g_installed;
}

namespace {

template <std::size_t N>
std::size_t copy_into(char (&buffer)[N], std::string_view bytes) {
  const std::size_t size = std::min(bytes.size(), N);
  if (size > 0) std::memcpy(buffer, bytes.data(), size);
  return size;
}

}  // namespace

void set_give_back_bytes(int display_fd, std::string_view placed, std::string_view in_place,
                         std::string_view from_background) {
  const int next = g_give_back_active.load() == 0 ? 1 : 0;
  GiveBack& buffer = g_give_back[static_cast<std::size_t>(next)];
  buffer.placed_size = copy_into(buffer.placed, placed);
  buffer.in_place_size = copy_into(buffer.in_place, in_place);
  buffer.from_background_size = copy_into(buffer.from_background, from_background);
  g_display_fd.store(display_fd);
  g_give_back_active.store(next);
}

bool take_break_request() {
  return g_break_request.exchange(0) != 0;
}

bool take_repaint_request() {
  if (g_repaint_request.exchange(0) == 0) return false;
  g_page_unknown.store(0);  // the caller paints the page whole now
  return true;
}

KeyModesAfterStop take_key_modes_after_stop() {
  return static_cast<KeyModesAfterStop>(
      g_key_modes_after_stop.exchange(static_cast<int>(KeyModesAfterStop::untouched)));
}

int signal_wake_fd() {
  return g_wake_read.load();
}

bool ending_signal_waiting() {
  const int signal = g_deferred_signal.load();
  return signal != 0 && signal != SIGTSTP;
}

HandlersWaitForTheWrite::HandlersWaitForTheWrite() {
  g_write_in_progress.store(1);
}

HandlersWaitForTheWrite::~HandlersWaitForTheWrite() {
  g_write_in_progress.store(0);
  const int signal = g_deferred_signal.exchange(0);
  if (signal != 0) ::raise(signal);  // its handler runs now, before raise returns
}

HandledSignalsBlocked::HandledSignalsBlocked() {
  const sigset_t set = handled_set();
  ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

HandledSignalsBlocked::~HandledSignalsBlocked() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace loncalc::terminal
