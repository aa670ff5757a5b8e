// The number text of every finite single value (both signs, subnormals,
// zeros) against the GMP reference and the fast reference.
//
//   number_text_exhaustive [threads] [first last]
//
// threads defaults to the number of hardware threads; first and last (hex bit
// patterns) limit the run to a range. Exit code 0 when every value agrees.
//
// It also shows how close the values come to a half at the 8th digit, from
// the 17 digits that the rounding looks at: the tail t is digits 8 to 17 as
// one number. Below the half (t < 5000000000) a value whose t is 4999999995
// or more is one whose 7 digits are decided by the rounding to 16 digits
// first (rounding straight to 7 would give one less); above it, values with
// t from 5000000000 and more digits after are near ties that are not exact.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/number_text.hpp"
#include "support/number_text_fast_reference.hpp"
#include "support/number_text_reference.hpp"

namespace {

using Bits = std::uint32_t;
using loncalc::test::DecimalDigits;

constexpr std::int64_t kHalf = 5'000'000'000;  // digits 8 to 17 of a half at the 8th
constexpr std::size_t kShown = 8;

struct Finding {
  Bits bits;
  std::string program;
  std::string reference;
  std::string fast_reference;
};

// The values nearest to the half on one side, nearest first.
struct Closest {
  std::vector<std::pair<std::int64_t, Bits>> values;  // (distance, bits)

  void offer(std::int64_t distance, Bits b) {
    if (values.size() == kShown && distance >= values.back().first) return;
    values.insert(std::upper_bound(values.begin(), values.end(), std::make_pair(distance, b)),
                  {distance, b});
    if (values.size() > kShown) values.pop_back();
  }
  void merge(const Closest& other) {
    for (const auto& [distance, b] : other.values) offer(distance, b);
  }
};

struct Tally {
  std::uint64_t checked = 0;
  std::uint64_t program_differs = 0;
  std::uint64_t fast_reference_differs = 0;
  std::vector<Finding> differences;  // the first few
  Closest below_half;
  Closest above_half;  // not exact ties
};

bool finite(Bits b) {
  return (b & 0x7F800000u) != 0x7F800000u;
}

std::int64_t tail_digits(const DecimalDigits& d) {
  std::int64_t t = 0;
  for (std::size_t i = 7; i < 17; ++i) t = t * 10 + (i < d.digits.size() ? d.digits[i] - '0' : 0);
  return t;
}

void note_nearness(Bits b, const DecimalDigits& d, Tally& t) {
  const std::int64_t tail = tail_digits(d);
  if (tail < kHalf) {
    t.below_half.offer(kHalf - tail, b);
  } else if (d.digits.size() > 17) {
    t.above_half.offer(tail - kHalf, b);
  }
}

void check(Bits b, Tally& t) {
  const float v = std::bit_cast<float>(b);
  const std::string program = loncalc::console::number_text(v);
  const std::string reference = loncalc::test::reference_number_text(v);
  std::string fast = " 0";
  if (v != 0) {
    const DecimalDigits digits = loncalc::test::leading_decimal_digits(v);
    fast = loncalc::test::number_text_from_digits(digits, std::signbit(v));
    if (!std::signbit(v)) note_nearness(b, digits, t);
  }
  ++t.checked;
  const bool program_wrong = program != reference;
  const bool fast_wrong = fast != reference;
  t.program_differs += program_wrong;
  t.fast_reference_differs += fast_wrong;
  if ((program_wrong || fast_wrong) && t.differences.size() < 20) {
    t.differences.push_back({b, program, reference, fast});
  }
}

void show_closest(const char* title, const Closest& c) {
  std::printf("%s:\n", title);
  for (const auto& [distance, b] : c.values) {
    const float v = std::bit_cast<float>(b);
    const DecimalDigits d = loncalc::test::exact_decimal_expansion(v);
    std::printf("  %08x distance %lld, digits %.20s (first at 10^%d), \"%s\"\n", b,
                static_cast<long long>(distance), d.digits.c_str(), d.exponent,
                loncalc::console::number_text(v).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::uint64_t first = 0;
  std::uint64_t last = 0xFFFFFFFFu;
  if (argc >= 2) threads = static_cast<unsigned>(std::max(1L, std::strtol(argv[1], nullptr, 10)));
  if (argc >= 4) {
    first = std::strtoull(argv[2], nullptr, 16);
    last = std::min<std::uint64_t>(std::strtoull(argv[3], nullptr, 16), 0xFFFFFFFFu);
  }
  if (first > last) {
    std::fprintf(stderr, "empty range\n");
    return 2;
  }

  constexpr std::uint64_t kChunk = 1 << 20;
  std::atomic<std::uint64_t> next{first};
  std::atomic<std::uint64_t> done{0};
  Tally total;
  std::mutex merge;
  const auto start = std::chrono::steady_clock::now();

  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      Tally part;
      for (;;) {
        const std::uint64_t from = next.fetch_add(kChunk);
        if (from > last) break;
        const std::uint64_t to = std::min(from + kChunk - 1, last);
        for (std::uint64_t b = from; b <= to; ++b) {
          if (finite(static_cast<Bits>(b))) check(static_cast<Bits>(b), part);
        }
        done += to - from + 1;
      }
      std::lock_guard lock(merge);
      total.checked += part.checked;
      total.program_differs += part.program_differs;
      total.fast_reference_differs += part.fast_reference_differs;
      for (auto& f : part.differences) {
        if (total.differences.size() < 20) total.differences.push_back(std::move(f));
      }
      total.below_half.merge(part.below_half);
      total.above_half.merge(part.above_half);
    });
  }

  const std::uint64_t span = last - first + 1;
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double reported = 0;
  while (done.load() < span) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (seconds() - reported >= 30) {
      reported = seconds();
      std::fprintf(stderr, "%.1f%% of the patterns after %.0f s\n",
                   100.0 * static_cast<double>(done.load()) / static_cast<double>(span), reported);
    }
  }
  for (auto& thread : pool) thread.join();

  std::printf("range %08llx..%08llx, %u threads, %.1f s\n", static_cast<unsigned long long>(first),
              static_cast<unsigned long long>(last), threads, seconds());
  std::printf("finite values checked: %llu\n", static_cast<unsigned long long>(total.checked));
  std::printf("program differs from the GMP reference: %llu\n",
              static_cast<unsigned long long>(total.program_differs));
  std::printf("fast reference differs from the GMP reference: %llu\n",
              static_cast<unsigned long long>(total.fast_reference_differs));
  for (const Finding& f : total.differences) {
    std::printf("  %08x program \"%s\" reference \"%s\" fast reference \"%s\"\n", f.bits,
                f.program.c_str(), f.reference.c_str(), f.fast_reference.c_str());
  }
  show_closest("closest below a half at the 8th digit (distance in units of the 17th digit)",
               total.below_half);
  show_closest("closest above a half at the 8th digit, exact ties left out", total.above_half);
  return total.program_differs == 0 && total.fast_reference_differs == 0 ? 0 : 1;
}
