/*
 * Runs the program as a job on a pseudo-terminal and passes what it writes to the emulator, so
 * that tests can wait for what the screen shows. Output arrives through callbacks while the job is
 * pumped, so each wait alternates between looking at its condition and pumping until the deadline.
 * The emulator's replies go the other way, into the terminal's master side. Modes and key modes
 * are recorded before the program starts, as the baseline for checks at its end.
 */
#include "e2e/harness/pty_session.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "e2e/harness/child.hpp"

namespace loncalc::test {
namespace {

using Clock = std::chrono::steady_clock;

// The time left, never below zero. The cast cuts off fractions, so 0.4 ms left already counts as 0
// and ends a wait.
std::chrono::milliseconds until(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

}  // namespace

// The emulator is declared, and so built, before the job, yet its answer callback uses the job:
// nothing may be fed to it until both exist.
PtySession::PtySession(PtyOptions options)
    : terminal_(options.rows, options.columns, [this](std::string_view bytes) { answer(bytes); }),
      job_(options.rows, options.columns) {
  start(options);
}

PtySession::~PtySession() = default;

void PtySession::start(const PtyOptions& options) {
  if (options.light_theme) terminal_.use_light_theme();
  if (tcgetattr(job_.terminal().slave, &modes_before_) != 0)
    throw std::runtime_error("tcgetattr failed");
  // Applied before the key modes are recorded, so that a user's own Alt setting counts as found,
  // not as a change made by the program.
  terminal_.set_meta_sends_escape(options.meta_sends_escape);
  key_modes_before_ = terminal_.key_modes();
  job_.on_terminal_output([this](std::string_view bytes) {
    terminal_output_.append(bytes);
    terminal_.feed(bytes);
  });

  // The environment, the handle lists and the input file are made ready here, before the job
  // starts, which leaves the child only redirections and the exec.
  ExecImage image(clean_environment(options.environment), options.wrapper);
  const ChildHandles handles{options.closed_handles, options.ignored_signals};
  const int stdin_fd = options.stdin_bytes ? file_holding(*options.stdin_bytes) : -1;
  int out[2] = {-1, -1};
  if (options.stdout_to_pipe) {
    make_pipe(out);
    stdout_pipe_ =
        job_.read_pipe(out[0], [this](std::string_view bytes) { stdout_bytes_.append(bytes); });
  }
  job_.start(
      [&] {
        // Redirection comes before the handles are closed: in the other order, dup2 would open
        // again a handle that the options want closed.
        if (stdin_fd >= 0) dup2(stdin_fd, 0);
        if (out[1] >= 0) dup2(out[1], 1);
        handles.apply();
        image.exec();
      },
      options.shell_takes_the_terminal_at_a_stop ? AtAStop::shell_takes_it_back
                                                 : AtAStop::job_keeps_the_terminal);
  // The child has its own copies. If the pipe's writing end stayed open here, its reader would
  // never meet the end of the file, and finished(), which needs the pipe closed, would stay false.
  if (stdin_fd >= 0) close(stdin_fd);
  if (out[1] >= 0) close(out[1]);

  // The job leader reports the program's pid at once.
  job_.pump_until([&] { return program_pid() > 0 || !job_.reporting(); }, kContentDeadline);
  // The wait above also ends when the job stops reporting, so the pid may still be unset here.
  if (program_pid() <= 0) throw std::runtime_error("the program's job did not start");
}

// --- input -----------------------------------------------------------------

void PtySession::send(std::string_view bytes) {
  if (job_.terminal().master < 0) throw std::runtime_error("typing on a terminal that was hung up");
  if (!job_.type(bytes))
    throw std::runtime_error(std::string("writing to the terminal: ") + std::strerror(errno));
}

// The gap is spent pumping rather than sleeping, so replies to one key can reach the emulator
// before the next key is sent.
void PtySession::type(const std::vector<std::string_view>& keys, std::chrono::milliseconds gap) {
  for (auto key : keys) {
    send(key);
    pump_for(gap);
  }
}

void PtySession::hang_up() {
  job_.hang_up();
}

void PtySession::signal(int signal_number) {
  job_.signal(signal_number);
}

void PtySession::resize(int rows, int columns) {
  pump(0ms);  // what the program wrote before belongs to the old size
  // The emulator changes first, so that whatever the program redraws on the size signal meets a
  // screen that already has the new size.
  terminal_.resize(rows, columns);
  report_size(rows, columns);
}

void PtySession::report_size(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(job_.terminal().master, TIOCSWINSZ, &size) != 0)
    throw std::runtime_error("TIOCSWINSZ failed");
}

void PtySession::feed_emulator(std::string_view bytes) {
  terminal_.feed(bytes);
}

// The emulator's answers to the program's queries (cursor position, device
// attributes) go back through the terminal, as a real terminal's do. They
// are written while the terminal's output is being read, so they wait for
// room rather than read more.
void PtySession::answer(std::string_view bytes) {
  if (job_.terminal().master < 0) return;  // hung up
  write_all(job_.terminal().master, bytes);
}

// --- reading what the program writes -----------------------------------------

void PtySession::pump(std::chrono::milliseconds timeout) {
  job_.pump(timeout);
}

void PtySession::pump_for(std::chrono::milliseconds duration) {
  auto end = Clock::now() + duration;
  // The body runs before the time is checked, so even a gap of 0 pumps once.
  do {
    pump(until(end));
  } while (until(end).count() > 0);
}

// --- waiting -------------------------------------------------------------------

bool PtySession::wait_for(const std::function<bool()>& condition,
                          std::chrono::milliseconds deadline) {
  auto end = Clock::now() + deadline;
  while (true) {
    // Looked at before any pumping: a condition that already holds returns at once, and a deadline
    // of 0 still gets one look.
    if (condition()) return true;
    // After the end only output left in the terminal can change the answer. It is read, the
    // condition gets a last look, and a false one returns without waiting for the deadline.
    if (finished()) {
      job_.read_terminal();
      return condition();
    }
    auto left = until(end);
    if (left.count() == 0) return false;
    // No pump is asked to wait longer than 50 ms, so that conditions no output announces, such as
    // a stopped process, are looked at again. With 120 ms left and no output, the waits are 50, 50
    // and 20 ms.
    pump(std::min(left, std::chrono::milliseconds(50)));
  }
}

bool PtySession::wait_for_state(const std::function<bool()>& condition,
                                std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!condition()) {
    // The condition is asked once more, since it may have come true after the loop's own look.
    if (finished() || Clock::now() >= end) return condition();
    // Takes what is ready without waiting, so that a program blocked on a full terminal can go on;
    // the sleep below sets the pace.
    pump(0ms);
    std::this_thread::sleep_for(100us);
  }
  return true;
}

