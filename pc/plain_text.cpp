/*
 * Lets three codes through before the table lookup, which would turn even them into glyphs.
 */
#include "pc/plain_text.hpp"

#include "pc/control_codes.hpp"
#include "pc/cp437.hpp"

namespace loncalc::pc {

char32_t plain_character(std::uint8_t code) {
  if (code == control::bell || code == control::line_feed || code == control::carriage_return)
    return code;
  return cp437_to_unicode(code);
}

}  // namespace loncalc::pc
