// The cost of whole runs, side by side: each program in turn, many rounds,
// standard input from a file and standard output to /dev/null; prints the
// median wall time of each in microseconds. Interleaved rounds, so that a
// busy machine slows every program alike and only the ratios count.
//
//   run_cost ROUNDS INPUT_FILE PROGRAM...
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

double one_run_microseconds(const char* program, const char* input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0) {
    std::perror(program);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double, std::micro>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ROUNDS INPUT_FILE PROGRAM...\n", argv[0]);
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  const char* input = argv[2];
  std::vector<std::vector<double>> times(static_cast<std::size_t>(argc - 3));
  for (int round = 0; round < rounds; ++round)
    for (std::size_t p = 0; p < times.size(); ++p)
      times[p].push_back(one_run_microseconds(argv[3 + p], input));
  for (std::size_t p = 0; p < times.size(); ++p) {
    auto& t = times[p];
    std::nth_element(t.begin(), t.begin() + static_cast<long>(t.size() / 2), t.end());
    std::printf("%s %.1f\n", argv[3 + p], t[t.size() / 2]);
  }
}
