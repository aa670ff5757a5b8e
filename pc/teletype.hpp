#pragma once
// The PC's teletype output onto the text page: a glyph at the screen cursor,
// keeping the cell's attribute; CR, LF and BS move the cursor, LF on the
// bottom row scrolls the whole page; BEL is the caller's to sound.
#include <cstdint>

#include "pc/screen.hpp"

namespace loncalc::pc {

void teletype(Screen& screen, std::uint8_t c);

}  // namespace loncalc::pc
