#include "terminal/host.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <stdexcept>

#include "pc/control_codes.hpp"
#include "pc/teletype.hpp"
#include "terminal/signals.hpp"
#include "terminal/standard_handles.hpp"

namespace loncalc::pc {
namespace {

std::uint8_t erase_character_of(int fd) {
  termios modes{};
  if (fd < 0 || ::tcgetattr(fd, &modes) != 0) return default_erase_character;
  return erase_character(modes);
}

}  // namespace

UnixPlatform::Setup UnixPlatform::find_setup(int viewport_cells) {
  // First of all, so that nothing opened below takes a standard handle's
  // number.
  open_closed_standard_handles();
  Setup setup{};
  setup.stdin_console = is_console(STDIN_FILENO);
  setup.stdout_console = is_console(STDOUT_FILENO);
  setup.terminal = choose_terminal(setup.stdout_console, setup.stdin_console);
  if (setup.terminal.fd >= 0) {
    const TerminalSize size = terminal_size(setup.terminal.fd);
    setup.display = geometry_for(size, viewport_cells);
    setup.terminal_columns = size.columns;
  } else {
    setup.display = geometry_for(TerminalSize{default_height, default_width});  // headless
  }
  // Keys come from standard input when it is a terminal, else from the
  // terminal the screen is on.
  setup.keyboard_fd = setup.stdin_console ? STDIN_FILENO : setup.terminal.fd;
  return setup;
}

UnixPlatform::UnixPlatform(int viewport_cells) : UnixPlatform(find_setup(viewport_cells)) {}

UnixPlatform::UnixPlatform(const Setup& setup)
    : stdin_console_(setup.stdin_console),
      stdout_console_(setup.stdout_console),
      terminal_(setup.terminal),
      display_(setup.display),
      keyboard_fd_(setup.keyboard_fd),
      screen_(display_ ? display_->width : default_width,
              display_ ? display_->height : default_height),
      output_(terminal_.fd, ending_signal_waiting),
      presenter_(screen_, output_, setup.terminal_columns),
      keyboard_(setup.keyboard_fd, erase_character_of(setup.keyboard_fd)) {}

UnixPlatform::~UnixPlatform() {
  restore_break_checking();
  if (terminal_.owned) ::close(terminal_.fd);
}

DisplayState UnixPlatform::display_at_start() {
  if (!display_) throw std::runtime_error("the terminal is too small for the screen");
  return *display_;
}

void UnixPlatform::take_over_display() {
  if (taken_over_) return;
  taken_over_ = true;
  if (terminal_.fd < 0) return;
  {
    HandledSignalsBlocked hold;
    presenter_.take_over();
  }
  keep_give_back_current();
}

void UnixPlatform::present() {
  keyboard_.forget_drained();  // a write to the terminal may take a while
  teletype_pending_ = false;
  if (!shown()) return;
  flush(take_repaint_request());
}

// One whole write to the terminal, which no handler may cut into.
void UnixPlatform::flush(bool whole) {
  {
    HandlersWaitForTheWrite hold;
    if (whole) {
      const TerminalSize size = terminal_size(terminal_.fd);
      presenter_.resize(size.rows, size.columns);
      presenter_.repaint();
    } else {
      presenter_.flush();
    }
  }
  keep_give_back_current();
}

void UnixPlatform::keep_give_back_current() {
  if (!shown() || !break_checking_off_) return;
  set_give_back_bytes(terminal_.fd, presenter_.hand_back_sequence(),
                      Presenter::hand_back_in_place());
}

void UnixPlatform::on_keyboard_wake() {
  if (take_break_request()) keyboard_.push(ctrl_break_key);
  if (take_repaint_request() && shown()) flush(true);
}

void UnixPlatform::pause() {
  keyboard_.forget_drained();
  present_teletype();
  timespec left{0, 50'000'000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

InputByte UnixPlatform::read_stdin_byte() {
  return read_byte(STDIN_FILENO);
}

bool UnixPlatform::write_stdout(std::string_view bytes) {
  if (!stdout_console_) return write_bytes(STDOUT_FILENO, bytes);
  // Handle 1 is the console: its bytes are shown as the console shows them.
  for (char c : bytes) direct_console_output(static_cast<std::uint8_t>(c));
  return true;
}

void UnixPlatform::direct_console_output(std::uint8_t c) {
  if (!stdout_console_) {
    const char byte = static_cast<char>(c);
    write_bytes(STDOUT_FILENO, std::string_view(&byte, 1));
    return;
  }
  if (!presenter_.taken_over()) {
    write_bytes(terminal_.fd, plain_text(c));
    return;
  }
  if (c == control::bell) {
    present();
    write_bytes(terminal_.fd, "\a");
    return;
  }
  // The characters of a report line reach the terminal together: at the
  // line's end, or before the program waits.
  teletype(screen_, c);
  teletype_pending_ = true;
  if (c == control::carriage_return || c == control::line_feed) present_teletype();
}

// Before the program waits: the report's characters, and a hidden cursor
// that was held back for the next cells.
void UnixPlatform::present_teletype() {
  if (teletype_pending_) present();
  if (shown() && presenter_.hide_held_back()) {
    HandlersWaitForTheWrite hold;
    presenter_.flush(true);
  }
}

void UnixPlatform::switch_break_checking_off() {
  if (break_checking_off_) return;
  wait_for_foreground(keyboard_fd_);  // started in the background (&)
  HandledSignalsBlocked hold;         // no handler runs before everything is in place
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

void UnixPlatform::restore_display(int print_row, int print_column) {
  if (!shown()) return;
  HandledSignalsBlocked hold;
  presenter_.restore(print_row, print_column);
  if (break_checking_off_) set_give_back_bytes(terminal_.fd, {});  // given back already
}

void UnixPlatform::restore_break_checking() {
  if (!break_checking_off_) return;
  // With the signals held, a stop that comes now finds the modes as they
  // were found, and its handler is the one found.
  HandledSignalsBlocked hold;
  keyboard_.set_wake(-1, {});
  restore_signal_handlers();
  modes_->restore();
  break_checking_off_ = false;
}

void UnixPlatform::exit(int code) {
  restore_break_checking();  // in case the ending did not
  ::_exit(code);
}

}  // namespace loncalc::pc
