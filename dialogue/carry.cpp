#include "dialogue/carry.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

// The carry moves 60 out of `smaller` and 1 into `larger` per pass, rounding
// each step to a single value. A worst entry takes about 16.8 million passes,
// so runs of passes whose outcome is known are made in one jump, and only the
// passes where the rounding changes character are made one by one through the
// arithmetic. Two facts make a jump exact:
//
// (1) Representable steps. If every value of a run is a multiple of 2^g whose
//     magnitude is at most 2^(24+g), every value is a single value (k * 2^g
//     with |k| <= 2^24), so each rounded step is the exact step.
//
// (2) Steps inside one binade. The single values in [2^e, 2^(e+1)] are exactly
//     the multiples of u = 2^(e-23) there, so a step from x = k*u whose exact
//     sum x + c also lies in that interval rounds to rne(k + c/u) * u, where
//     rne rounds to the nearest integer, ties to even. If c/u is not a half
//     integer, the change is rne(c/u) * u whatever k is. If it is (60/8 = 7.5),
//     the change depends only on whether k is even, and the step picks the
//     even neighbour, so every later step inside the interval starts from an
//     even k and makes the change that a step from an even k makes.
//
// The jump arithmetic runs on integers counted in units of 2^g and on doubles
// whose values need at most 27 significant bits, so it is exact.

namespace loncalc::dialogue {
namespace {

using runtime::Arithmetic;
using runtime::Single;

constexpr Single kThreshold = 60;
constexpr Single kStep = -60;
constexpr Single kUnit = 1;
constexpr int kStepLowestBit = 2;  // 60 = 15 * 2^2

constexpr std::int64_t kUnbounded = std::numeric_limits<std::int64_t>::max();

struct Pair {
  Single smaller;
  Single larger;
};

// A run of passes that can be made at once: how many, and the change that
// each of them makes to the variable.
struct Run {
  std::int64_t passes = 0;
  double change = 0;
};

// 2^n as a double, for -1022 <= n <= 1023.
double power_of_two(int n) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

// The exponent of the highest set bit of a nonzero finite v.
int highest_bit_exponent(Single v) {
  const runtime::SingleParts parts = runtime::parts_of(runtime::bits_of(v));
  return parts.exponent + 31 - std::countl_zero(parts.significand);
}

// The exponent of the lowest set bit of a nonzero finite v: v is an odd
// multiple of 2^result.
int lowest_bit_exponent(Single v) {
  const runtime::SingleParts parts = runtime::parts_of(runtime::bits_of(v));
  return parts.exponent + std::countr_zero(parts.significand);
}

// v in units of 2^g, for v a multiple of 2^g of fewer than 63 bits in those units.
std::int64_t units(double v, int g) {
  return static_cast<std::int64_t>(v * power_of_two(-g));
}

// Fact (1) for `smaller`: s and 60 are multiples of 2^g with g = min(lowest
// bit of s, 2), and so is every s - 60j. The values fall and stay at or above
// 0, so once the first difference is within 2^(24+g) all are, and the whole
// rest of the loop takes away exactly 60 per pass.
Run smaller_exact_run(Single s) {
  if (s > 0x1p27f) return {};  // far above 2^26 + 60, where the steps round
  const int g = std::min(lowest_bit_exponent(s), kStepLowestBit);
  const std::int64_t value = units(s, g);
  const std::int64_t step = units(-kStep, g);
  if (value - step > (std::int64_t{1} << 24)) return {};
  // Passes j = 0, 1, ... run while s - 60j >= 60.
  return {(value - step) / step + 1, kStep};
}

// Fact (2) for `smaller`, in a binade where the steps round (2^26 + 64 and
// up): the pass `previous` -> `current` must lie inside the binade [2^e,
// 2^(e+1)] of `current`, and, when 60 is an odd multiple of u/2 (the tie case),
// start from an even k. Then its change is the one every later pass inside the
// binade makes. A pass from v stays inside while v >= 2^e + 60, which also
// keeps the loop going.
Run smaller_binade_run(Single previous, Single current) {
  const int e = highest_bit_exponent(current);
  // No pass fits inside a binade below 2^6, and a value that still moves is
  // below 2^31 (the bound keeps the unit counts small).
  if (e < 6 || e > 40) return {};
  const double high = power_of_two(e + 1);
  const double entry = power_of_two(e) - kStep;
  if (previous > high || previous < entry || current < entry) return {};
  const int spacing = e - 23;  // u = 2^spacing
  const bool tie = kStepLowestBit == spacing - 1;
  if (tie && lowest_bit_exponent(previous) == spacing)
    return {};  // an odd k; the next pass settles it
  // Every value here is a multiple of 2^g: the values are multiples of the
  // spacing, 2^e + 60 is a multiple of 4.
  const int g = std::min(spacing, kStepLowestBit);
  const std::int64_t fall = units(double(previous) - double(current), g);
  if (fall <= 0) return {};
  return {units(double(current) - entry, g) / fall + 1, double(current) - double(previous)};
}

Run smaller_run(Single previous, Single current) {
  if (Run run = smaller_exact_run(current); run.passes > 0) return run;
  return smaller_binade_run(previous, current);
}

// Fact (1) for `larger`: l and 1 are multiples of 2^g with g = min(lowest bit
// of l, 0), and so is every l + j. The values rise, so the run is exact from a
// first value of at least -2^(24+g) while the sums stay at most 2^(24+g).
Run larger_exact_run(Single l) {
  if (l > 0x1p25f || l < -0x1p25f) return {};
  const int g = l == 0 ? 0 : std::min(lowest_bit_exponent(l), 0);
  if (g < -24) return {};  // |l| < 2^(24+g) <= 2^-1: l + 1 already exceeds the bound
  const std::int64_t bound = std::int64_t{1} << 24;
  const std::int64_t value = units(l, g);
  const std::int64_t step = units(kUnit, g);
  if (value < -bound || value + step > bound) return {};
  // Pass j (from l + j) stays exact while l + j + 1 <= 2^(24+g).
  return {(bound - value) / step, kUnit};
}

// A pass that left `larger` unchanged leaves it unchanged in every later pass:
// each of them adds 1 to the same value.
Run larger_run(Single previous, Single current) {
  if (Run run = larger_exact_run(current); run.passes > 0) return run;
  if (previous == current) return {kUnbounded, 0};
  return {};
}

Pair jump(const Pair& from, std::int64_t passes, const Run& smaller, const Run& larger) {
  const auto count = static_cast<double>(passes);
  // Both results are values of the literal sequence, so they are single values
  // and the conversions are exact.
  return {static_cast<Single>(double(from.smaller) + count * smaller.change),
          static_cast<Single>(double(from.larger) + count * larger.change)};
}

}  // namespace

void carry(Arithmetic& arithmetic, Single& smaller, Single& larger) {
  Pair current{smaller, larger};
  while (current.smaller >= kThreshold) {
    const Pair previous = current;
    current = {arithmetic.add(previous.smaller, kStep), arithmetic.add(previous.larger, kUnit)};
    // From 1073741952 up adding -60 rounds back to the same value, so the loop
    // would never end: it ends with the pass that left the value unchanged.
    if (current.smaller == previous.smaller || current.smaller < kThreshold) break;
    const Run smaller_part = smaller_run(previous.smaller, current.smaller);
    const Run larger_part = larger_run(previous.larger, current.larger);
    const std::int64_t passes = std::min(smaller_part.passes, larger_part.passes);
    if (passes > 0) current = jump(current, passes, smaller_part, larger_part);
  }
  smaller = current.smaller;
  larger = current.larger;
}

}  // namespace loncalc::dialogue
