/*
 * Prepares the program's path, environment and input before fork, so that the child has little
 * left to do. ExecImage takes the path from program_path and an environment such as
 * clean_environment builds, and exec hands its ready pointers to execve. reset_signals_in_child
 * belongs between fork and exec. The descriptors made here are close-on-exec, so the program gets
 * only those duplicated onto its own handles.
 */
#include "harness/child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace loncalc::e2e {

const char* program_path() {
  // Another build of the program may be put under test, such as a script
  // that runs a cross-built one through the emulator.
  const char* chosen = std::getenv("LONCALC_PROGRAM");
  // A variable that is set but empty counts as not set.
  return chosen && *chosen ? chosen : LONCALC_PROGRAM;
}

std::vector<std::string> clean_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> environment{"TERM=xterm-256color"};
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

ExecImage::ExecImage(std::vector<std::string> environment)
    : path_(program_path()), environment_(std::move(environment)) {
  // These pointers lead into the object's own strings, so a copy would still point into the
  // original.
  argv_ = {path_.data(), nullptr};
  for (auto& entry : environment_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
}

void ExecImage::exec() const {
  execve(path_.c_str(), argv_.data(), envp_.data());
  // _exit skips the exit handlers and stdio buffers inherited from the parent, which exit would
  // run and flush a second time.
  _exit(127);
}

void reset_signals_in_child() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal == SIGKILL || signal == SIGSTOP) continue;
    // An ignored signal stays ignored across exec, so one ignored by the test runner would
    // otherwise reach the program.
    sigaction(signal, &default_action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

int file_holding(std::string_view bytes) {
  const char* directory = std::getenv("TMPDIR");
  std::string name =
      std::string(directory && *directory ? directory : "/tmp") + "/loncalc-e2e-XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  // The open descriptor keeps the nameless file alive; its space is freed at the last close.
  unlink(name.c_str());
  // Reading starts at the shared file offset, so without the rewind the program would find end of
  // file at once.
  if (!write_all(fd, bytes) || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    throw std::runtime_error("cannot fill the temporary file");
  }
  return fd;
}

void make_pipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace loncalc::e2e
