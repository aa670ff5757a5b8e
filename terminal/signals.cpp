#include "terminal/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "terminal/posix_io.hpp"

namespace loncalc::pc {
namespace {

constexpr std::array<int, 8> kHandled = {SIGINT,  SIGTERM, SIGHUP,   SIGQUIT,
                                         SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE};

// Everything below is read by the handlers; it is written only while they
// are not installed, or through atomics.
struct Saved {
  int signal;
  struct sigaction action;
  bool replaced;
};
std::array<Saved, kHandled.size()> g_saved{};
bool g_installed = false;
TerminalHandover g_handover;

// The give-back bytes in two buffers: the new ones are written into the
// buffer not in use and then published, so a handler never sees a half copy.
struct GiveBack {
  char bytes[128];
  std::size_t size;
};
std::array<GiveBack, 2> g_give_back{};
std::atomic<int> g_give_back_active{-1};
std::atomic<int> g_display_fd{-1};

std::atomic<int> g_break_request{0};
std::atomic<int> g_repaint_request{0};
std::atomic<int> g_wake_read{-1};
std::atomic<int> g_wake_write{-1};

// A terminal write in progress, and the signal whose handler waits for it.
std::atomic<int> g_write_in_progress{0};
std::atomic<int> g_deferred_signal{0};

static_assert(std::atomic<int>::is_always_lock_free);

// --- async-signal-safe helpers ---------------------------------------------

void wake() {
  const int fd = g_wake_write.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);  // a full pipe is awake already
  }
}

void set_modes(const termios& modes) {
  if (g_handover.modes_fd < 0) return;
  while (::tcsetattr(g_handover.modes_fd, TCSADRAIN, &modes) != 0 && errno == EINTR) {
  }
}

void give_terminal_back() {
  const int active = g_give_back_active.load();
  const int fd = g_display_fd.load();
  if (active >= 0 && fd >= 0) {
    // write_bytes calls only write and poll, which a handler may call.
    const GiveBack& give_back = g_give_back[static_cast<std::size_t>(active)];
    static_cast<void>(write_bytes(fd, std::string_view(give_back.bytes, give_back.size)));
  }
  set_modes(g_handover.found);
}

void set_disposition(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int s : kHandled) sigaddset(&action.sa_mask, s);  // handlers never nest
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

void unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void restore_dispositions() {
  for (const Saved& s : g_saved)
    if (s.replaced) ::sigaction(s.signal, &s.action, nullptr);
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

void on_continue(int) {
  const int saved_errno = errno;
  set_modes(g_handover.raw);
  g_repaint_request.store(1);
  wake();
  errno = saved_errno;
}

// True when the handler must wait for the write in progress; an ending
// signal outranks a stop.
bool deferred(int signal) {
  if (g_write_in_progress.load() == 0) return false;
  if (signal != SIGTSTP || g_deferred_signal.load() == 0) g_deferred_signal.store(signal);
  return true;
}

void on_stop(int);

void on_stop(int) {
  if (deferred(SIGTSTP)) return;
  const int saved_errno = errno;
  give_terminal_back();
  set_disposition(SIGTSTP, SIG_DFL);
  unblock(SIGTSTP);
  ::raise(SIGTSTP);  // stopped here until continued
  set_disposition(SIGTSTP, on_stop);
  set_modes(g_handover.raw);
  g_repaint_request.store(1);
  wake();
  errno = saved_errno;
}

void on_fatal(int signal) {
  if (deferred(signal)) return;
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
    case SIGPIPE:
      return SIG_IGN;
    default:
      return on_fatal;
  }
}

bool kept_when_ignored(int signal) {
  return signal != SIGCONT && signal != SIGWINCH;
}

}  // namespace

void install_signal_handlers(const TerminalHandover& handover) {
  if (g_installed) return;
  g_handover = handover;
  int wake_pipe[2];
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_wake_read.store(wake_pipe[0]);
    g_wake_write.store(wake_pipe[1]);
  }
  g_break_request.store(0);
  g_repaint_request.store(0);
  for (std::size_t i = 0; i < kHandled.size(); ++i) {
    Saved& saved = g_saved[i];
    saved.signal = kHandled[i];
    saved.replaced = false;
    if (::sigaction(saved.signal, nullptr, &saved.action) != 0) continue;
    if (saved.action.sa_handler == SIG_IGN && kept_when_ignored(saved.signal)) continue;
    saved.replaced = true;
    set_disposition(saved.signal, handler_of(saved.signal));
  }
  g_installed = true;
}

void restore_signal_handlers() {
  if (!g_installed) return;
  restore_dispositions();
  for (Saved& s : g_saved) s.replaced = false;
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

void set_give_back_bytes(int display_fd, std::string_view bytes) {
  const int next = g_give_back_active.load() == 0 ? 1 : 0;
  GiveBack& buffer = g_give_back[static_cast<std::size_t>(next)];
  buffer.size = std::min(bytes.size(), sizeof buffer.bytes);
  if (buffer.size > 0) std::memcpy(buffer.bytes, bytes.data(), buffer.size);
  g_display_fd.store(display_fd);
  g_give_back_active.store(next);
}

bool take_break_request() {
  return g_break_request.exchange(0) != 0;
}
bool take_repaint_request() {
  return g_repaint_request.exchange(0) != 0;
}

int signal_wake_fd() {
  return g_wake_read.load();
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
  sigset_t set;
  sigemptyset(&set);
  for (int s : kHandled) sigaddset(&set, s);
  ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

HandledSignalsBlocked::~HandledSignalsBlocked() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace loncalc::pc
