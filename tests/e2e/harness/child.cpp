#include "e2e/harness/child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace loncalc::test {

const char* program_path() {
  return LONCALC_PROGRAM;
}

std::vector<std::string> clean_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> environment{"TERM=xterm-256color"};
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

ExecImage::ExecImage(std::vector<std::string> environment)
    : path_(program_path()), environment_(std::move(environment)) {
  argv_ = {path_.data(), nullptr};
  for (auto& entry : environment_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
}

void ExecImage::exec() const {
  execve(path_.c_str(), argv_.data(), envp_.data());
  _exit(127);
}

}  // namespace loncalc::test
