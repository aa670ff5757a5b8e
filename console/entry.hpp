#pragma once
// The prompted entry: shows a prompt, lets the user type and edit one line,
// reads its items and hands back their values once the whole line is
// acceptable; a bad line is answered with "Redo from start" and asked again.
#include <cstddef>
#include <string_view>
#include <vector>

#include "console/output.hpp"
#include "runtime/arithmetic.hpp"

namespace loncalc::console {

struct EntryOptions {
  bool question_mark = false;  // "? " after the prompt
  bool stay_on_row = false;    // no line end after ENTER
};

// Returns the values of `targets` single-value items of the accepted line.
// Throws runtime::BreakKey for the break key, runtime::RunTimeError for the
// end of a redirected input (62) or a device failure (57).
std::vector<runtime::Single> prompted_entry(Console& console, runtime::Arithmetic& arithmetic,
                                            std::string_view prompt, EntryOptions options = {},
                                            std::size_t targets = 1);

}  // namespace loncalc::console
