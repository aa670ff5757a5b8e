// The reader on a few typical items, on each arithmetic back-end this machine
// has.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "console/numeric_item.hpp"
#include "support/backends.hpp"

namespace {

using loncalc::test::Backend;

void read_items(benchmark::State& state, std::string_view text, Backend backend) {
  // Built once ahead of the loop, so the timing covers reading alone.
  auto arithmetic = loncalc::test::make_backend(backend);
  for (auto _ : state) {
    std::string_view line = text;
    // Hides the view's contents from the optimiser on each pass; otherwise reading a constant text
    // could be folded or moved out of the loop.
    benchmark::DoNotOptimize(line);
    auto item = loncalc::console::read_numeric_item(line, 0, *arithmetic);
    benchmark::DoNotOptimize(item);
  }
}

struct Item {
  const char* name;
  // The benchmarks use this view after registration has returned, so it must point at storage that
  // outlasts them, as string literals do.
  std::string_view text;
};

const Item kItems[] = {
    {"whole", "12"},
    {"fraction", "23.59"},
    {"exponent", "1.2345678E-12"},
    {"hexadecimal", "&HFFFF"},
};

// Initialising this constant runs the lambda, so registration happens during static
// initialisation.
const bool registered = [] {
  for (const Item& item : kItems)
    for (Backend backend : loncalc::test::available_backends()) {
      const std::string name = "read_items/" + std::string(item.name) + "_" +
                               std::string(loncalc::test::backend_name(backend));
      benchmark::RegisterBenchmark(name.c_str(), read_items, item.text,
                                   backend);  // copies the name
    }
  return true;
}();

}  // namespace
