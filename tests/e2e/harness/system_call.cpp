#include "e2e/harness/system_call.hpp"

#include <sys/syscall.h>

#include <fstream>
#include <string>

namespace loncalc::test {
namespace {

// The number of write(2) as the program's process numbers its calls. A
// 32-bit x86 program on an x86-64 kernel (the i386 build, run natively)
// makes i386 calls, where write is 4; a program under qemu-user makes the
// emulator's, which are the build machine's own.
long write_call_number(pid_t pid) {
#if defined(__x86_64__)
  std::ifstream exe("/proc/" + std::to_string(pid) + "/exe", std::ios::binary);
  char ident[5] = {};
  constexpr char elf_class_32 = 1;
  constexpr long i386_write = 4;
  if (exe.read(ident, sizeof ident) && ident[4] == elf_class_32) return i386_write;
#endif
  return SYS_write;
}

}  // namespace

bool stuck_writing(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return (syscall >> number) && number == write_call_number(pid);
}

}  // namespace loncalc::test
