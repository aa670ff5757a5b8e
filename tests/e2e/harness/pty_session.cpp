#include "harness/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "harness/child.hpp"

namespace loncalc::e2e {
namespace {

using Clock = std::chrono::steady_clock;

void set_nonblocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}
void set_cloexec(int fd) {
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

std::chrono::milliseconds until(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

void append_utf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int colour_index(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return TerminalCell::kDefaultColour;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return TerminalCell::kOtherColour;
}

}  // namespace

PtySession::PtySession(PtyOptions options) : rows_(options.rows), columns_(options.columns) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &PtySession::on_output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  // The callbacks go in before the reset, so that the initial cursor
  // properties arrive through them.
  callbacks_.settermprop = &PtySession::on_settermprop;
  callbacks_.bell = &PtySession::on_bell;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
  start(options);
}

PtySession::~PtySession() {
  stop_program();
  for (int fd : {master_, slave_, stdout_pipe_, info_pipe_}) {
    if (fd >= 0) close(fd);
  }
  vterm_free(vterm_);
}

void PtySession::start(const PtyOptions& options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  set_cloexec(master_);
  set_cloexec(slave_);
  set_nonblocking(master_);
  if (tcgetattr(slave_, &modes_before_) != 0) throw std::runtime_error("tcgetattr failed");

  ExecImage image(clean_environment(options.environment));
  int stdin_fd = options.stdin_bytes ? file_holding(*options.stdin_bytes) : -1;
  int out[2] = {-1, -1};
  if (options.stdout_to_pipe) make_pipe(out);
  int sync_fds[2], info[2];
  make_pipe(sync_fds);
  make_pipe(info);

  leader_ = fork();
  if (leader_ < 0) throw std::runtime_error("fork failed");
  if (leader_ == 0) {
    if (out[0] >= 0) close(out[0]);
    close(info[0]);
    run_job_leader(stdin_fd, out[1], sync_fds, info[1], image);
  }
  close(sync_fds[0]);
  close(sync_fds[1]);
  close(info[1]);
  if (stdin_fd >= 0) close(stdin_fd);
  if (out[1] >= 0) close(out[1]);
  stdout_pipe_ = out[0];
  if (stdout_pipe_ >= 0) set_nonblocking(stdout_pipe_);
  info_pipe_ = info[0];

  // The job leader reports the program's pid at once.
  auto end = Clock::now() + kContentDeadline;
  while (program_ < 0 && info_pipe_ >= 0 && until(end).count() > 0) pump(50ms);
  if (program_ < 0) throw std::runtime_error("the program's job did not start");
}

// Runs in the forked child: it plays the part of an interactive shell. It
// starts a session on the terminal, starts the program in a process group of
// its own, gives that group the terminal's foreground and waits for it. (A
// program alone in an orphaned process group could not be stopped by
// SIGTSTP.) It reports the program's pid and then its wait status.
void PtySession::run_job_leader(int stdin_fd, int stdout_fd, int sync_fds[2], int info_fd,
                                const ExecImage& image) {
  close(master_);
  setsid();
  ioctl(slave_, TIOCSCTTY, 0);
  for (int signal_number : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT, SIGHUP}) {
    ::signal(signal_number, SIG_IGN);
  }
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    char go = 0;
    while (read(sync_fds[0], &go, 1) < 0 && errno == EINTR) {
    }
    reset_signals_in_child();
    dup2(stdin_fd >= 0 ? stdin_fd : slave_, 0);
    dup2(stdout_fd >= 0 ? stdout_fd : slave_, 1);
    dup2(slave_, 2);
    image.exec();
  }
  if (job < 0) _exit(126);
  setpgid(job, job);
  tcsetpgrp(slave_, job);
  write_all(sync_fds[1], "g");
  write_all(info_fd, std::string_view(reinterpret_cast<const char*>(&job), sizeof job));
  if (stdin_fd >= 0) close(stdin_fd);
  if (stdout_fd >= 0) close(stdout_fd);
  int status = 0;
  while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
  }
  write_all(info_fd, std::string_view(reinterpret_cast<const char*>(&status), sizeof status));
  _exit(0);
}

void PtySession::stop_program() {
  if (!status_ && program_ > 0) {
    kill(program_, SIGKILL);
    kill(program_, SIGCONT);
    auto end = Clock::now() + kContentDeadline;
    while (!status_ && info_pipe_ >= 0 && until(end).count() > 0) pump(50ms);
  }
  if (leader_ > 0) {
    int status = 0;
    while (waitpid(leader_, &status, 0) < 0 && errno == EINTR) {
    }
    leader_ = -1;
  }
}

