#include "terminal/host.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "terminal/signals.hpp"
#include "terminal/standard_handles.hpp"

namespace loncalc::terminal {
using pc::ctrl_break_key;
using pc::default_height;
using pc::default_width;
using pc::DisplaySize;
using pc::geometry_for;
using pc::InputByte;
using pc::Screen;

namespace {

// The key modes to set again with a repaint after a stop and continue.
std::string_view key_modes_after(KeyModesAfterStop stop) {
  switch (stop) {
    case KeyModesAfterStop::given_back:
      return key_modes_for_the_run;
    case KeyModesAfterStop::left:
      return key_modes_again;
    default:
      return {};
  }
}

std::uint8_t erase_character_of(int fd) {
  termios modes{};
  if (fd < 0 || ::tcgetattr(fd, &modes) != 0) return default_erase_character;
  return erase_character(modes);
}

}  // namespace

TerminalHost::Setup TerminalHost::find_setup(int viewport_cells) {
  // First of all, so that nothing opened below takes a standard handle's
  // number.
  open_closed_standard_handles();
  Setup setup{};
  setup.stdin_console = is_console(STDIN_FILENO);
  setup.stdout_console = is_console(STDOUT_FILENO);
  setup.terminal = choose_terminal(setup.stdout_console, setup.stdin_console);
  if (setup.terminal.fd >= 0) {
    const DisplaySize size = terminal_size(setup.terminal.fd);
    setup.display = geometry_for(size, viewport_cells);
    setup.terminal_columns = size.columns;
  } else {
    setup.display = geometry_for(DisplaySize{default_height, default_width});  // headless
  }
  // Keys come from standard input when it is a terminal, else from the
  // terminal the screen is on.
  setup.keyboard_fd = setup.stdin_console ? STDIN_FILENO : setup.terminal.fd;
  return setup;
}

TerminalHost::TerminalHost(int viewport_cells) : TerminalHost(find_setup(viewport_cells)) {}

TerminalHost::TerminalHost(const Setup& setup)
    : stdin_console_(setup.stdin_console),
      stdout_console_(setup.stdout_console),
      terminal_(setup.terminal),
      display_(setup.display),
      keyboard_fd_(setup.keyboard_fd),
      terminal_columns_(setup.terminal_columns),
      output_(terminal_.fd, ending_signal_waiting),
      keyboard_(setup.keyboard_fd, erase_character_of(setup.keyboard_fd)) {}

TerminalHost::~TerminalHost() {
  restore_break_checking();
  if (terminal_.owned) ::close(terminal_.fd);
}

void TerminalHost::attach(Screen& page) {
  presenter_.emplace(page, output_, terminal_columns_);
}

void TerminalHost::take_over_display() {
  if (terminal_.fd < 0 || !presenter_ || presenter_->taken_over()) return;
  {
    HandledSignalsBlocked hold;
    presenter_->take_over();
  }
  keep_give_back_current();
}

void TerminalHost::present() {
  keyboard_.forget_drained();  // a write to the terminal may take a while
  if (!shown()) return;
  flush(take_repaint_request());
}

// One whole write to the terminal, which no handler may cut into.
void TerminalHost::flush(bool whole) {
  {
    HandlersWaitForTheWrite hold;
    if (whole) {
      const DisplaySize size = terminal_size(terminal_.fd);
      presenter_->resize(size.rows, size.columns);
      presenter_->repaint(key_modes_after(take_key_modes_after_stop()));
    } else {
      presenter_->flush();
    }
  }
  keep_give_back_current();
}

void TerminalHost::keep_give_back_current() {
  if (!shown() || !break_checking_off_) return;
  set_give_back_bytes(terminal_.fd, presenter_->hand_back_sequence(),
                      Presenter::hand_back_in_place(), Presenter::hand_back_from_background());
}

void TerminalHost::on_keyboard_wake() {
  if (take_break_request()) keyboard_.push(ctrl_break_key);
  if (take_repaint_request() && shown()) flush(true);
}

// The bells of the keys handled since the program last waited go out before
// it waits again, in one write.
pc::Key TerminalHost::read_key() {
  present_held_back_hide();
  if (output_.holding() && !keyboard_.key_waiting()) release_held_bells();
  return keyboard_.read_key();
}

void TerminalHost::pause(std::chrono::milliseconds length) {
  keyboard_.forget_drained();
  present_held_back_hide();
  release_held_bells();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
  timespec left{static_cast<std::time_t>(seconds.count()),
                static_cast<long>(std::chrono::nanoseconds(length - seconds).count())};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

InputByte TerminalHost::read_stdin_byte() {
  release_held_bells();  // a read from a pipe may wait
  return read_byte(STDIN_FILENO);
}

void TerminalHost::write_stdout(std::string_view bytes) {
  write_bytes(STDOUT_FILENO, bytes);
}

void TerminalHost::write_plain(char32_t character) {
  release_held_bells();
  write_bytes(terminal_.fd, plain_text(character));
}

// A paste refused run after run rings a bell for each run: they wait for the
// next write, or for the next wait.
void TerminalHost::bell() {
  if (terminal_.fd >= 0) output_.hold("\a");
}

void TerminalHost::release_held_bells() {
  if (!output_.holding()) return;
  HandlersWaitForTheWrite hold;
  output_.release();
}

// Before the program waits: a hidden cursor that was held back for the next
// cells.
void TerminalHost::present_held_back_hide() {
  if (shown() && presenter_->hide_held_back()) {
    HandlersWaitForTheWrite hold;
    presenter_->flush(true);
  }
}

void TerminalHost::switch_break_checking_off() {
  if (break_checking_off_) return;
  // Started in the background (&).
  if (!wait_for_foreground(keyboard_fd_)) end_without_the_terminal();
  HandledSignalsBlocked hold;  // no handler runs before everything is in place
  modes_.emplace(keyboard_fd_);
  TerminalHandover handover;
  if (modes_->valid()) {
    handover.modes_fd = modes_->fd();
    handover.found = modes_->found();
    handover.raw = modes_->raw();
  }
  install_signal_handlers(handover);
  keyboard_.set_wake(signal_wake_fd(), [this] { on_keyboard_wake(); });
  modes_->set_raw();
  break_checking_off_ = true;
  keep_give_back_current();
}

void TerminalHost::restore_display(int print_row, int print_column) {
  if (!shown()) return;
  HandledSignalsBlocked hold;
  presenter_->restore(print_row, print_column);
  if (break_checking_off_) set_give_back_bytes(terminal_.fd, {});  // given back already
}

void TerminalHost::restore_break_checking() {
  release_held_bells();
  if (!break_checking_off_) return;
  // With the signals held, a stop that comes now finds the modes as they
  // were found, and its handler is the one found.
  HandledSignalsBlocked hold;
  keyboard_.set_wake(-1, {});
  restore_signal_handlers();
  modes_->restore();
  break_checking_off_ = false;
}

void TerminalHost::exit(int code) {
  restore_break_checking();  // in case the ending did not
  ::_exit(code);
}

}  // namespace loncalc::terminal
