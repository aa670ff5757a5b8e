#pragma once
// Which system call a process of the program is in, as /proc tells it.
#include <sys/types.h>

namespace loncalc::test {

// True while the process is inside a write(2) that has not returned (the
// terminal has stopped taking its output).
bool stuck_writing(pid_t pid);

}  // namespace loncalc::test
