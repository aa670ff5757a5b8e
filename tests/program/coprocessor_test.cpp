// The coprocessor test: the machine's floating point carries the extended
// steps only where long double has the x87 format (64-bit significand);
// elsewhere, and whenever NO87 is set, the software arithmetic runs.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "runtime/arithmetic.hpp"
#include "support/program_runner.hpp"

namespace loncalc::program {
using namespace runtime;  // the arithmetic back-ends and the choice between them
namespace {

// What is known of the machines the program is built for: which of them the
// test is compiled for, and whether its long double is the x87 format.
struct KnownMachine {
  const char* name;
  bool compiled_for;
  bool has_x87_format;
};

#if defined(__x86_64__)
constexpr bool kX86_64 = true;
#else
constexpr bool kX86_64 = false;
#endif
#if defined(__i386__)
constexpr bool kI386 = true;
#else
constexpr bool kI386 = false;
#endif
#if defined(__aarch64__)
constexpr bool kAarch64 = true;
#else
constexpr bool kAarch64 = false;
#endif
#if defined(__riscv) && __riscv_xlen == 64
constexpr bool kRiscv64 = true;
#else
constexpr bool kRiscv64 = false;
#endif

const KnownMachine kMachines[] = {
    {"x86-64", kX86_64, true},
    {"i386", kI386, true},
    {"aarch64 (long double is a 128-bit quad)", kAarch64, false},
    {"riscv64 (long double is a 128-bit quad)", kRiscv64, false},
};

const std::type_info& type_of(const std::unique_ptr<Arithmetic>& arithmetic) {
  return typeid(*arithmetic);
}

TEST(CoprocessorTest, FindsTheExtendedFormatExactlyOnTheMachinesThatHaveIt) {
  bool known = false;
  for (const KnownMachine& machine : kMachines) {
    if (!machine.compiled_for) continue;
    known = true;
    EXPECT_EQ(machine_has_extended(), machine.has_x87_format) << machine.name;
  }
  if (!known) GTEST_SKIP() << "a machine this test knows nothing of";
}

TEST(CoprocessorTest, WithoutNo87TheMachineDecides) {
  const auto software = make_software_arithmetic();
  const auto chosen = make_arithmetic(false);
  if (machine_has_extended()) {
    EXPECT_EQ(type_of(chosen), type_of(make_machine_arithmetic()));
    EXPECT_NE(type_of(chosen), type_of(software));
  } else {
    EXPECT_EQ(type_of(chosen), type_of(software));
  }
}

TEST(CoprocessorTest, No87AlwaysGivesTheSoftwareArithmetic) {
  EXPECT_EQ(type_of(make_arithmetic(true)), type_of(make_software_arithmetic()));
}

// The start-up with an environment that has no NO87: the dialogue gets the
// machine's arithmetic exactly where the coprocessor test finds it.
TEST(CoprocessorTest, StartUpWithoutNo87GivesTheDialogueWhatTheMachineOffers) {
  test::RecordingPlatform platform;
  platform.stdout_console = false;
  platform.environment_entries = {"PATH=/bin"};
  const std::type_info* seen = nullptr;
  const auto ran =
      test::run_with(platform, [&](Program& program) { seen = &typeid(program.arithmetic); });
  EXPECT_EQ(ran.exit_code, 0);
  ASSERT_NE(seen, nullptr);
  const auto software = make_software_arithmetic();
  EXPECT_EQ(*seen == type_of(software), !machine_has_extended());
}

}  // namespace
}  // namespace loncalc::program
