// The number text of every finite single value (both signs, subnormals,
// zeros) against the GMP reference and the fast reference.
//
//   number_text_exhaustive [threads] [first last]
//
// threads defaults to the number of hardware threads; first and last (hex bit
// patterns) limit the run to a range. Exit code 0 when every value agrees.
// It also lists the values whose 7 digits depend on the rounding to 16 digits
// first (digits 8 to 16 are 499999999 and the 17th is 5 or more): rounding
// the exact value to 7 digits at once would give them one less.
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

struct Finding {
  Bits bits;
  std::string program;
  std::string reference;
  std::string fast_reference;
};

struct Tally {
  std::uint64_t checked = 0;
  std::uint64_t program_differs = 0;
  std::uint64_t fast_reference_differs = 0;
  std::vector<Finding> differences;      // the first few
  std::vector<Bits> decided_at_sixteen;  // all of them
};

bool finite(Bits b) {
  return (b & 0x7F800000u) != 0x7F800000u;
}

bool decided_at_sixteen(const loncalc::testing::DecimalDigits& d) {
  return d.digits.size() >= 17 && d.digits.compare(7, 9, "499999999") == 0 && d.digits[16] >= '5';
}

void check(Bits b, Tally& t) {
  const float v = std::bit_cast<float>(b);
  const std::string program = loncalc::console::number_text(v);
  const std::string reference = loncalc::testing::reference_number_text(v);
  std::string fast = " 0";
  if (v != 0) {
    const auto digits = loncalc::testing::leading_decimal_digits(v);
    fast = loncalc::testing::number_text_from_digits(digits, std::signbit(v));
    if (decided_at_sixteen(digits)) t.decided_at_sixteen.push_back(b);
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
      total.decided_at_sixteen.insert(total.decided_at_sixteen.end(),
                                      part.decided_at_sixteen.begin(),
                                      part.decided_at_sixteen.end());
    });
  }

  const std::uint64_t span = last - first + 1;
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  while (done.load() < span) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    static double reported = 0;
    if (seconds() - reported >= 30) {
      reported = seconds();
      std::fprintf(stderr, "%.1f%% of the patterns after %.0f s\n", 100.0 * done.load() / span,
                   reported);
    }
  }
  for (auto& thread : pool) thread.join();

  std::sort(total.decided_at_sixteen.begin(), total.decided_at_sixteen.end());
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
  std::printf("values whose 7 digits are decided by the rounding to 16 digits: %zu\n",
              total.decided_at_sixteen.size());
  for (Bits b : total.decided_at_sixteen) {
    const float v = std::bit_cast<float>(b);
    std::printf("  %08x %.17g \"%s\"\n", b, static_cast<double>(v),
                loncalc::testing::reference_number_text(v).c_str());
  }
  return total.program_differs == 0 && total.fast_reference_differs == 0 ? 0 : 1;
}
