// The number text against the exact references on a large sample: random
// values of every binade, the values around each power of ten, and every
// value whose expansion ties at the 17th or the 8th digit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/number_text.hpp"
#include "support/number_text_fast_reference.hpp"
#include "support/number_text_reference.hpp"
#include "support/sample_size.hpp"

namespace loncalc::console {
namespace {

// The sanitizer builds run the same checks on a thinned sample.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizerThinning = 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kSanitizerThinning = 20;
#else
constexpr int kSanitizerThinning = 1;
#endif
#else
constexpr int kSanitizerThinning = 1;
#endif

// Every n-th value of the samples is checked.
int thinning() {
  return kSanitizerThinning * loncalc::test::sample_divisor();
}

using Bits = std::uint32_t;
constexpr Bits kSignBit = 0x80000000u;

float single(Bits b) {
  return std::bit_cast<float>(b);
}
Bits bits(float f) {
  return std::bit_cast<Bits>(f);
}

// Every other case negative, so that both signs meet every kind of case.
void add_alternating_sign(std::vector<Bits>& out, Bits magnitude) {
  out.push_back(out.size() % 2 == 0 ? magnitude : magnitude | kSignBit);
}

// Random significands in each of the 254 binades and among the subnormals,
// random signs, plus both ends of each binade in both signs.
std::vector<Bits> random_in_every_binade(int per_binade) {
  std::mt19937_64 random(20261222);
  std::vector<Bits> out;
  for (Bits biased = 0; biased <= 254; ++biased) {
    for (Bits end : {0x000000u, 0x000001u, 0x7FFFFEu, 0x7FFFFFu}) {
      out.push_back(biased << 23 | end);
      out.push_back(biased << 23 | end | kSignBit);
    }
    for (int i = 0; i < per_binade; ++i) {
      const auto r = random();
      out.push_back(biased << 23 | static_cast<Bits>(r & 0x7FFFFF) |
                    static_cast<Bits>(r >> 32 & kSignBit));
    }
  }
  return out;
}

// The single nearest to 10^k for every k in range, and 32 neighbours on each
// side: where the digits are all nines or a one and zeros, and the notation
// changes.
std::vector<Bits> around_powers_of_ten() {
  std::vector<Bits> out;
  for (int k = -45; k <= 38; ++k) {
    const Bits nearest = bits(std::strtof(("1e" + std::to_string(k)).c_str(), nullptr));
    for (int d = -32; d <= 32; ++d) {
      const std::int64_t b = static_cast<std::int64_t>(nearest) + d;
      if (b <= 0 || b >= 0x7F800000) continue;
      out.push_back(static_cast<Bits>(b));
      out.push_back(static_cast<Bits>(b) | kSignBit);
    }
  }
  return out;
}

std::uint64_t power(std::uint64_t base, int k) {
  std::uint64_t p = 1;
  for (int i = 0; i < k; ++i) p *= base;
  return p;
}

// Every single value m * 2^-k (m odd, below 2^24) whose exact expansion
// m * 5^k has exactly `digits` significant digits, so that it ends in a 5 at
// that digit. `also_integers` adds the odd integers of that many digits that
// end in 5 (k = 0).
std::vector<Bits> exact_ties(int digits, bool also_integers) {
  const std::uint64_t low = power(10, digits - 1);
  const std::uint64_t high = low * 10;
  std::vector<Bits> out;
  std::uint64_t seen = 0;
  for (int k = also_integers ? 0 : 1; power(5, k) < high; ++k) {
    const std::uint64_t p = power(5, k);
    const std::uint64_t first = std::max<std::uint64_t>((low + p - 1) / p | 1, 1);
    const std::uint64_t last = std::min<std::uint64_t>((high - 1) / p, (1u << 24) - 1);
    for (std::uint64_t m = first; m <= last; m += 2) {
      if (k == 0 && m % 5 != 0) continue;
      if (seen++ % static_cast<std::uint64_t>(thinning()) != 0) continue;
      add_alternating_sign(out, bits(std::ldexp(static_cast<float>(m), -k)));
    }
  }
  return out;
}

// The singles nearest to decimal ties of the 8th digit, D * 10^j with D of
// eight digits ending in 5, and their neighbours, for every decade of the
// range: the values that come closest to a tie without being one.
std::vector<Bits> near_eighth_digit_ties(int per_decade) {
  std::mt19937_64 random(5);
  std::uniform_int_distribution<int> leading(1'000'000, 9'999'999);
  std::vector<Bits> out;
  for (int j = -52; j <= 31; ++j) {
    for (int i = 0; i < per_decade; ++i) {
      const std::string decimal = std::to_string(leading(random)) + "5e" + std::to_string(j);
      const Bits nearest = bits(std::strtof(decimal.c_str(), nullptr));
      for (Bits b : {nearest - 1, nearest, nearest + 1}) {
        if (b == 0 || b >= 0x7F800000) continue;
        add_alternating_sign(out, b);
      }
    }
  }
  return out;
}

struct Mismatch {
  Bits bits;
  std::string got;
  std::string want;
};

// The differences of one text from the GMP reference's.
struct Differences {
  std::size_t count = 0;
  std::vector<Mismatch> first;  // the first few, to show

