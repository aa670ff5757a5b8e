#pragma once
// The sizes of the long sampled comparisons. Each test states its full size;
// where the tests run many times slower (under an emulator) the environment
// variable LONCALC_SAMPLE_DIVISOR divides it. Tables of cases never shrink.
namespace loncalc::test {

// LONCALC_SAMPLE_DIVISOR when it is a whole number of at least 1, else 1.
int sample_divisor();

// full / sample_divisor(), never below 1.
int samples(int full);

}  // namespace loncalc::test
