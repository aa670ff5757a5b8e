/*
 * Reads the divisor once, on the first call, and keeps it for the whole run, so a later change of
 * the environment has no effect.
 */
#include "support/sample_size.hpp"

#include <cstdlib>

namespace loncalc::test {

int sample_divisor() {
  static const int divisor = [] {
    const char* text = std::getenv("LONCALC_SAMPLE_DIVISOR");
    if (text == nullptr || *text == '\0') return 1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // An overflowing number comes back as LONG_MAX, fails the upper bound and gives 1.
    return *end == '\0' && value >= 1 && value <= 1'000'000 ? static_cast<int>(value) : 1;
  }();
  return divisor;
}

int samples(int full) {
  const int reduced = full / sample_divisor();
  return reduced < 1 ? 1 : reduced;
}

}  // namespace loncalc::test
