// The two back-ends of the arithmetic: fixed cases through each, and a large
// random comparison of the two on every operation.
#include "runtime/arithmetic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "support/backends.hpp"

namespace loncalc::runtime {
namespace {

// Exponent field 0xFE with every fraction bit set, which is 2^128 - 2^104. The next bit pattern,
// 0x7F800000, is already infinity.
constexpr std::uint32_t kLargestSingle = 0x7F7FFFFFu;

// Steps toward positive infinity, so a negative argument would move toward zero. To step away from
// zero on the negative side, apply the sign after the call.
float next_up(float v) {
  return std::nextafter(v, std::numeric_limits<float>::infinity());
}

using test::Backend;

// Runs each TEST_P body once per listed back-end. Every run gets a new instance, so no fault
// recorded by one test can reach another.
class ArithmeticTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { arithmetic_ = test::make_backend(GetParam()); }
  Arithmetic& arithmetic() { return *arithmetic_; }

 private:
  std::unique_ptr<Arithmetic> arithmetic_;
};

INSTANTIATE_TEST_SUITE_P(Backends, ArithmeticTest, ::testing::ValuesIn(test::available_backends()),
                         test::BackendTestName());

// The expected value is kept as bits because `==` treats -0 and +0 as equal, and the sign of a
// zero product matters here.
struct ProductCase {
  float operand;
  std::uint32_t expected_bits;
};

TEST_P(ArithmeticTest, ProductsByFifteen) {
  // Up to the 59.99 row the products are exact: 75000000 lies above 2^26, where singles are 8
  // apart, and it is a multiple of 8. For 0x80000003 the sign bit stays and 3 × 15 = 45 gives
  // 0x2D.
  const ProductCase cases[] = {
      {1.5f, bits_of(22.5f)},
      {-1.5f, bits_of(-22.5f)},
      {0.0f, 0x00000000u},
      {-0.0f, 0x80000000u},
      {4.0f, bits_of(60.0f)},
      {5000000.0f, bits_of(75000000.0f)},
      // 59.99 as typed: the product, rounded once, is 899.85003662109375.
      {single_from_bits(0x426FF5C3u), 0x4460F667u},
      // Subnormal operands: 15 × 2^-149 stays subnormal and exact.
      {single_from_bits(0x00000001u), 0x0000000Fu},
      {single_from_bits(0x80000003u), 0x8000002Du},
      // A subnormal whose product is normal: 15 × 2^-128 = 1.875 × 2^-125.
      {single_from_bits(0x00200000u), 0x01700000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "operand bits 0x" << std::hex << bits_of(c.operand));
    EXPECT_EQ(bits_of(arithmetic().multiply(c.operand, 15.0f)), c.expected_bits);
    // Taken after every case so that a fault cannot carry over into the next one. Subnormal
    // results must record none.
    EXPECT_EQ(arithmetic().take_fault(), Fault::none);
  }
}

TEST_P(ArithmeticTest, ProductOverflowBoundary) {
  // The largest entry whose product by 15 is still finite, and its neighbour
  // above, which overflows; the same for negatives.
  const float last_finite = 2.2685489775901924e37f;
  // Near this operand singles are 2^101 apart and near the product 2^104, so one step up in the
  // operand moves the product by 15 × 2^101, or 1.875 of its own steps. That is enough to pass the
  // largest single.
  for (float sign : {1.0f, -1.0f}) {
    float product = arithmetic().multiply(sign * last_finite, 15.0f);
    EXPECT_TRUE(std::isfinite(product));
    // The product needs at most 24 + 4 significant bits and is exact in a double, so the cast to
    // float is the only rounding.
    EXPECT_EQ(product, static_cast<float>(static_cast<double>(sign * last_finite) * 15.0));
    EXPECT_EQ(arithmetic().take_fault(), Fault::none);

    float over = arithmetic().multiply(sign * next_up(last_finite), 15.0f);
    EXPECT_TRUE(std::isinf(over));
    EXPECT_EQ(arithmetic().take_fault(), Fault::overflow);
    EXPECT_EQ(arithmetic().take_fault(), Fault::none) << "a taken fault is cleared";
  }
  // `isinf` above accepts either sign; this case also fixes that a positive overflow gives
  // positive infinity.
  EXPECT_EQ(arithmetic().multiply(3e37f, 15.0f), std::numeric_limits<float>::infinity());
  EXPECT_EQ(arithmetic().take_fault(), Fault::overflow);
}

TEST_P(ArithmeticTest, SumsOfTheCarry) {
  struct SumCase {
    float a, b, expected;
  };
  // Above 2^26 singles are 8 apart: 67108928 - 60 = 67108868 lies midway between 67108864 and
  // 67108872 and goes to the even one, a loss of 64 instead of 60. At 2^30 the spacing is 128, so
  // 1073741952 - 60 rounds straight back to 1073741952, and subtracting 60 again would make no
  // progress.
  const SumCase cases[] = {
      {60.0f, -60.0f, 0.0f},
      {59.85003662109375f + 60.0f, -60.0f, 59.85003662109375f},
      {0.0f, 1.0f, 1.0f},
      // Above 2^24 the steps stop being exact (ties to even).
      {16777216.0f, 1.0f, 16777216.0f},
      {16777218.0f, 1.0f, 16777220.0f},
      {33554432.0f, 1.0f, 33554432.0f},
      {67108928.0f, -60.0f, 67108864.0f},
      {67108864.0f, -60.0f, 67108804.0f},
      {67108936.0f, -60.0f, 67108880.0f},  // an odd multiple of 8 loses only 56
      {1073741952.0f, -60.0f, 1073741952.0f},
      {-61.5f, 0.0f, -61.5f},
      {1e30f, 1e-30f, 1e30f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " + " << c.b);
    float oracle = static_cast<float>(static_cast<double>(c.a) + static_cast<double>(c.b));
    // Checks the table against double arithmetic before the back-end is judged, so a mistyped row
    // is not blamed on the back-end.
    ASSERT_EQ(bits_of(oracle), bits_of(c.expected)) << "the table itself is wrong";
    EXPECT_EQ(bits_of(arithmetic().add(c.a, c.b)), bits_of(c.expected));
    EXPECT_EQ(arithmetic().take_fault(), Fault::none);
  }
  // Only two negative zeros add up to -0. A sum of opposite signs that cancels gives +0 when
  // rounding to nearest, and only the bits can show this.
  EXPECT_EQ(bits_of(arithmetic().add(-0.0f, -0.0f)), 0x80000000u);
  EXPECT_EQ(bits_of(arithmetic().add(-0.0f, 0.0f)), 0x00000000u);
  EXPECT_EQ(bits_of(arithmetic().add(5.0f, -5.0f)), 0x00000000u);
  EXPECT_EQ(
      bits_of(arithmetic().add(single_from_bits(kLargestSingle), single_from_bits(kLargestSingle))),
      0x7F800000u);
  EXPECT_EQ(arithmetic().take_fault(), Fault::overflow);
}

TEST_P(ArithmeticTest, FloorHundredths) {
  struct FloorCase {
    float seconds;
    std::uint32_t expected_bits;
  };
  // The cut goes down, not toward zero: -0.123 becomes -12.3, then -13, then -0.13, and even the
  // smallest negative subnormal ends at -0.01. The largest single comes back unchanged and without
  // a fault, although 100 times it is beyond the single range, so the intermediate needs a wider
  // format. Cutting twice is not harmless: 59.85f is really about 59.8499985, which a second cut
  // would take to 59.84.
  const FloorCase cases[] = {
      {59.85003662109375f, bits_of(59.85f)},
      {0.29999998211860657f, bits_of(0.29f)},
      {-0.12300000339746475f, bits_of(-0.13f)},
      {-1e-30f, bits_of(-0.01f)},
      {1e-30f, 0x00000000u},
      {11.699951171875f, bits_of(11.69f)},
      {59.99985122680664f, bits_of(59.99f)},
      {-61.5f, bits_of(-61.5f)},
      {4.0f, bits_of(4.0f)},
      {0.0f, 0x00000000u},
      {-0.0f, 0x80000000u},
      {single_from_bits(0x00000001u), 0x00000000u},
      {single_from_bits(0x80000001u), bits_of(-0.01f)},
      {single_from_bits(kLargestSingle), kLargestSingle},
      {single_from_bits(0x80000000u | kLargestSingle), 0x80000000u | kLargestSingle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "seconds bits 0x" << std::hex << bits_of(c.seconds));
    EXPECT_EQ(bits_of(arithmetic().floor_hundredths(c.seconds)), c.expected_bits);
    EXPECT_EQ(arithmetic().take_fault(), Fault::none);
  }
}

TEST_P(ArithmeticTest, FromInteger) {
  struct IntegerCase {
    std::int32_t value;
    float expected;
  };
  // Integers beyond 2^24 may fall between two singles: 16777217 is midway and goes down to the
  // even 16777216, while 16777219 goes up to 16777220. 2147483647 rounds up to 2^31, which no
  // longer fits the integer type it came from. The last value is written as a difference because
  // 2147483648 is not an `int` literal.
  const IntegerCase cases[] = {
      {0, 0.0f},
      {-1, -1.0f},
      {32767, 32767.0f},
      {-32768, -32768.0f},
      {16777217, 16777216.0f},
      {16777219, 16777220.0f},
      {2147483647, 2147483648.0f},
      {-2147483647 - 1, -2147483648.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bits_of(arithmetic().from_integer(c.value)), bits_of(c.expected)) << c.value;
  }
  EXPECT_EQ(bits_of(arithmetic().from_integer(0)), 0u) << "zero is +0";
}

// Stricter than ordinary floating point, where infinity × 15 is simply infinity and a quiet NaN
// passes through without an invalid operation. Here either operand gives a NaN and records a
// fault.
TEST_P(ArithmeticTest, OperandsThatAreNotFiniteAreInvalid) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(arithmetic().multiply(inf, 15.0f)));
  EXPECT_EQ(arithmetic().take_fault(), Fault::invalid);
  EXPECT_TRUE(std::isnan(arithmetic().add(1.0f, nan)));
  EXPECT_EQ(arithmetic().take_fault(), Fault::invalid);
  EXPECT_TRUE(std::isnan(arithmetic().floor_hundredths(-inf)));
  EXPECT_EQ(arithmetic().take_fault(), Fault::invalid);
}

