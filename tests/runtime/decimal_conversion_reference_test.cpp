// The decimal conversion of each back-end against the exact reference on
// big integers (kept apart from the other arithmetic tests, which need no
// big integers, so that those run on a machine without GMP too).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "runtime/arithmetic.hpp"
#include "support/backends.hpp"
#include "support/numeric_reference.hpp"

namespace loncalc::runtime {
namespace {

class DecimalConversion : public ::testing::TestWithParam<test::Backend> {
 protected:
  void SetUp() override { arithmetic_ = test::make_backend(GetParam()); }
  Arithmetic& arithmetic() { return *arithmetic_; }

 private:
  std::unique_ptr<Arithmetic> arithmetic_;
};

INSTANTIATE_TEST_SUITE_P(Backends, DecimalConversion,
                         ::testing::ValuesIn(test::available_backends()), test::BackendTestName());

// At the edges of each range and on random significands and exponents.
TEST_P(DecimalConversion, MatchesExactReference) {
  auto check = [&](std::uint64_t m, int e, bool negative) {
    loncalc::test::ReferenceConversion expected =
        loncalc::test::reference_decimal_to_single(m, e, negative);
    ConvertedDecimal got = arithmetic().decimal_to_single(m, e, negative);
    ASSERT_EQ(got.overflow, expected.overflow) << m << "E" << e;
    ASSERT_EQ(arithmetic().take_fault(), expected.overflow ? Fault::overflow : Fault::none);
    if (!expected.overflow) {
      ASSERT_EQ(bits_of(got.value), expected.bits) << (negative ? "-" : "") << m << "E" << e;
    }
  };
  const std::uint64_t significands[] = {1,
                                        5,
                                        100000000000000000,
                                        123456789012345678,
                                        340282346638528859,
                                        340282356779733661,
                                        340282357000000000,
                                        179769313486231570,
                                        999999999999999999};
  for (std::uint64_t m : significands) {
    for (int e = -346; e <= 314; ++e) {
      check(m, e, false);
      check(m, e, true);
    }
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 200'000; ++i) {
    std::uint64_t m = 1 + random() % 999'999'999'999'999'999ULL;
    int e = -346 + static_cast<int>(random() % 661);
    check(m, e, (random() & 1) != 0);
  }
}

}  // namespace
}  // namespace loncalc::runtime
