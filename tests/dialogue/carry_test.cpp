// The fast carry against the loop as the dialogue states it, bit for bit, on
// both back-ends.
#include "dialogue/carry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/backends.hpp"
#include "support/carry_reference.hpp"

namespace loncalc::dialogue {
namespace {

using runtime::Arithmetic;
using runtime::bits_of;
using runtime::Single;
using test::Carried;
using test::literal_carry;
using test::Shown;

constexpr Single kTop = 3.40282347e38f;

// The fast carry from (smaller, larger) against an outcome of the literal loop.
::testing::AssertionResult fast_gives(Arithmetic& arithmetic, Single smaller, Single larger,
                                      const Carried& expected) {
  Single s = smaller;
  Single l = larger;
  carry(arithmetic, s, l);
  if (bits_of(s) == bits_of(expected.smaller) && bits_of(l) == bits_of(expected.larger))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "from (" << Shown{smaller} << ", " << Shown{larger} << "): expected ("
         << Shown{expected.smaller} << ", " << Shown{expected.larger} << "), fast carry gave ("
         << Shown{s} << ", " << Shown{l} << ")";
}

::testing::AssertionResult fast_matches_literal(Arithmetic& arithmetic, Single smaller,
                                                Single larger) {
  return fast_gives(arithmetic, smaller, larger, literal_carry(arithmetic, smaller, larger));
}

// ---------------------------------------------------------------------------
// Outcomes worked out from the rules of the loop by hand.

struct KnownCarry {
  Single smaller, larger;
  Single want_smaller, want_larger;
  std::int64_t want_passes;
  const char* why;
};

const KnownCarry kKnownCarries[] = {
    {75000000, 0, 4, 1241780, 1241780, "64 per pass at 67108928 and up: not 1,250,000 passes"},
    {1241780, 0, 20, 20696, 20696, "the minutes carry after it"},
    {60, 0, 0, 1, 1, "exactly 60 is carried"},
    {450, 75, 30, 82, 7, "7 passes from 450"},
    {1125, 0, 45, 18, 18, "18 passes"},
    {3600, 0, 0, 60, 60, "60 passes"},
    {59.99985122680664f, 0, 59.99985122680664f, 0, 0, "below 60: untouched"},
    {59.999996f, 7, 59.999996f, 7, 0, "the single value just below 60"},
    {-61.5f, 3, -61.5f, 3, 0, "negative values are not carried"},
    {-kTop, 2, -kTop, 2, 0, "the most negative value"},
    {0, -22.5f, 0, -22.5f, 0, "zero"},
    {120.5f, 0.25f, 0.5f, 2.25f, 2, "fractions move along exactly"},
    // 2^26 + 64 loses 64 to 2^26, which is 4 above a multiple of 60.
    {67108928, 0, 4, 1118482, 1118482, "67108928 takes away 64 once"},
    // 2^26 + 72 is an odd multiple of 8: 56 once to 2^26 + 16, then exact
    // steps from 2^26 - 44 = 67108820 (20 above a multiple of 60).
    {67108936, 0, 20, 1118482, 1118482, "an odd multiple of 8 loses 56 first"},
    {1073741952, 5, 1073741952, 6, 1, "adding -60 rounds back: the loop ends with that pass"},
    {kTop, -2, kTop, -1, 1, "the largest value sticks too"},
    {120, 16777215, 0, 16777216, 2, "1 added at 2^24 rounds back (ties to even)"},
    {180, 16777218, 0, 16777220, 3, "an odd multiple of 2 at 2^24 moves by 2 once"},
    {120, 33554432, 0, 33554432, 2, "from 2^25 adding 1 changes nothing"},
    {120, -16777218, 0, -16777215, 2, "below -2^24 the first sum rounds up to -2^24"},
    {120, -33554432, 0, -33554432, 2, "-2^25 + 1 rounds back to -2^25"},
};

TEST(CarryKnownOutcomes, LiteralLoopAndFastCarryGiveTheWorkedOutResults) {
  for (auto& backend : test::available_arithmetics()) {
    for (const KnownCarry& k : kKnownCarries) {
      SCOPED_TRACE(std::string(backend.name) + ": " + k.why);
      const Carried literal = literal_carry(*backend.arithmetic, k.smaller, k.larger);
      EXPECT_EQ(bits_of(literal.smaller), bits_of(k.want_smaller)) << Shown{literal.smaller};
      EXPECT_EQ(bits_of(literal.larger), bits_of(k.want_larger)) << Shown{literal.larger};
      EXPECT_EQ(literal.passes, k.want_passes);
      EXPECT_TRUE(fast_gives(*backend.arithmetic, k.smaller, k.larger,
                             {k.want_smaller, k.want_larger, k.want_passes}));
    }
  }
}

// ---------------------------------------------------------------------------
// Starting values at and around every power of two.

// Larger values where adding 1 changes character: fractions, the ends of the
// exact integers at +-2^24, the sticking values from +-2^25, the extremes.
const Single kInterestingLarger[] = {
    0.0f,        -0.0f,      0.1f,     -0.7f,    1e-30f,    -1e-30f,   1e-45f,    2.5f,
    12345.68f,   -12345.68f, 16777210, 16777215, 16777216,  16777218,  -16777216, -16777218,
    -16777214,   33554430,   33554432, 33554436, -33554432, -33554436, -33554430, 8388607.5f,
    -8388607.5f, 1e30f,      -1e30f,   kTop,     -kTop,
};

// The values around 2^e: a few single values on either side, and 2^e moved by
// the steps of the loop.
std::vector<Single> around_power_of_two(int e, int neighbours) {
  const Single p = std::ldexp(1.0f, e);
  std::vector<Single> values{p};
  Single below = p;
  Single above = p;
  for (int i = 0; i < neighbours; ++i) {
    below = std::nextafter(below, 0.0f);
    above = std::nextafter(above, kTop);
    values.push_back(below);
    values.push_back(above);
  }
  for (double d : {-120.0, -64.0, -60.0, -56.0, -8.0, 8.0, 56.0, 60.0, 64.0, 72.0, 120.0})
    values.push_back(static_cast<Single>(std::ldexp(1.0, e) + d));
  return values;
}

// Up to 2^16 every neighbour meets every interesting larger value; above, as
// the literal loop grows with the value, each start meets one of them in
// turn. From 2^26 to 2^30 the starts cost millions of passes each: the
// trajectories below walk through those powers and check the states around
// them.
TEST(CarryBoundaries, AroundEveryPowerOfTwoUpTo2To25AndTheStickingOnes) {
  constexpr std::size_t kLargerCount = std::size(kInterestingLarger);
  for (auto& backend : test::available_arithmetics()) {
    Arithmetic& a = *backend.arithmetic;
    for (int e = 5; e <= 25; ++e) {
      const bool cheap = e <= 16;
      const std::vector<Single> starts = around_power_of_two(e, cheap ? 4 : 1);
      for (std::size_t i = 0; i < starts.size(); ++i) {
        if (cheap) {
          for (Single l : kInterestingLarger)
            ASSERT_TRUE(fast_matches_literal(a, starts[i], l)) << backend.name;
        } else {
          const Single l = kInterestingLarger[(i + static_cast<std::size_t>(e)) % kLargerCount];
          ASSERT_TRUE(fast_matches_literal(a, starts[i], l)) << backend.name;
        }
      }
    }
    // From 2^30 + 128 up adding -60 rounds back at once: one pass.
    for (int e : {30, 31, 40, 127}) {
      for (Single s : around_power_of_two(e, 4)) {
        if (s < 1073741952.0f) continue;  // those below walk the whole way down
        for (Single l : kInterestingLarger)
          ASSERT_TRUE(fast_matches_literal(a, s, l)) << backend.name;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Trajectories: one literal run from a start serves as the reference for every
// state it passes through, since the loop from any of them ends where the run
// ends. The states kept are those near a power of two (for either variable)
// and a random share of the rest.

struct Trajectory {
  const char* name;
  Single smaller;
  Single larger;
};

// Within `window` of a power of two of magnitude 64 or more.
bool near_power_of_two(Single v, float window) {
  const float m = std::fabs(v);
  if (!(m >= 64.0f) || m > 0x1p100f) return false;
  const float p = std::ldexp(1.0f, std::ilogb(m));
  return m - p <= window || 2.0f * p - m <= window;
}

struct Walked {
  std::int64_t passes = 0;
  std::int64_t checked = 0;
};

Walked walk_and_check(Arithmetic& a, const Trajectory& t, std::uint64_t one_in) {
  std::mt19937_64 random(bits_of(t.smaller) * 31 + bits_of(t.larger));
  std::vector<std::pair<Single, Single>> kept{{t.smaller, t.larger}};
  // `larger` still moves while the previous pass changed it.
  bool first_pass = true;
  Single previous_larger = t.larger;
  const Carried end = literal_carry(a, t.smaller, t.larger, [&](Single s, Single l) {
    const bool larger_moving = first_pass || l != previous_larger;
    first_pass = false;
    previous_larger = l;
    const bool larger_near_edge =
        larger_moving && (near_power_of_two(l, 4) || std::fabs(std::fabs(l) - 0x1p24f) <= 512 ||
                          std::fabs(std::fabs(l) - 0x1p25f) <= 512);
    if (random() % one_in == 0 || near_power_of_two(s, 512) || larger_near_edge)
      kept.emplace_back(s, l);
  });
  kept.emplace_back(end.smaller, end.larger);  // the end: nothing left to carry
  Walked walked{end.passes, 0};
  for (auto [ks, kl] : kept) {
    EXPECT_TRUE(fast_gives(a, ks, kl, end)) << t.name;
    if (::testing::Test::HasFailure()) break;
    ++walked.checked;
  }
  return walked;
}

void PrintTo(const Trajectory& t, std::ostream* out) {
  *out << t.name;
}

class CarryTrajectory : public ::testing::TestWithParam<Trajectory> {};

TEST_P(CarryTrajectory, EveryKeptStateEndsWhereTheLiteralLoopEnds) {
  const Trajectory& t = GetParam();
  for (auto& backend : test::available_arithmetics()) {
    const Walked w = walk_and_check(*backend.arithmetic, t,
                                    static_cast<std::uint64_t>(6 * test::carry_sample_divisor()));
    RecordProperty(backend.name + "_passes", std::to_string(w.passes));
    RecordProperty(backend.name + "_checked", std::to_string(w.checked));
    std::printf("[ %s ] %s: %lld literal passes, %lld states checked\n", backend.name.c_str(),
                t.name, static_cast<long long>(w.passes), static_cast<long long>(w.checked));
  }
}

// 1073741824 is the arcseconds of the worst entry, 71582792 seconds of time
// times 15 rounded. The exact-step starts just below 2^26 are 4, 8, 16 and 32
// above a multiple of 60, so between them they pass exactly through every
// power of two from 2^6 to 2^25.
const Trajectory kTrajectories[] = {
    {"worst_entry_minutes_0", 0x1p30f, 0.0f},
    {"worst_entry_minutes_900", 0x1p30f, 900.0f},
    {"worst_entry_larger_below_minus_2_24", 0x1p30f, -16777218.0f},
    {"worst_entry_larger_fraction", 0x1p30f, 0.1f},
    {"odd_32s_below_2_29_larger_stuck_below_minus_2_25", 0x1p29f - 32, -33554436.0f},
    {"odd_16s_below_2_28_larger_near_2_24", 0x1p28f - 16, 16773119.0f},
    {"odd_8_below_2_27_larger_negative", 0x1p27f - 8, -1e6f},
    {"odd_8_above_2_26_plus_64_larger_fraction", 0x1p26f + 72, 0.75f},
    {"at_2_26_plus_64_larger_near_minus_2_24", 0x1p26f + 64, -16777215.0f},
    {"exact_residue_8_larger_minus_2_25", 0x1p26f - 56, -33554432.0f},
    {"exact_residue_16_larger_crossing_2_24", 0x1p26f - 48, 16777000.0f},
    {"exact_residue_32_larger_crossing_minus_2_24", 0x1p26f - 32, -16777218.0f},
    {"exact_residue_4_larger_fraction", 0x1p26f - 60, 0.1f},
    {"fractional_smaller", 8388607.5f, -4194303.75f},
    {"fractional_smaller_larger_fraction", 1000000.3f, 12345.678f},
};

INSTANTIATE_TEST_SUITE_P(Starts, CarryTrajectory, ::testing::ValuesIn(kTrajectories),
                         [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------
// Random pairs with a short literal loop and a larger value from every region.

Single random_larger(std::mt19937_64& random) {
  switch (random() % 6) {
    case 0:  // around +-2^24
      return (random() % 2 ? 1.0f : -1.0f) *
             static_cast<Single>(16777216 + static_cast<int>(random() % 400) - 200);
    case 1:  // around +-2^25
      return (random() % 2 ? 1.0f : -1.0f) *
             static_cast<Single>(33554432 + static_cast<int>(random() % 800) - 400);
    case 2:  // fractions of every size below 2^24
      return std::ldexp(std::uniform_real_distribution<float>(-1.0f, 1.0f)(random),
                        static_cast<int>(random() % 40) - 15);
    case 3:  // small integers, either sign
      return static_cast<Single>(static_cast<int>(random() % 20001) - 10000);
    default: {  // any finite bit pattern
      Single v;
      do v = runtime::single_from_bits(static_cast<std::uint32_t>(random()));
      while (!std::isfinite(v));
      return v;
    }
  }
}

Single random_short_smaller(std::mt19937_64& random) {
  switch (random() % 3) {
    case 0:
      return static_cast<Single>(static_cast<int>(random() % 3000) - 100);
    case 1:
      return std::uniform_real_distribution<float>(-10.0f, 3000.0f)(random);
    default:  // 60 and just around it
      return std::nextafter(60.0f, random() % 2 ? 0.0f : kTop) * (random() % 2 ? 1.0f : 2.0f);
  }
}

TEST(CarrySampledPairs, ShortLoopsWithLargerValuesFromEveryRegion) {
  const int pairs = 1000000 / test::carry_sample_divisor();
  for (auto& backend : test::available_arithmetics()) {
    std::mt19937_64 random(20261222);
    for (int i = 0; i < pairs; ++i) {
      const Single s = random_short_smaller(random);
      const Single l = random_larger(random);
      ASSERT_TRUE(fast_matches_literal(*backend.arithmetic, s, l)) << backend.name;
    }
  }
}

// ---------------------------------------------------------------------------
// The two carries in a row, as the dialogue makes them.

TEST(CarryChained, SecondsThenMinutesMatchTheLiteralLoops) {
  const int triples = 3000 / test::carry_sample_divisor();
  for (auto& backend : test::available_arithmetics()) {
    Arithmetic& a = *backend.arithmetic;
    std::mt19937_64 random(15);
    for (int i = 0; i < triples; ++i) {
      const Single seconds = static_cast<Single>(random() % 200000) * 0.25f;
      const Single minutes = static_cast<Single>(static_cast<int>(random() % 120000) - 20000);
      const Single degrees = random_larger(random);
      const Carried seconds_carried = literal_carry(a, seconds, minutes);
      const Carried minutes_carried = literal_carry(a, seconds_carried.larger, degrees);
      Single s = seconds, m = minutes, d = degrees;
      carry(a, s, m);
      carry(a, m, d);
      ASSERT_EQ(bits_of(s), bits_of(seconds_carried.smaller)) << Shown{seconds};
      ASSERT_EQ(bits_of(m), bits_of(minutes_carried.smaller)) << Shown{minutes};
      ASSERT_EQ(bits_of(d), bits_of(minutes_carried.larger)) << Shown{degrees};
    }
  }
}

}  // namespace
}  // namespace loncalc::dialogue
