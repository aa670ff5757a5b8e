// The number text of a few typical values: those the dialogue prints (a
// whole number, a half, hundredths), a scientific one, and a subnormal.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "console/number_text.hpp"

namespace {

// The value goes through DoNotOptimize as its bits: this compiler garbles a
// float held in a general register by that barrier.
void number_text_of(benchmark::State& state, float value) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bits);
    auto text = loncalc::console::number_text(std::bit_cast<float>(bits));
    benchmark::DoNotOptimize(text);
  }
}

BENCHMARK_CAPTURE(number_text_of, degrees_22_5, 22.5f);
BENCHMARK_CAPTURE(number_text_of, whole_359, 359.0f);
BENCHMARK_CAPTURE(number_text_of, hundredths_59_85, 59.85f);
BENCHMARK_CAPTURE(number_text_of, scientific_12345678, 12345678.0f);
BENCHMARK_CAPTURE(number_text_of, subnormal, std::bit_cast<float>(std::uint32_t{0x00012345}));

}  // namespace
