// Every step's result is the value of its own format, not a wider one. On
// i386 the x87 evaluates float and double expressions in its 80-bit
// registers (FLT_EVAL_METHOD 2) and hands float results back on its register
// stack, so a step that is not stored through memory keeps extra bits: the
// next step then rounds once from the wide value instead of twice, and a
// returned single still compares unequal to the single it stands for.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>

#include "runtime/arithmetic.hpp"
#include "support/backends.hpp"

namespace loncalc::runtime {
namespace {

class StoredSteps : public ::testing::TestWithParam<test::Backend> {
 protected:
  void SetUp() override { arithmetic_ = test::make_backend(GetParam()); }
  Arithmetic& arithmetic() { return *arithmetic_; }

 private:
  std::unique_ptr<Arithmetic> arithmetic_;
};

INSTANTIATE_TEST_SUITE_P(Backends, StoredSteps, ::testing::ValuesIn(test::available_backends()),
                         test::BackendTestName());

long double single_value(std::uint32_t bits) {
  return static_cast<long double>(single_from_bits(bits));
}

TEST_P(StoredSteps, EachOperationGivesBackTheSingleItself) {
  // Operands whose exact results are not singles; the expected singles are
  // the nearest ones (checked against the exact references elsewhere). Each
  // step's result is taken straight from the call to the widest precision,
  // never stored as a single on the way, so that extra bits left in a wide
  // register would show.
  struct Case {
    const char* step;
    long double (*wide_result)(Arithmetic&);
    std::uint32_t expected_bits;
  };
  const Case cases[] = {
      // 59.99 as typed, times 15: rounded once, 899.85003662109375.
      {"multiply",
       [](Arithmetic& a) -> long double {
         return a.multiply(single_from_bits(0x426FF5C3u), 15.0f);
       },
       0x4460F667u},
      // 1 + 2^-30: the sum rounds back to 1.
      {"add",
       [](Arithmetic& a) -> long double { return a.add(1.0f, single_from_bits(0x30800000u)); },
       0x3F800000u},
      // floor(1.23 × 100) / 100 = 1.23, which no single is.
      {"floor_hundredths",
       [](Arithmetic& a) -> long double {
         return a.floor_hundredths(single_from_bits(0x3F9D70A4u));
       },
       0x3F9D70A4u},
      // 1/10 is no single either.
      {"decimal_to_single",
       [](Arithmetic& a) -> long double { return a.decimal_to_single(1, -1, false).value; },
       0x3DCCCCCDu},
      // 2^24 + 1 is the first whole number that no single holds.
      {"from_integer", [](Arithmetic& a) -> long double { return a.from_integer((1 << 24) + 1); },
       0x4B800000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const long double result = c.wide_result(arithmetic());
    const long double expected = single_value(c.expected_bits);
    EXPECT_EQ(result, expected) << std::hexfloat << result << " is not " << expected
                                << ": not the single, or extra bits beyond it";
  }
  EXPECT_EQ(arithmetic().take_fault(), Fault::none);
}

TEST_P(StoredSteps, TheDecimalConversionRoundsToDoubleBeforeSingle) {
  // 100000005960464479 × 10^-17 lies just above 1 + 2^-24, the midpoint of
  // the singles 1 and 1 + 2^-23 (by about 2^-56, far below half a double's
  // unit). Rounded to double it is that midpoint exactly, which rounds to the
  // even single, 1; a conversion that skips the double step (its value kept
  // in the wide register) rounds the wide value up to 1 + 2^-23 instead.
  for (bool negative : {false, true}) {
    SCOPED_TRACE(negative ? "negative" : "positive");
    const ConvertedDecimal c = arithmetic().decimal_to_single(100000005960464479u, -17, negative);
    EXPECT_FALSE(c.overflow);
    EXPECT_EQ(bits_of(c.value), negative ? 0xBF800000u : 0x3F800000u);
  }
}

}  // namespace
}  // namespace loncalc::runtime