  void note(Bits b, const std::string& got, const std::string& want) {
    if (got == want) return;
    if (first.size() < 10) first.push_back({b, got, want});
    ++count;
  }
  void merge(Differences&& other) {
    count += other.count;
    for (auto& m : other.first) {
      if (first.size() < 10) first.push_back(std::move(m));
    }
  }
};

std::string describe(const Differences& d) {
  std::ostringstream out;
  out << d.count << " values differ";
  for (const Mismatch& m : d.first) {
    out << "\n  bits " << std::hex << m.bits << std::dec << ": got \"" << m.got << "\", want \""
        << m.want << "\"";
  }
  return out.str();
}

struct Agreement {
  std::size_t compared = 0;
  Differences program;         // the program's number text
  Differences fast_reference;  // the reference of the exhaustive check
};

// Both texts of every value against the GMP reference, on several threads.
Agreement compare_with_reference(const std::vector<Bits>& values) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  Agreement total;
  std::mutex merge;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      Agreement part;
      for (std::size_t i = t; i < values.size(); i += threads) {
        const float v = single(values[i]);
        const std::string want = test::reference_number_text(v);
        part.program.note(values[i], number_text(v), want);
        part.fast_reference.note(values[i], test::fast_reference_number_text(v), want);
        ++part.compared;
      }
      std::lock_guard lock(merge);
      total.compared += part.compared;
      total.program.merge(std::move(part.program));
      total.fast_reference.merge(std::move(part.fast_reference));
    });
  }
  for (auto& thread : pool) thread.join();
  return total;
}

void expect_agreement(const std::vector<Bits>& values) {
  const Agreement a = compare_with_reference(values);
  EXPECT_EQ(a.compared, values.size());
  EXPECT_EQ(a.program.count, 0u) << describe(a.program);
  EXPECT_EQ(a.fast_reference.count, 0u) << "fast reference: " << describe(a.fast_reference);
}

TEST(NumberTextSample, RandomValuesOfEveryBinade) {
  const auto values = random_in_every_binade(40'000 / thinning());
  if (thinning() == 1) {
    EXPECT_GE(values.size(), 10'000'000u);
  }
  expect_agreement(values);
}

TEST(NumberTextSample, AroundPowersOfTen) {
  expect_agreement(around_powers_of_ten());
}

bool holds_magnitude(const std::vector<Bits>& values, float magnitude) {
  return std::any_of(values.begin(), values.end(),
                     [&](Bits b) { return (b & ~kSignBit) == bits(magnitude); });
}

TEST(NumberTextSample, TiesAtTheSeventeenthDigit) {
  const auto values = exact_ties(17, false);
  // 8388609 / 2^13 = 1024.0001220703125, seventeen digits.
  if (thinning() == 1) {
    EXPECT_TRUE(holds_magnitude(values, std::ldexp(8388609.0f, -13)));
  }
  expect_agreement(values);
}

TEST(NumberTextSample, TiesAtTheEighthDigit) {
  const auto values = exact_ties(8, true);
  if (thinning() == 1) {
    EXPECT_TRUE(holds_magnitude(values, 1234567.5f));
    EXPECT_TRUE(holds_magnitude(values, 12345675.0f));
    EXPECT_TRUE(holds_magnitude(values, 123456.25f));
  }
  expect_agreement(values);
}

TEST(NumberTextSample, NearTiesAtTheEighthDigit) {
  expect_agreement(near_eighth_digit_ties(20'000 / thinning()));
}

}  // namespace
}  // namespace loncalc::console
