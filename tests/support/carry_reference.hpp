#pragma once
// The carry as the dialogue states it, one pass at a time: the reference
// that the fast carry is checked against and measured beside. Header-only, so
// that the benchmarks use it too.
#include <cstdint>
#include <ostream>

#include "runtime/arithmetic.hpp"
#include "support/sample_size.hpp"

namespace loncalc::test {

using runtime::Single;

struct Carried {
  Single smaller = 0;
  Single larger = 0;
  std::int64_t passes = 0;
};

// While smaller >= 60: smaller = smaller + (-60), larger = larger + 1, each
// rounded and stored. A pass whose step leaves smaller unchanged would repeat
// for ever; the loop ends with it (it still adds its 1 to larger).
// `before_pass(smaller, larger)` sees the state at the start of every pass.
template <typename BeforePass>
Carried literal_carry(runtime::Arithmetic& arithmetic, Single smaller, Single larger,
                      BeforePass&& before_pass) {
  Carried out{smaller, larger, 0};
  while (out.smaller >= 60) {
    before_pass(out.smaller, out.larger);
    const Single next = arithmetic.add(out.smaller, -60);
    out.larger = arithmetic.add(out.larger, 1);
    ++out.passes;
    const bool unchanged = next == out.smaller;
    out.smaller = next;
    if (unchanged) break;
  }
  return out;
}

inline Carried literal_carry(runtime::Arithmetic& arithmetic, Single smaller, Single larger) {
  return literal_carry(arithmetic, smaller, larger, [](Single, Single) {});
}

// A single value with its bit pattern, for failure messages.
struct Shown {
  Single v;
};
inline std::ostream& operator<<(std::ostream& out, Shown s) {
  const auto precision = out.precision(9);
  out << s.v << " [" << std::hex << runtime::bits_of(s.v) << std::dec << "]";
  out.precision(precision);
  return out;
}

// The sanitizer build runs the same checks on fewer samples.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSanitizerDivisor = 16;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kSanitizerDivisor = 16;
#else
inline constexpr int kSanitizerDivisor = 1;
#endif
#else
inline constexpr int kSanitizerDivisor = 1;
#endif

// The sampling of the long checks: the sanitizer's divisor times the one the
// environment asks for.
inline int carry_sample_divisor() {
  return kSanitizerDivisor * sample_divisor();
}

}  // namespace loncalc::test
