#include "e2e/harness/child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace loncalc::test {

// The program built with the tests, or the one that LONCALC_E2E_PROGRAM
// names (scripts/test-package runs the suite against the installed program).
const char* program_path() {
  const char* chosen = std::getenv("LONCALC_E2E_PROGRAM");
  return chosen != nullptr && *chosen != '\0' ? chosen : LONCALC_PROGRAM;
}

std::vector<std::string> clean_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> environment{"TERM=xterm-256color"};
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

ExecImage::ExecImage(std::vector<std::string> environment, std::vector<std::string> wrapper)
    : path_(program_path()), wrapper_(std::move(wrapper)), environment_(std::move(environment)) {
  for (auto& argument : wrapper_) argv_.push_back(argument.data());
  argv_.push_back(path_.data());
  argv_.push_back(nullptr);
  for (auto& entry : environment_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
}

void ExecImage::exec() const {
  execve(argv_[0], argv_.data(), envp_.data());
  _exit(127);
}

void ChildHandles::apply() const {
  for (int fd : closed) close(fd);
  for (int signal : ignored_signals) ::signal(signal, SIG_IGN);
}

}  // namespace loncalc::test
