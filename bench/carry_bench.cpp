// The dialogue's two carries (seconds into minutes, then minutes into degrees)
// for an ordinary entry and for the worst one below the sticking bound, on
// each arithmetic back-end this machine has. The literal loop (the tests'
// reference) is measured beside them for the entries where it is affordable.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

#include "dialogue/carry.hpp"
#include "support/backends.hpp"
#include "support/carry_reference.hpp"

namespace {

using loncalc::runtime::Arithmetic;
using loncalc::runtime::Single;
using loncalc::test::Backend;

void fast(Arithmetic& a, Single& smaller, Single& larger) {
  loncalc::dialogue::carry(a, smaller, larger);
}

void literal(Arithmetic& a, Single& smaller, Single& larger) {
  const loncalc::test::Carried carried = loncalc::test::literal_carry(a, smaller, larger);
  smaller = carried.smaller;
  larger = carried.larger;
}

// The inputs come through a volatile and the results leave as bit patterns:
// the benchmark library's register constraint does not carry a float through
// intact with this compiler.
template <void (*Carry)(Arithmetic&, Single&, Single&)>
void both_carries(benchmark::State& state, Single seconds_of_time, Backend backend) {
  auto arithmetic = loncalc::test::make_backend(backend);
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

std::string name(const char* carry, const char* entry, Backend backend) {
  return std::string(carry) + "/" + entry + "_" + std::string(loncalc::test::backend_name(backend));
}

// The library copies the name.
template <typename... Args>
benchmark::internal::Benchmark* add(const std::string& name, Args&&... args) {
  return benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...);
}

const bool registered = [] {
  for (Backend backend : loncalc::test::available_backends()) {
    add(name("fast_carries", "ordinary_4s", backend), both_carries<fast>, 4.0f, backend);
    add(name("fast_carries", "worst_71582792s", backend), both_carries<fast>, 71582792.0f, backend);
    add(name("fast_carries", "table_5000000s", backend), both_carries<fast>, 5000000.0f, backend);
    add(name("literal_carries", "ordinary_4s", backend), both_carries<literal>, 4.0f, backend);
    add(name("literal_carries", "table_5000000s", backend), both_carries<literal>, 5000000.0f,
        backend)
        ->Unit(benchmark::kMillisecond);
  }
  // The worst entry's literal loop takes about 16.8 million passes: once, on
  // the first back-end.
  const Backend first = loncalc::test::available_backends().front();
  add(name("literal_carries", "worst_71582792s", first), both_carries<literal>, 71582792.0f, first)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  return true;
}();

}  // namespace