// --- input -----------------------------------------------------------------

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
      throw std::runtime_error(std::string("writing to the terminal: ") + std::strerror(errno));
    } else {
      pump(10ms);  // keep reading, so that the program is never stuck writing
    }
  }
}

void PtySession::type(const std::vector<std::string_view>& keys, std::chrono::milliseconds gap) {
  for (auto key : keys) {
    send(key);
    pump_for(gap);
  }
}

void PtySession::signal(int signal_number) {
  if (program_ > 0 && !status_) kill(program_, signal_number);
}

void PtySession::resize(int rows, int columns) {
  pump(0ms);  // what the program wrote before belongs to the old size
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
  report_size(rows, columns);
}

void PtySession::report_size(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("TIOCSWINSZ failed");
}

void PtySession::feed_emulator(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

// The emulator's answers to the program's queries (cursor position, device
// attributes) go back through the terminal, as a real terminal's do.
void PtySession::on_output(const char* bytes, std::size_t length, void* user) {
  auto* self = static_cast<PtySession*>(user);
  std::string_view answer(bytes, length);
  while (!answer.empty()) {
    ssize_t written = write(self->master_, answer.data(), answer.size());
    if (written > 0) {
      answer.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

int PtySession::on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<PtySession*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      self->cursor_visible_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      self->cursor_shape_ = value->number;
      break;
    case VTERM_PROP_CURSORBLINK:
      self->cursor_blink_ = value->boolean != 0;
      break;
    case VTERM_PROP_ALTSCREEN:
      if (value->boolean) self->alternate_screen_used_ = true;
      break;
    default:
      break;
  }
  return 1;
}

int PtySession::on_bell(void* user) {
  ++static_cast<PtySession*>(user)->bells_;
  return 1;
}

// --- reading what the program writes -----------------------------------------

void PtySession::pump(std::chrono::milliseconds timeout) {
  pollfd fds[3] = {{master_readable_ ? master_ : -1, POLLIN, 0},
                   {stdout_pipe_, POLLIN, 0},
                   {info_pipe_, POLLIN, 0}};
  int ready = poll(fds, 3, static_cast<int>(timeout.count()));
  if (ready <= 0) return;
  if (fds[0].revents) read_master();
  if (fds[1].revents) read_stdout_pipe();
  if (fds[2].revents) read_info_pipe();
}

void PtySession::pump_for(std::chrono::milliseconds duration) {
  auto end = Clock::now() + duration;
  do {
    pump(until(end));
  } while (until(end).count() > 0);
}

void PtySession::read_master() {
  char buffer[8192];
  while (master_readable_) {
    ssize_t count = read(master_, buffer, sizeof buffer);
    if (count > 0) {
      terminal_output_.append(buffer, static_cast<std::size_t>(count));
      vterm_input_write(vterm_, buffer, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN) {
      return;
    } else {
      master_readable_ = false;  // not expected while the slave is held open here
    }
  }
}

void PtySession::read_stdout_pipe() {
  char buffer[8192];
  while (stdout_pipe_ >= 0) {
    ssize_t count = read(stdout_pipe_, buffer, sizeof buffer);
    if (count > 0) {
      stdout_bytes_.append(buffer, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN) {
      return;
    } else {
      close(stdout_pipe_);
      stdout_pipe_ = -1;
    }
  }
}

void PtySession::read_info_pipe() {
  char buffer[64];
  ssize_t count = read(info_pipe_, buffer, sizeof buffer);
  if (count > 0) {
    info_bytes_.append(buffer, static_cast<std::size_t>(count));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    close(info_pipe_);
    info_pipe_ = -1;
  }
  if (program_ < 0 && info_bytes_.size() >= sizeof(pid_t)) {
    std::memcpy(&program_, info_bytes_.data(), sizeof(pid_t));
  }
  if (!status_ && info_bytes_.size() >= sizeof(pid_t) + sizeof(int)) {
    int status = 0;
    std::memcpy(&status, info_bytes_.data() + sizeof(pid_t), sizeof status);
    status_ = ExitStatus::from_wait_status(status);
    // Everything the program wrote is in the terminal by now; a read on the
    // master side waits for the terminal's pending buffer work, so this drains
    // it all.
    read_master();
  }
}

// --- waiting -------------------------------------------------------------------

bool PtySession::wait_for(const std::function<bool()>& condition,
                          std::chrono::milliseconds deadline) {
  auto end = Clock::now() + deadline;
  while (true) {
    if (condition()) return true;
    if (finished()) {
      read_master();
      return condition();
    }
    auto left = until(end);
    if (left.count() == 0) return false;
    pump(std::min(left, std::chrono::milliseconds(50)));
  }
}

bool PtySession::wait_for_text(std::string_view text, std::chrono::milliseconds deadline) {
  return wait_for([&] { return screen_contains(text); }, deadline);
}

bool PtySession::wait_for_entry(int row, std::string_view prompt, int column,
                                std::chrono::milliseconds deadline) {
  return wait_for(
      [&] {
        CursorState now = cursor();
        return row_text(row).starts_with(prompt) && now.visible && now.row == row &&
               now.column == column;
      },
      deadline);
}

bool PtySession::wait_for_exit(std::chrono::milliseconds deadline) {
  return wait_for([&] { return finished(); }, deadline);
}

bool PtySession::wait_until_stopped(std::chrono::milliseconds deadline) {
  return wait_for([&] { return stopped(); }, deadline);
}

// --- what there is to see ----------------------------------------------------------

TerminalCell PtySession::cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  TerminalCell cell;
  cell.glyph = raw.chars[0];
  cell.foreground = colour_index(raw.fg, true);
  cell.background = colour_index(raw.bg, false);
  cell.blink = raw.attrs.blink != 0;
  return cell;
}

std::string PtySession::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    char32_t glyph = cell(row, column).glyph;
    if (glyph == static_cast<char32_t>(-1)) continue;  // right half of a wide glyph
    append_utf8(text, glyph == 0 ? U' ' : glyph);
  }
  return text;
}

bool PtySession::screen_contains(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    if (row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

CursorState PtySession::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1, cursor_visible_, cursor_shape_, cursor_blink_};
}

std::string PtySession::screen_dump() const {
  std::ostringstream dump;
  for (int row = 1; row <= rows_; ++row) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", row);
    dump << label << row_text(row) << "|\n";
  }
  CursorState now = cursor();
  dump << "cursor at row " << now.row << ", column " << now.column
       << (now.visible ? ", shown" : ", hidden") << ", shape " << now.shape;
  if (status_) dump << "; " << status_->describe();
  return dump.str();
}

