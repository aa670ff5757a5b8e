/*
 * Builds a table of 256 code points by sending each byte through iconv, then overwrites the
 * entries listed in kDifferences with what a PC screen draws. A failed conversion travels as an
 * empty optional with a reason beside it, and the final table keeps only the emptiness. That table
 * is made once, on first request, while the raw conversion runs anew on each call.
 */
#include "support/cp437_reference.hpp"

#if __has_include(<iconv.h>)
#include <iconv.h>
// Set by the header's presence alone; a converter without CP437 shows only at run time, when
// iconv_open fails.
#define LONCALC_HAVE_ICONV 1
#endif

#include <cerrno>
#include <cstring>

namespace loncalc::test {
namespace {

// The converter reads the codes and maps the controls to themselves; the
// PC's display adapter draws a glyph for every code, and its character
// generator's glyphs for the controls are these (the graphics of the
// original PC's character set).
constexpr Cp437Difference kDifferences[] = {
    {0x00, 0x0000, 0x0020, "code 0 is drawn as an empty cell"},
    {0x01, 0x0001, 0x263A, "white smiling face"},
    {0x02, 0x0002, 0x263B, "black smiling face"},
    {0x03, 0x0003, 0x2665, "heart"},
    {0x04, 0x0004, 0x2666, "diamond"},
    {0x05, 0x0005, 0x2663, "club"},
    {0x06, 0x0006, 0x2660, "spade"},
    {0x07, 0x0007, 0x2022, "bullet"},
    {0x08, 0x0008, 0x25D8, "inverse bullet"},
    {0x09, 0x0009, 0x25CB, "white circle"},
    {0x0A, 0x000A, 0x25D9, "inverse white circle"},
    {0x0B, 0x000B, 0x2642, "male sign"},
    {0x0C, 0x000C, 0x2640, "female sign"},
    {0x0D, 0x000D, 0x266A, "eighth note"},
    {0x0E, 0x000E, 0x266B, "beamed eighth notes"},
    {0x0F, 0x000F, 0x263C, "sun with rays"},
    {0x10, 0x0010, 0x25BA, "right-pointing pointer"},
    {0x11, 0x0011, 0x25C4, "left-pointing pointer"},
    {0x12, 0x0012, 0x2195, "up down arrow"},
    {0x13, 0x0013, 0x203C, "double exclamation mark"},
    {0x14, 0x0014, 0x00B6, "pilcrow"},
    {0x15, 0x0015, 0x00A7, "section sign"},
    {0x16, 0x0016, 0x25AC, "black rectangle"},
    {0x17, 0x0017, 0x21A8, "up down arrow with base"},
    {0x18, 0x0018, 0x2191, "upwards arrow"},
    {0x19, 0x0019, 0x2193, "downwards arrow"},
    {0x1A, 0x001A, 0x2192, "rightwards arrow"},
    {0x1B, 0x001B, 0x2190, "leftwards arrow"},
    {0x1C, 0x001C, 0x221F, "right angle"},
    {0x1D, 0x001D, 0x2194, "left right arrow"},
    {0x1E, 0x001E, 0x25B2, "black up-pointing triangle"},
    {0x1F, 0x001F, 0x25BC, "black down-pointing triangle"},
    {0x7F, 0x007F, 0x2302, "house"},
    {0xFF, 0x00A0, 0x0020,
     "the no-break space is drawn as an empty cell; a terminal shows U+0020 the same"},
};

}  // namespace

std::span<const Cp437Difference> cp437_pc_differences() {
  return kDifferences;
}

#ifndef LONCALC_HAVE_ICONV
// A C library without iconv (mingw-w64's): no reference, and the tests that
// need one say so.
Cp437Converted cp437_from_converter() {
  return {std::nullopt, "this C library has no iconv"};
}
#else
Cp437Converted cp437_from_converter() {
  // Naming the byte order keeps iconv from writing a byte order mark first, so a code point fills
  // exactly the four bytes of out.
  const iconv_t converter = iconv_open("UTF-32LE", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1))
    return {std::nullopt,
            std::string("iconv_open(\"UTF-32LE\", \"CP437\"): ") + std::strerror(errno)};
  Cp437Table table{};
  std::string failure;
  for (std::size_t code = 0; code < table.size() && failure.empty(); ++code) {
    char in = static_cast<char>(code);
    unsigned char out[4] = {};
    // iconv advances both pointers and counts down both sizes, so all four are set afresh for each
    // code.
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) ||
        out_left != 0)
      failure = "iconv gave no code point for code " + std::to_string(code);
    // Joined low byte first whatever the host's own order: code 0xB0 arrives as 91 25 00 00 and
    // becomes 0x2591. After a failure the entry is meaningless, but the table is then dropped.
    table[code] =
        char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 | char32_t{out[3]} << 24;
  }
  // Closed ahead of both returns, so a failed conversion releases the descriptor too.
  iconv_close(converter);
  if (!failure.empty()) return {std::nullopt, failure};
  return {table, ""};
}
#endif

const std::optional<Cp437Table>& cp437_reference() {
  // The static's initialiser runs once, so an empty result is kept as well and the returned
  // reference stays valid.
  static const std::optional<Cp437Table> reference = [] {
    std::optional<Cp437Table> table = cp437_from_converter().table;
    if (table)
      for (const Cp437Difference& d : kDifferences) (*table)[d.code] = d.shown;
    return table;
  }();
  return reference;
}

}  // namespace loncalc::test
