#pragma once
// The steps of start-up that decide something: the version checks, the
// NO87 entry of the environment and the choice of arithmetic.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/platform.hpp"
#include "runtime/arithmetic.hpp"

namespace loncalc::program {

// Below 2: the program ends at once, silently, changing nothing.
bool version_runs_at_all(pc::DosVersion version);
// Below 2.10: the start-up report "Requires DOS 2.10 or later".
bool version_supported(pc::DosVersion version);

// The environment's NO87 entry: nullopt when there is none (the name must
// stand at the start of the entry, spelt "NO87=" exactly), else the text to
// echo, which is the rest of the entry after the blanks that follow "=".
std::optional<std::string> find_no87(const std::vector<std::string>& environment);

// The echo of a non-empty NO87 text, then CR LF: written to a redirected
// standard output as bytes, and through direct console output when standard
// output is the console (the display is not taken over yet, so it shows at
// the terminal's cursor).
void echo_no87(pc::Platform& platform, std::string_view text);

// The floating-point set-up: NO87 (echoed when it has text) asks for the
// software arithmetic, else the machine's is used where it can be. nullptr
// when the set-up failed.
std::unique_ptr<runtime::Arithmetic> set_up_arithmetic(pc::Platform& platform);

}  // namespace loncalc::program
