#include "e2e/harness/pty_session.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "e2e/harness/child.hpp"

namespace loncalc::test {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds until(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

}  // namespace

PtySession::PtySession(PtyOptions options)
    : terminal_(options.rows, options.columns, [this](std::string_view bytes) { answer(bytes); }) {
  start(options);
}

PtySession::~PtySession() {
  stop_program();
  for (int fd : {pty_.master, pty_.slave, stdout_pipe_, job_.reports}) {
    if (fd >= 0) close(fd);
  }
}

void PtySession::start(const PtyOptions& options) {
  pty_ = open_pseudo_terminal(options.rows, options.columns);
  if (tcgetattr(pty_.slave, &modes_before_) != 0) throw std::runtime_error("tcgetattr failed");

  ExecImage image(clean_environment(options.environment), options.wrapper);
  const ChildHandles handles{options.closed_handles, options.ignored_signals};
  const int stdin_fd = options.stdin_bytes ? file_holding(*options.stdin_bytes) : -1;
  int out[2] = {-1, -1};
  if (options.stdout_to_pipe) make_pipe(out);
  job_ = start_job(pty_, [&] {
    if (stdin_fd >= 0) dup2(stdin_fd, 0);
    if (out[1] >= 0) dup2(out[1], 1);
    handles.apply();
    image.exec();
  });
  if (stdin_fd >= 0) close(stdin_fd);
  if (out[1] >= 0) close(out[1]);
  stdout_pipe_ = out[0];
  if (stdout_pipe_ >= 0) set_nonblocking(stdout_pipe_);

  // The job leader reports the program's pid at once.
  auto end = Clock::now() + kContentDeadline;
  while (program_ < 0 && job_.reports >= 0 && until(end).count() > 0) pump(50ms);
  if (program_ < 0) throw std::runtime_error("the program's job did not start");
}

void PtySession::stop_program() {
  if (!status_ && program_ > 0) {
    kill(program_, SIGKILL);
    kill(program_, SIGCONT);
    auto end = Clock::now() + kContentDeadline;
    while (!status_ && job_.reports >= 0 && until(end).count() > 0) pump(50ms);
  }
  if (job_.leader > 0) {
    int status = 0;
    while (waitpid(job_.leader, &status, 0) < 0 && errno == EINTR) {
    }
    job_.leader = -1;
  }
}

// --- input -----------------------------------------------------------------

void PtySession::send(std::string_view bytes) {
  if (pty_.master < 0) throw std::runtime_error("typing on a terminal that was hung up");
  while (!bytes.empty()) {
    ssize_t written = write(pty_.master, bytes.data(), bytes.size());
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

void PtySession::hang_up() {
  if (pty_.master < 0) return;
  close(pty_.master);
  pty_.master = -1;
  master_readable_ = false;
}

void PtySession::signal(int signal_number) {
  if (program_ > 0 && !status_) kill(program_, signal_number);
}

void PtySession::resize(int rows, int columns) {
  pump(0ms);  // what the program wrote before belongs to the old size
  terminal_.resize(rows, columns);
  report_size(rows, columns);
}

void PtySession::report_size(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(pty_.master, TIOCSWINSZ, &size) != 0) throw std::runtime_error("TIOCSWINSZ failed");
}

void PtySession::feed_emulator(std::string_view bytes) {
  terminal_.feed(bytes);
}

// The emulator's answers to the program's queries (cursor position, device
// attributes) go back through the terminal, as a real terminal's do.
void PtySession::answer(std::string_view bytes) {
  if (pty_.master < 0) return;  // hung up
  while (!bytes.empty()) {
    ssize_t written = write(pty_.master, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

// --- reading what the program writes -----------------------------------------

void PtySession::pump(std::chrono::milliseconds timeout) {
  pollfd fds[3] = {{master_readable_ ? pty_.master : -1, POLLIN, 0},
                   {stdout_pipe_, POLLIN, 0},
                   {job_.reports, POLLIN, 0}};
  int ready = poll(fds, 3, static_cast<int>(timeout.count()));
  if (ready <= 0) return;
  if (fds[0].revents) read_master();
  if (fds[1].revents) read_stdout_pipe();
  if (fds[2].revents) read_reports_pipe();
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
    ssize_t count = read(pty_.master, buffer, sizeof buffer);
    if (count > 0) {
      terminal_output_.append(buffer, static_cast<std::size_t>(count));
      terminal_.feed(std::string_view(buffer, static_cast<std::size_t>(count)));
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

void PtySession::read_reports_pipe() {
  if (!read_reports(job_.reports, reports_)) {
    close(job_.reports);
    job_.reports = -1;
  }
  if (program_ < 0) program_ = reports_.job();
  if (!status_ && reports_.wait_status()) {
    status_ = ExitStatus::from_wait_status(*reports_.wait_status());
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

std::string PtySession::screen_dump() const {
  std::string dump = terminal_.screen_dump();
  if (status_) dump += "; " + status_->describe();
  return dump;
}

termios PtySession::modes_now() const {
  termios modes{};
  tcgetattr(pty_.slave, &modes);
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

}  // namespace loncalc::test
