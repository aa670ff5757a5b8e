#pragma once
// The glyph the PC shows for each character code, from a source other than
// the program's own table: the C library's code page 437 converter (iconv)
// for every code, then the PC's own choices where a PC screen shows a code
// differently from what the converter gives.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace loncalc::test {

// A code the PC shows differently from the converter, and why.
struct Cp437Difference {
  std::uint8_t code;
  char32_t converter;  // what iconv gives
  char32_t shown;      // what a PC screen shows
  const char* why;
};

std::span<const Cp437Difference> cp437_pc_differences();

using Cp437Table = std::array<char32_t, 256>;

// What the C library's converter gives for each code, or the reason there
// is none (a C library built without its converter modules, as under an
// emulator with a bare target root).
struct Cp437Converted {
  std::optional<Cp437Table> table;
  std::string failure;
};
Cp437Converted cp437_from_converter();

// The glyph a PC screen shows for each code: the converter's table with the
// differences applied. Empty when the converter is missing.
const std::optional<Cp437Table>& cp437_reference();

}  // namespace loncalc::test