termios PtySession::modes_now() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

bool PtySession::stopped() const {
  if (program_ <= 0 || status_) return false;
  std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
  std::string line;
  std::getline(stat, line);
  auto end_of_name = line.rfind(") ");
  return end_of_name != std::string::npos && end_of_name + 2 < line.size() &&
         line[end_of_name + 2] == 'T';
}

std::string modes_difference(const termios& before, const termios& after) {
  if (std::memcmp(&before, &after, sizeof before) == 0) return {};
  std::ostringstream difference;
  auto field = [&](const char* name, unsigned long was, unsigned long now) {
    if (was != now)
      difference << name << ": 0x" << std::hex << was << " became 0x" << now << std::dec << "\n";
  };
  field("c_iflag", before.c_iflag, after.c_iflag);
  field("c_oflag", before.c_oflag, after.c_oflag);
  field("c_cflag", before.c_cflag, after.c_cflag);
  field("c_lflag", before.c_lflag, after.c_lflag);
  field("c_line", before.c_line, after.c_line);
  for (std::size_t i = 0; i < NCCS; ++i) {
    std::string name = "c_cc[" + std::to_string(i) + "]";
    field(name.c_str(), before.c_cc[i], after.c_cc[i]);
  }
  field("input speed", cfgetispeed(&before), cfgetispeed(&after));
  field("output speed", cfgetospeed(&before), cfgetospeed(&after));
  std::string text = difference.str();
  return text.empty() ? "the modes differ in their padding bytes" : text;
}

int pc_colour_of(int terminal_index) {
  if (terminal_index < 0 || terminal_index > 15) return -1;
  // The PC's colour bits are blue 1, green 2, red 4; the terminal's are red 1,
  // green 2, blue 4: blue and red change places.
  return (terminal_index & 0b1010) | ((terminal_index & 1) << 2) | ((terminal_index & 4) >> 2);
}

}  // namespace loncalc::e2e
