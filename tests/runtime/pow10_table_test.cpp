// The generated factors of the decimal conversion against the same values
// computed independently on GMP integers.
#include <gtest/gtest.h>

#include "runtime/pow10.hpp"
#include "support/numeric_reference.hpp"

namespace loncalc::runtime {
namespace {

TEST(Pow10Table, EveryFactorIsTheNearestExtendedValue) {
  int present = 0;
  for (int reciprocal = 0; reciprocal < 2; ++reciprocal) {
    for (int k = 0; k < 3; ++k) {
      for (int d = 1; d < 8; ++d) {
        int n = d * (k == 0 ? 1 : k == 1 ? 8 : 64);
        // Only these factors can be needed: E is limited to -346..314.
        bool needed = k < 2 || d <= (reciprocal ? 5 : 4);
        const Pow10Factor& f = pow10_factor(reciprocal != 0, k, d);
        SCOPED_TRACE(::testing::Message() << "10^" << (reciprocal ? "-" : "") << n);
        if (!needed) {
          EXPECT_EQ(f.significand, 0u);
          continue;
        }
        ++present;
        loncalc::test::ReferenceFactor expected =
            loncalc::test::reference_pow10(reciprocal ? -n : n);
        EXPECT_EQ(f.significand, expected.significand);
        EXPECT_EQ(f.exponent, expected.exponent);
        EXPECT_NE(f.significand >> 63, 0u) << "normalised";
      }
    }
  }
  EXPECT_EQ(present, 37);
}

TEST(Pow10Table, KnownValues) {
  // Powers up to 10^27 are exact with a 64-bit significand.
  EXPECT_EQ(pow10_factor(false, 0, 1).significand, 0xA000000000000000u);
  EXPECT_EQ(pow10_factor(false, 0, 1).exponent, -60);
  // 10^-1 = 0.CCCC...(hex): the bit after the 64th is 1 with more behind, so it rounds up.
  EXPECT_EQ(pow10_factor(true, 0, 1).significand, 0xCCCCCCCCCCCCCCCDu);
  EXPECT_EQ(pow10_factor(true, 0, 1).exponent, -67);
}

}  // namespace
}  // namespace loncalc::runtime
