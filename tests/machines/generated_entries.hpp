#pragma once
// Typed entries for the comparison of whole runs: every form of number the
// reader knows (whole numbers, fractions, exponents with E or D, type marks,
// signs, blanks, the radix forms), values around the carries' edges, products
// that overflow, and some lines the reader rejects.
#include <cstdint>
#include <vector>

#include "machines/reference_run.hpp"

namespace loncalc::test {

// `count` entries drawn from a fixed seed: the same list on every machine.
std::vector<TypedEntries> generated_entries(int count, std::uint64_t seed);

}  // namespace loncalc::test
