#pragma once
// Code page 437: the PC's character set, to Unicode and back.
#include <cstdint>
#include <optional>

namespace loncalc::pc {

// The glyph of a character code as a Unicode code point. Control codes have
// their glyphs too (01h is U+263A, 7Fh U+2302); 00h and FFh show as a blank.
char32_t cp437_to_unicode(std::uint8_t code);

// The character code of a Unicode code point, for typed text: the control
// characters U+0000..U+001F and U+007F map to themselves, every other code
// point to the code whose glyph it is; nullopt when code page 437 has no form.
std::optional<std::uint8_t> unicode_to_cp437(char32_t c);

}  // namespace loncalc::pc
