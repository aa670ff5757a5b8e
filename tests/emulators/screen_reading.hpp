#pragma once
// The dialogue's texts read off a screen (the program's output replayed in
// libvterm at the emulator's size).
#include <optional>
#include <string>
#include <string_view>

#include "harness/emulator.hpp"

namespace loncalc::test {

// The text after `label` and the blank after it (which a result's sign
// takes) on the lowest row that holds the
// label (a prompt asked again after "Redo from start" comes lower), without
// trailing blanks; nothing when no row holds it.
std::optional<std::string> shown_after(const TerminalEmulator& screen, std::string_view label);

// The same in a redirected run's output (lines ending in CR LF).
std::optional<std::string> printed_after(const std::string& output, std::string_view label);

}  // namespace loncalc::test
