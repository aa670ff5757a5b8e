/*
 * Drives a shell inside a private tmux server by running one tmux client command through popen for
 * each action or query, and reads process states straight from /proc. The constructor starts the
 * server, then asks it for the shell's pid and the socket path, which child() and the destructor
 * rely on later. Keys go in through send-keys and the screen comes back through capture-pane, so
 * nothing here is notified of a change: wait_for() polls a condition until it holds or time runs
 * out.
 */
#include "e2e/harness/tmux_shell.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace loncalc::test {
namespace {

constexpr const char* kTmux = "/usr/bin/tmux";
constexpr const char* kBash = "/bin/bash";

// Single quotes for the shell that runs tmux.
std::string single_quoted(std::string_view text) {
  // A quote cannot be escaped inside single quotes, so each one closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string temporary_directory() {
  const char* directory = std::getenv("TMPDIR");
  return directory && *directory ? directory : "/tmp";
}

// The fields of /proc/PID/stat after the command's name.
std::vector<std::string> stat_fields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return {};
  // The command's name stands in parentheses and may itself hold blanks or a ')', so the fields
  // are counted from the last ')' of the line.
  const std::size_t end = line.rfind(')');
  if (end == std::string::npos) return {};
  std::istringstream rest(line.substr(end + 2));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;  // [0] state, [1] parent
}

}  // namespace

bool TmuxShell::available() {
  return access(kTmux, X_OK) == 0 && access(kBash, X_OK) == 0;
}

TmuxShell::TmuxShell(int columns, int rows) {
  static int count = 0;
  // The pid keeps test processes running side by side apart, the counter the shells within one
  // process.
  const std::string name =
      "loncalc-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count);
  server_ = name;
  modes_file_ = temporary_directory() + "/" + name + ".modes";
  // A shell with nothing of the user's: no start-up files, a plain prompt.
  const std::string shell = "env -i TERM=tmux-256color HOME=" + temporary_directory() +
                            " PATH=/usr/bin:/bin PS1='$ ' " + kBash + " --norc --noprofile";
  tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
       " " + single_quoted(shell));
  tmux("set -g status off");
  shell_ = static_cast<pid_t>(std::atoi(tmux("display -p '#{pane_pid}'").c_str()));
  // Asked while the server runs, since the destructor needs the path after the server has ended.
  socket_ = tmux("display -p '#{socket_path}'");
  while (!socket_.empty() && socket_.back() == '\n') socket_.pop_back();
  wait_for_prompt();
}

TmuxShell::~TmuxShell() {
  const pid_t left = child();
  // SIGKILL also ends a job that is stopped; the check keeps child()'s -1 from reaching kill().
  if (left > 0) kill(left, SIGKILL);
  tmux("kill-server");
  if (!socket_.empty()) std::remove(socket_.c_str());  // the server leaves it behind
  std::remove(modes_file_.c_str());
}

std::string TmuxShell::tmux(const std::string& arguments) const {
  // With stderr dropped and the exit status ignored, a failed command shows only as empty output.
  const std::string command =
      std::string(kTmux) + " -L " + server_ + " " + arguments + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

void TmuxShell::run(std::string_view command_line) {
  type(command_line);
  tmux("send-keys Enter");
}

void TmuxShell::type(std::string_view text) {
  // With -l tmux sends the text literally; otherwise a word such as Enter would be taken as a key
  // name.
  tmux("send-keys -l " + single_quoted(text));
}

void TmuxShell::resize(int columns, int rows) {
  tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

bool TmuxShell::wait_for(const std::function<bool()>& condition,
                         std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // Tested before the clock, so the condition is tried at least once even with a zero deadline.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxShell::wait_for_prompt() {
  return wait_for([this] {
    const std::vector<std::string> shown = rows();
    // Searches upwards for the lowest row with text. rows() has cut the prompt's trailing blank,
    // hence "$", and the cursor must be on that same row.
    for (std::size_t row = shown.size(); row > 0; --row)
      if (!shown[row - 1].empty())
        return shown[row - 1] == "$" && cursor_row() == static_cast<int>(row);
    return false;
  });
}

std::vector<std::string> TmuxShell::rows() const {
  std::istringstream in(tmux("capture-pane -p"));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  return out;
}

bool TmuxShell::shows(std::string_view text) const {
  for (const std::string& row : rows())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

std::string TmuxShell::dump() const {
  std::string out = "the pane (cursor on row " + std::to_string(cursor_row()) + "):\n";
  int number = 0;
  for (const std::string& row : rows()) out += std::to_string(++number) + "|" + row + "\n";
  return out;
}

int TmuxShell::cursor_row() const {
  // tmux counts rows from 0.
  return std::atoi(tmux("display -p '#{cursor_y}'").c_str()) + 1;
}

pid_t TmuxShell::child() const {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    const std::vector<std::string> fields = stat_fields(pid);
    // A process that ended since the directory was listed has no fields and is passed over.
    if (fields.size() > 1 && std::stol(fields[1]) == shell_) return pid;
  }
  return -1;
}

bool TmuxShell::stopped(pid_t pid) {
  const std::vector<std::string> fields = stat_fields(pid);
  return !fields.empty() && fields[0] == "T";
}

bool TmuxShell::gone(pid_t pid) {
  const std::vector<std::string> fields = stat_fields(pid);
  // A zombie counts as gone: it has ended, though its parent has not yet collected it.
  return fields.empty() || fields[0] == "Z" || fields[0] == "X";
}

std::string TmuxShell::key_modes() const {
  std::string flags = tmux("display -p '#{keypad_cursor_flag} #{keypad_flag}'");
  while (!flags.empty() && flags.back() == '\n') flags.pop_back();
  return flags;
}

std::string TmuxShell::modes() {
  // An earlier call's answer would otherwise satisfy the wait at once.
  std::remove(modes_file_.c_str());
  run("stty -g > " + modes_file_);
  std::string modes;
  wait_for([&] {
    std::ifstream in(modes_file_);
    std::stringstream whole;
    whole << in.rdbuf();
    modes = whole.str();
    // The redirection creates the file empty before stty writes, so only the closing newline shows
    // that the answer is whole.
    return modes.ends_with('\n');
  });
  return modes;
}

}  // namespace loncalc::test
