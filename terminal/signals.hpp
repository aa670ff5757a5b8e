#pragma once
// The signal dispositions that the program changes for its run, in place of
// the PC's interrupt vectors and break checking: SIGINT becomes the
// Ctrl-Break key; every signal from outside whose default action ends the
// process (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the real-time ones
// and the rest) gives the terminal back and ends the process by the same
// signal; SIGTSTP gives the terminal back and stops, SIGCONT takes it again
// and asks for a repaint, as does SIGWINCH; SIGPIPE and SIGXFSZ are ignored
// so that a refused write (a reader gone, a file at its size limit) never
// ends the program.
//
// Job control as the shell expects it: the terminal is touched (its modes,
// the give-back) only while the run is in its foreground; continued in the
// background the run stops again until brought to the foreground; and while
// stopped an ending signal ends it at once, by its default action. One
// exception: a run halted from outside (SIGSTOP, which gives nothing back)
// that learns it is in the background, continued there or ended there,
// gives back the modes it set on the terminal's side (the cursor's shape and
// visibility, the key modes), which the shell cannot; never the terminal's
// own modes (termios), which the shell has set for itself by then.
#include <signal.h>
#include <termios.h>

#include <string_view>

namespace loncalc::terminal {

// What the handlers need to give the terminal back and take it again, all
// prepared before the first signal can arrive.
struct TerminalHandover {
  int modes_fd = -1;  // the terminal whose modes are switched; -1: none
  termios found{};    // its modes as found
  termios raw{};      // its modes for the run
};

// Saves the dispositions found and installs the handlers. A signal that was
// ignored when the program started (SIGINT, SIGTERM, SIGHUP, SIGQUIT or
// SIGTSTP under nohup or a shell without job control) stays ignored.
void install_signal_handlers(const TerminalHandover& handover);
// Every disposition back as found. Does nothing when they are not installed.
void restore_signal_handlers();
bool signal_handlers_installed();

// The bytes that the handlers write to the display (fd) when they give the
// terminal back: `placed` moves the cursor below the page and sets its shape
// and the colours; `in_place` only sets the shape and colours, for a
// terminal that the shell has written to since a stop (its cursor is below
// everything then); `from_background` only gives back the modes, for a
// terminal whose foreground is the shell's (no move, no erase, no colours:
// the shell may be writing there). Kept up to date by the presenter's owner;
// safe against a signal arriving while they are replaced.
void set_give_back_bytes(int display_fd, std::string_view placed, std::string_view in_place = {},
                         std::string_view from_background = {});

// Requests left by the handlers; each call takes the request away.
[[nodiscard]] bool take_break_request();    // SIGINT: the Ctrl-Break key
[[nodiscard]] bool take_repaint_request();  // SIGCONT, SIGWINCH: the terminal to be repainted whole

// The terminal's key modes after a stop and continue, since the last call:
// untouched (no stop), given back by the stop (to be set again, the saved
// ones saved again first), or left by a stop from outside that gave nothing
// back (SIGSTOP: set again, the shell may have changed them).
enum class KeyModesAfterStop { untouched, given_back, left };
[[nodiscard]] KeyModesAfterStop take_key_modes_after_stop();

// An ending signal waits for the write in progress: the write is to give way
// (see write_bytes), and the ending follows at once.
bool ending_signal_waiting();

// Readable (and non-blocking) after each request, so that a wait on input
// wakes for it; -1 while the handlers are not installed.
int signal_wake_fd();

// While one lives, the handlers that write to the terminal (a stop, an
// ending signal) put their work off until it ends (an ending signal makes a
// write that blocks give way), so that the presenter's
// write is never cut into by the handler's own bytes (a write to a terminal
// can be cut short by a signal). It costs no system call on its own: only a
// signal that came during the write is raised again at the end. Handlers that
// only leave a request (interrupt, resize, continue) run at once.
class HandlersWaitForTheWrite {
 public:
  HandlersWaitForTheWrite();
  ~HandlersWaitForTheWrite();
  HandlersWaitForTheWrite(const HandlersWaitForTheWrite&) = delete;
  HandlersWaitForTheWrite& operator=(const HandlersWaitForTheWrite&) = delete;
};

// The handled signals held back for a scope (a restore, or a write that must
// reach the terminal whole before a handler writes).
class HandledSignalsBlocked {
 public:
  HandledSignalsBlocked();
  ~HandledSignalsBlocked();
  HandledSignalsBlocked(const HandledSignalsBlocked&) = delete;
  HandledSignalsBlocked& operator=(const HandledSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace loncalc::terminal
