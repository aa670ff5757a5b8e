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
#if defined(__arm__)
constexpr bool kArm = true;
#else
constexpr bool kArm = false;
#endif
#if defined(__s390x__)
constexpr bool kS390x = true;
#else
constexpr bool kS390x = false;
#endif
#if defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
constexpr bool kPpc64el = true;
#else
constexpr bool kPpc64el = false;
#endif

const KnownMachine kMachines[] = {
    {"x86-64", kX86_64, true},
    {"i386", kI386, true},
    {"aarch64 (long double is a 128-bit quad)", kAarch64, false},
    {"riscv64 (long double is a 128-bit quad)", kRiscv64, false},
    {"armhf (long double is a double)", kArm, false},
    {"s390x (long double is a 128-bit quad)", kS390x, false},
    {"ppc64el (long double is the IBM double-double)", kPpc64el, false},
};

// The machine this test is compiled for, from the table; nullptr for one the
// table does not know.
const KnownMachine* this_machine() {
  for (const KnownMachine& machine : kMachines)
    if (machine.compiled_for) return &machine;
  return nullptr;
}

const std::type_info& type_of(const std::unique_ptr<Arithmetic>& arithmetic) {
  const Arithmetic& object = *arithmetic;  // typeid of an expression without a call
  return typeid(object);
}

TEST(CoprocessorTest, FindsTheExtendedFormatExactlyOnTheMachinesThatHaveIt) {
  const KnownMachine* machine = this_machine();
  if (machine == nullptr) GTEST_SKIP() << "a machine this test knows nothing of";
  EXPECT_EQ(machine_has_extended(), machine->has_x87_format) << machine->name;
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
// machine's arithmetic exactly on the CPUs whose long double is the x87
// format (i386 and x86-64), the software one on every other, as the table
// says, whatever start-up's own check finds.
TEST(CoprocessorTest, StartUpWithoutNo87GivesTheDialogueWhatTheMachineOffers) {
  const KnownMachine* machine = this_machine();
  if (machine == nullptr) GTEST_SKIP() << "a machine this test knows nothing of";
  test::RecordingPlatform platform;
  platform.stdout_console = false;
  platform.environment_entries = {"PATH=/bin"};
  const std::type_info* seen = nullptr;
  const auto ran =
      test::run_with(platform, [&](Program& program) { seen = &typeid(program.arithmetic); });
  EXPECT_EQ(ran.exit_code, 0);
  ASSERT_NE(seen, nullptr);
  const auto software = make_software_arithmetic();
  if (machine->has_x87_format) {
    EXPECT_EQ(*seen, type_of(make_machine_arithmetic())) << machine->name;
  } else {
    EXPECT_EQ(*seen, type_of(software)) << machine->name;
  }
}

}  // namespace
}  // namespace loncalc::program
