#pragma once
// What a redirected run must write for three typed entries, worked out on the
// build machine by the exact references alone: the reader on big integers,
// the products rounded once, the carries as the literal stepwise loops (on
// every back-end this machine has, which must agree), the number text on big
// integers. Nothing of it comes from a run of the program.
#include <string>

namespace loncalc::test {

// The lines typed at the three time prompts; a line that the reader rejects
// is followed by `retry`, which it accepts.
struct TypedEntries {
  std::string hours, minutes, seconds;
};

struct ReferenceRun {
  std::string input;       // standard input: every line ended by CR, then ENTER alone
  std::string transcript;  // every byte of standard output
  // The three results' number texts without the sign position blank, or
  // "Overflow" for the product that overflows and "-" for what is not printed.
  std::string degrees, arcminutes, arcseconds;
};

inline constexpr const char* kRetry = "7";

ReferenceRun reference_run(const TypedEntries& typed);

}  // namespace loncalc::test
