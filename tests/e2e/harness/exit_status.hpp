#pragma once
// How a process ended: its exit code, or the signal that terminated it.
#include <ostream>
#include <string>

namespace loncalc::test {

struct ExitStatus {
  bool exited = false;  // ended through exit(); else terminated by a signal
  int code = -1;
  int signal = 0;

  static ExitStatus from_wait_status(int status);
  static ExitStatus exit_code(int code) { return {true, code, 0}; }
  static ExitStatus killed_by(int signal) { return {false, -1, signal}; }

  std::string describe() const;
  bool operator==(const ExitStatus&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  return out << status.describe();
}

}  // namespace loncalc::test
