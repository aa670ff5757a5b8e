#pragma once
// The number text of a single value: a sign position, at most 7 significant
// digits, fixed or E notation.
#include <string>

#include "runtime/arithmetic.hpp"

namespace loncalc::console {

// The printed text of a finite single value, 2 to 13 characters; the first is
// the sign position ("-" or a blank).
std::string number_text(runtime::Single v);

}  // namespace loncalc::console
