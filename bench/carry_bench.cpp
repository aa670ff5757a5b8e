// The dialogue's two carries (seconds into minutes, then minutes into degrees)
// for an ordinary entry and for the worst one below the sticking bound, on
// each arithmetic back-end. The literal loop is measured beside them for the
// entries where it is affordable.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <memory>

#include "dialogue/carry.hpp"

namespace {

using loncalc::runtime::Arithmetic;
using loncalc::runtime::Single;

std::unique_ptr<Arithmetic> backend(bool software) {
  return software || !loncalc::runtime::machine_has_extended()
             ? loncalc::runtime::make_software_arithmetic()
             : loncalc::runtime::make_machine_arithmetic();
}

void literal(Arithmetic& a, Single& smaller, Single& larger) {
  while (smaller >= 60) {
    const Single next = a.add(smaller, -60);
    larger = a.add(larger, 1);
    const bool unchanged = next == smaller;
    smaller = next;
    if (unchanged) break;
  }
}

// The inputs come through a volatile and the results leave as bit patterns:
// the benchmark library's register constraint does not carry a float through
// intact with this compiler.
template <void (*Carry)(Arithmetic&, Single&, Single&)>
void both_carries(benchmark::State& state, Single seconds_of_time, bool software) {
  auto arithmetic = backend(software);
  volatile Single arcseconds = arithmetic->multiply(seconds_of_time, 15);
  Single minutes = 0;
  Single degrees = 0;
  for (auto _ : state) {
    Single seconds = arcseconds;
    minutes = 0;
    degrees = 0;
    Carry(*arithmetic, seconds, minutes);
    Carry(*arithmetic, minutes, degrees);
    benchmark::DoNotOptimize(std::bit_cast<std::uint32_t>(seconds));
    benchmark::DoNotOptimize(std::bit_cast<std::uint32_t>(minutes));
    benchmark::DoNotOptimize(std::bit_cast<std::uint32_t>(degrees));
  }
  state.counters["degrees"] = degrees;
  state.counters["arcminutes"] = minutes;
}

void fast(Arithmetic& a, Single& smaller, Single& larger) {
  loncalc::dialogue::carry(a, smaller, larger);
}

void fast_carries(benchmark::State& state, Single seconds_of_time, bool software) {
  both_carries<fast>(state, seconds_of_time, software);
}
void literal_carries(benchmark::State& state, Single seconds_of_time, bool software) {
  both_carries<literal>(state, seconds_of_time, software);
}

BENCHMARK_CAPTURE(fast_carries, ordinary_4s_machine, 4.0f, false);
BENCHMARK_CAPTURE(fast_carries, ordinary_4s_software, 4.0f, true);
BENCHMARK_CAPTURE(fast_carries, worst_71582792s_machine, 71582792.0f, false);
BENCHMARK_CAPTURE(fast_carries, worst_71582792s_software, 71582792.0f, true);
BENCHMARK_CAPTURE(fast_carries, table_5000000s_machine, 5000000.0f, false);
BENCHMARK_CAPTURE(fast_carries, table_5000000s_software, 5000000.0f, true);
BENCHMARK_CAPTURE(literal_carries, ordinary_4s_machine, 4.0f, false);
BENCHMARK_CAPTURE(literal_carries, ordinary_4s_software, 4.0f, true);
BENCHMARK_CAPTURE(literal_carries, table_5000000s_machine, 5000000.0f, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(literal_carries, table_5000000s_software, 5000000.0f, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(literal_carries, worst_71582792s_machine, 71582792.0f, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