// Products and sums of two singles are exact in a double or rounded there
// harmlessly (53 >= 2·24 + 2 bits), and so is floor(s·100)/100: a double
// oracle checks each back-end on random operands of every binade.
TEST_P(ArithmeticTest, RandomOperandsRoundOnce) {
  // A fixed seed repeats the same operands on each run, so a failure can be reproduced.
  std::mt19937_64 random(20261222);
  // Draws raw bit patterns and rejects exponent field 0xFF, which holds the infinities and NaNs.
  // Drawing bits instead of values makes each remaining exponent equally likely, subnormals and
  // zeros included.
  auto finite = [&] {
    for (;;) {
      auto bits = static_cast<std::uint32_t>(random());
      if (((bits >> 23) & 0xFF) != 0xFF) return single_from_bits(bits);
    }
  };
  for (int i = 0; i < 1'000'000; ++i) {
    float a = finite(), b = finite();
    double exact_product = static_cast<double>(a) * static_cast<double>(b);
    float product = arithmetic().multiply(a, b);
    ASSERT_EQ(bits_of(product), bits_of(static_cast<float>(exact_product))) << a << " * " << b;
    // An infinite result and an overflow fault must come together. A product too small for a
    // single may shrink to a subnormal or to zero without any fault.
    ASSERT_EQ(arithmetic().take_fault(), std::isinf(product) ? Fault::overflow : Fault::none);

    float sum = arithmetic().add(a, b);
    ASSERT_EQ(bits_of(sum), bits_of(static_cast<float>(static_cast<double>(a) + b)))
        << a << " + " << b;
    ASSERT_EQ(arithmetic().take_fault(), std::isinf(sum) ? Fault::overflow : Fault::none);

    float cut = arithmetic().floor_hundredths(a);
    ASSERT_EQ(bits_of(cut),
              bits_of(static_cast<float>(std::floor(static_cast<double>(a) * 100) / 100)))
        << a;
    ASSERT_EQ(arithmetic().take_fault(), Fault::none);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Reads the x87 control word, which holds the unit's precision, rounding and exception masks.
// `volatile` keeps the compiler from merging two reads that look identical to it.
std::uint16_t x87_control_word() {
  std::uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
// The loaded word governs all later x87 work of this thread, so a caller has to put the former one
// back.
void set_x87_control_word(std::uint16_t cw) {
  asm volatile("fldcw %0" : : "m"(cw));
}

// Whatever control word the process has set, the machine back-end computes
// with 64-bit precision and rounding to nearest, and leaves the word as it
// found it.
TEST(MachineArithmetic, IgnoresAndKeepsTheProcessControlWord) {
  auto machine = test::make_backend(Backend::machine);
  if (!machine) GTEST_SKIP() << "no machine back-end here";
  auto software = test::make_backend(Backend::software);
  const std::uint16_t saved = x87_control_word();
  // Single precision with rounding toward zero; then double precision
  // rounding up; both with every exception masked.
  for (std::uint16_t foreign : {std::uint16_t{0x0C7F}, std::uint16_t{0x0A7F}}) {
    set_x87_control_word(foreign);
    // 10^17 × 10^-18 is 0.1, whose nearest single ends in CD. Rounding toward zero would end in
    // CC, so this value exposes the first foreign word.
    ConvertedDecimal tenth = machine->decimal_to_single(100000000000000000, -18, false);
    // The exact sum 16777217 is a tie that goes to the even 16777216. Rounding up would give
    // 16777218, which exposes the second foreign word.
    float sum = machine->add(16777216.0f, 1.0f);
    float cut = machine->floor_hundredths(59.85003662109375f);
    float product = machine->multiply(single_from_bits(0x426FF5C3u), 15.0f);
    std::uint16_t after = x87_control_word();
    // Restored before the first expectation, so neither the test framework nor the software
    // conversion used for comparison runs under the foreign word.
    set_x87_control_word(saved);
    EXPECT_EQ(after, foreign);
    EXPECT_EQ(bits_of(tenth.value), 0x3DCCCCCDu);
    EXPECT_EQ(bits_of(tenth.value),
              bits_of(software->decimal_to_single(100000000000000000, -18, false).value));
    EXPECT_EQ(sum, 16777216.0f);
    EXPECT_EQ(cut, 59.85f);
    EXPECT_EQ(bits_of(product), 0x4460F667u);
  }
}
#endif

// The two back-ends on millions of random operands: bit-identical results and
// the same faults, for every operation.
TEST(ArithmeticBackends, AgreeOnRandomOperands) {
  auto machine = test::make_backend(Backend::machine);
  if (!machine) GTEST_SKIP() << "no machine back-end here";
  auto software = test::make_backend(Backend::software);
  std::mt19937_64 random(1552);
  auto any_finite = [&] {
    for (;;) {
      auto bits = static_cast<std::uint32_t>(random());
      if (((bits >> 23) & 0xFF) != 0xFF) return single_from_bits(bits);
    }
  };
  // Takes the fault of both back-ends, which also clears them for the next operation. If the bits
  // differ the faults stay untaken, which does no harm because the assertion then ends the test.
  auto same = [&](float x, float y) {
    return bits_of(x) == bits_of(y) && machine->take_fault() == software->take_fault();
  };
  for (int i = 0; i < 4'000'000; ++i) {
    float a = any_finite(), b = any_finite();
    ASSERT_TRUE(same(machine->multiply(a, b), software->multiply(a, b))) << a << " * " << b;
    ASSERT_TRUE(same(machine->add(a, b), software->add(a, b))) << a << " + " << b;
    ASSERT_TRUE(same(machine->floor_hundredths(a), software->floor_hundredths(a))) << a;
    auto n = static_cast<std::int32_t>(random());
    ASSERT_TRUE(same(machine->from_integer(n), software->from_integer(n))) << n;
  }
  // Decimal conversions: significands of every length, exponents over the
  // whole limited range, both signs.
  for (int i = 0; i < 4'000'000; ++i) {
    // The length is drawn before the value, because a plain draw below 10^18 would have 18 digits
    // nine times out of ten. The largest limit, 10^18, still fits in 64 bits. The significand may
    // also be zero.
    int digits = 1 + static_cast<int>(random() % 18);
    std::uint64_t limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    std::uint64_t m = random() % limit;
    // The remainder runs from 0 to 660, giving exponents from -346 to 314 with both ends included.
    int e = -346 + static_cast<int>(random() % (314 + 346 + 1));
    bool negative = (random() & 1) != 0;
    ConvertedDecimal x = machine->decimal_to_single(m, e, negative);
    ConvertedDecimal y = software->decimal_to_single(m, e, negative);
    ASSERT_EQ(x.overflow, y.overflow) << m << "E" << e;
    // After an overflow only the flag and the recorded fault are compared, not the value.
    if (!x.overflow) {
      ASSERT_EQ(bits_of(x.value), bits_of(y.value)) << m << "E" << e;
    }
    ASSERT_EQ(machine->take_fault(), software->take_fault());
  }
}

}  // namespace
}  // namespace loncalc::runtime
