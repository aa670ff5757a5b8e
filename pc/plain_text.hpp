#pragma once
// How a console not yet taken over shows a character of direct console
// output: at the console's own cursor, as plain text. The bell, the line feed
// and the carriage return act as the console's own; every other code shows as
// its glyph, so that no code reaches the console as another control.
#include <cstdint>

namespace loncalc::pc {

// U+0007, U+000A or U+000D for the three that act; the glyph otherwise.
[[nodiscard]] char32_t plain_character(std::uint8_t code);

}  // namespace loncalc::pc
