// What a big paste at the first prompt costs: BYTES digits and an Enter,
// most of them refused (the line holds 255 characters), each refused run
// ringing the bell. Two ways in, one line each:
//
//   pty SECONDS BELLS BYTES_OUT   on a pseudo-terminal of 80 x 25: from the
//                                 first byte written to the arrival of
//                                 "Redo from start" (the number is too
//                                 large); the bells and all bytes the
//                                 program wrote back
//   redirected SECONDS BYTES_OUT  standard input from a file, standard output
//                                 to a file: the whole run
//
// With --save DIR the terminal's bytes and the redirected transcript are left
// in DIR/pty.out and DIR/redirected.out, to be compared between two builds.
//
//   paste_cost PROGRAM [BYTES] [--save DIR]
//
// A benchmark, not a test.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// The paste is one number too large for a single value: the entry is asked
// again.
constexpr std::string_view kAskedAgain = "Redo from start";

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void save(const std::string& directory, const char* name, const std::string& bytes) {
  if (directory.empty()) return;
  const std::string path = directory + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Reads what the terminal holds now, waiting at most timeout_ms for it.
void drain(int master, std::string& out, int timeout_ms) {
  pollfd p{master, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return;
  char buffer[65536];
  ssize_t n;
  while ((n = read(master, buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
}

void paste_on_terminal(const char* program, const std::string& paste, const std::string& dir) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (pid == 0) {
    char term[] = "TERM=xterm-256color";
    char* envp[] = {term, nullptr};
    char* argv[] = {const_cast<char*>(program), nullptr};
    execve(program, argv, envp);
    _exit(127);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string out;
  const auto started = Clock::now();
  while (out.find("HOURS") == std::string::npos && seconds_since(started) < 10)
    drain(master, out, 50);
  drain(master, out, 200);  // the cursor shown at the prompt
  const std::size_t before_paste = out.size();

  const auto start = Clock::now();
  std::string_view left = paste;
  while (!left.empty()) {
    const ssize_t n = write(master, left.data(), left.size());
    if (n > 0) left.remove_prefix(static_cast<std::size_t>(n));
    drain(master, out, n > 0 ? 0 : 1);
  }
  while (out.find(kAskedAgain, before_paste) == std::string::npos && seconds_since(start) < 120)
    drain(master, out, 10);
  const double elapsed = seconds_since(start);
  drain(master, out, 300);  // the rest of the prompt's write
  const auto bells = std::count(out.begin() + static_cast<long>(before_paste), out.end(), '\a');
  std::printf("pty %.3f %ld %zu\n", elapsed, static_cast<long>(bells), out.size());
  save(dir, "pty.out", out);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
}

void paste_redirected(const char* program, const std::string& paste, const std::string& dir) {
  char input_path[] = "/tmp/paste_cost_in_XXXXXX";
  char output_path[] = "/tmp/paste_cost_out_XXXXXX";
  const int input = mkstemp(input_path);
  const int output = mkstemp(output_path);
  if (input < 0 || output < 0) {
    std::perror("mkstemp");
    std::exit(1);
  }
  // The rest of the dialogue's entries, so that the run ends by itself.
  const std::string all = paste + "0\r0\r0\r\r";
  if (write(input, all.data(), all.size()) != static_cast<ssize_t>(all.size())) std::exit(1);
  lseek(input, 0, SEEK_SET);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(input, 0);
    dup2(output, 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    setsid();  // no controlling terminal: nothing of the run reaches one
    char* argv[] = {const_cast<char*>(program), nullptr};
    char* envp[] = {nullptr};
    execve(program, argv, envp);
    _exit(127);
  }
  waitpid(pid, nullptr, 0);
  const double elapsed = seconds_since(start);
  std::string transcript;
  lseek(output, 0, SEEK_SET);
  char buffer[65536];
  ssize_t n;
  while ((n = read(output, buffer, sizeof buffer)) > 0)
    transcript.append(buffer, static_cast<std::size_t>(n));
  std::printf("redirected %.3f %zu\n", elapsed, transcript.size());
  save(dir, "redirected.out", transcript);
  close(input);
  close(output);
  unlink(input_path);
  unlink(output_path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [BYTES] [--save DIR]\n", argv[0]);
    return 2;
  }
  std::size_t bytes = 1'000'000;
  std::string dir;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc)
      dir = argv[++i];
    else
      bytes = std::strtoul(argv[i], nullptr, 10);
  }
  const std::string paste = std::string(bytes, '7') + "\r";
  paste_on_terminal(argv[1], paste, dir);
  paste_redirected(argv[1], paste, dir);
  return 0;
}
