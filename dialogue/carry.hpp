#pragma once
// The dialogue's carry: while `smaller` is at least 60, smaller = smaller +
// (-60) and larger = larger + 1, each rounded and stored as a single value.
#include "runtime/arithmetic.hpp"

namespace loncalc::dialogue {

// Gives the results of the literal stepwise loop bit for bit, at a cost that
// does not grow with the number of passes. A value from which adding -60
// rounds back to itself (1073741952 and above) would never leave the loop:
// the loop ends with the pass whose step left `smaller` unchanged.
void carry(runtime::Arithmetic& arithmetic, runtime::Single& smaller, runtime::Single& larger);

}  // namespace loncalc::dialogue
