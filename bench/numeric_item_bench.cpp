// The reader on a few typical items, on each arithmetic back-end.
#include <benchmark/benchmark.h>

#include <string_view>

#include "console/numeric_item.hpp"

namespace {

void read_items(benchmark::State& state, std::string_view text, bool software) {
  auto arithmetic = software || !loncalc::runtime::machine_has_extended()
                        ? loncalc::runtime::make_software_arithmetic()
                        : loncalc::runtime::make_machine_arithmetic();
  for (auto _ : state) {
    std::string_view line = text;
    benchmark::DoNotOptimize(line);
    auto item = loncalc::console::read_numeric_item(line, 0, *arithmetic);
    benchmark::DoNotOptimize(item);
  }
}

#define LONCALC_ITEM_BENCH(name, text)                        \
  BENCHMARK_CAPTURE(read_items, name##_machine, text, false); \
  BENCHMARK_CAPTURE(read_items, name##_software, text, true)

LONCALC_ITEM_BENCH(whole, "12");
LONCALC_ITEM_BENCH(fraction, "23.59");
LONCALC_ITEM_BENCH(exponent, "1.2345678E-12");
LONCALC_ITEM_BENCH(hexadecimal, "&HFFFF");

}  // namespace
