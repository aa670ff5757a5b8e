#pragma once
// Code page 437: the PC's character set, to Unicode and back.
#include <cstdint>
#include <optional>

namespace loncalc::pc {

// The glyph of a character code as a Unicode code point. Control codes have
// their glyphs too (01h is U+263A, 7Fh U+2302); 00h and FFh show as a blank.
[[nodiscard]] char32_t cp437_to_unicode(std::uint8_t code);

// The character code of a Unicode code point, for typed text: the control
// characters U+0000..U+001F and U+007F map to themselves, every other code
// point to the code 20h..FFh whose glyph it is; nullopt when there is none.
// The glyphs of the control codes (U+263A, U+266A, ...) are not mapped back,
// so a typed symbol never acts as an editing key.
[[nodiscard]] std::optional<std::uint8_t> unicode_to_cp437(char32_t c);

}  // namespace loncalc::pc