bool PtySession::wait_for_text(std::string_view text, std::chrono::milliseconds deadline) {
  return wait_for([&] { return screen_contains(text); }, deadline);
}

bool PtySession::wait_for_entry(int row, std::string_view prompt, int column,
                                std::chrono::milliseconds deadline) {
  return wait_for(
      [&] {
        CursorState now = cursor();
        // Text and cursor must agree in the same look: the prompt can be on the screen before the
        // cursor has come to rest behind it.
        return row_text(row).starts_with(prompt) && now.visible && now.row == row &&
               now.column == column;
      },
      deadline);
}

bool PtySession::wait_for_exit(std::chrono::milliseconds deadline) {
  // With standard output on a pipe, the end counts only once that pipe is closed too, so the
  // captured bytes are then complete.
  return wait_for([&] { return finished(); }, deadline);
}

bool PtySession::wait_until_stopped(std::chrono::milliseconds deadline) {
  return wait_for([&] { return stopped(); }, deadline);
}

// --- what there is to see ----------------------------------------------------------

std::string PtySession::screen_dump() const {
  std::string dump = terminal_.screen_dump();
  if (const auto status = exit_status()) dump += "; " + status->describe();
  return dump;
}

std::optional<ExitStatus> PtySession::exit_status() const {
  const std::optional<int> status = job_.reports().wait_status();
  if (!status) return std::nullopt;
  return ExitStatus::from_wait_status(*status);
}

termios PtySession::modes_now() const {
  termios modes{};
  tcgetattr(job_.terminal().slave, &modes);
  return modes;
}

int PtySession::unread_input() const {
  int count = 0;
  // A failed query gives -1, which keeps it apart from 0, an empty queue.
  return ioctl(job_.terminal().slave, FIONREAD, &count) == 0 ? count : -1;
}

namespace {

// The process's state letter in /proc (R, S, T, ...); 0 when gone.
char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name in parentheses may itself hold blanks and parentheses, so the search runs from the
  // right: "12 (a) b) S 1" gives S.
  const auto end_of_name = line.rfind(") ");
  return end_of_name != std::string::npos && end_of_name + 2 < line.size() ? line[end_of_name + 2]
                                                                           : '\0';
}

}  // namespace

bool PtySession::stopped() const {
  // Once the job has ended, the system may give its pid to another process, so /proc is no longer
  // asked.
  if (program_pid() <= 0 || job_.ended()) return false;
  return process_state(program_pid()) == 'T';
}

bool PtySession::sleeping() const {
  if (program_pid() <= 0 || job_.ended()) return false;
  return process_state(program_pid()) == 'S';
}

bool PtySession::signal_pending(int signal_number) const {
  if (program_pid() <= 0 || job_.ended()) return false;
  std::ifstream status("/proc/" + std::to_string(program_pid()) + "/status");
  // Signal n is bit n - 1 of the mask; signal 28, for example, is 0x8000000.
  const std::uint64_t bit = std::uint64_t{1} << (signal_number - 1);
  for (std::string line; std::getline(status, line);) {
    // Linux lists signals pending for the thread and for the whole process apart; either counts as
    // not yet taken.
    if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:")) continue;
    // Both labels are seven characters long with their colon; stoull skips the blank space before
    // the hexadecimal mask.
    if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
  }
  return false;
}

std::string modes_difference(const termios& before, const termios& after) {
  if (same_modes(before, after)) return {};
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
  // The comparison above found a difference, so the text must not be empty even when the fields
  // agree: callers take an empty text as equality.
  return text.empty() ? "the modes differ in their padding bytes" : text;
}

}  // namespace loncalc::test
