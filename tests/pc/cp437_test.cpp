#include "pc/cp437.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>

#include "support/cp437_reference.hpp"

namespace {

using loncalc::pc::cp437_to_unicode;
using loncalc::pc::unicode_to_cp437;

bool is_control(int code) {
  return code < 0x20 || code == 0x7F;
}

// Every one of the 256 codes shows the glyph that the C library's converter
// gives it, but for the codes where a PC screen shows its own (the controls
// and FFh).
TEST(Cp437, EveryGlyphIsTheReferences) {
  const auto& reference = loncalc::test::cp437_reference();
  if (!reference)
    GTEST_SKIP() << "no reference here: " << loncalc::test::cp437_from_converter().failure;
  for (int code = 0; code < 0x100; ++code) {
    EXPECT_EQ(static_cast<std::uint32_t>(cp437_to_unicode(static_cast<std::uint8_t>(code))),
              static_cast<std::uint32_t>((*reference)[static_cast<std::size_t>(code)]))
        << std::hex << "code " << code;
  }
}

// The table of the PC's own choices says what the converter gives for each of
// its codes, and each one is a real difference.
TEST(Cp437, PcDifferencesAreDifferencesFromTheConverter) {
  const auto converted = loncalc::test::cp437_from_converter();
  if (!converted.table) GTEST_SKIP() << "no converter here: " << converted.failure;
  for (const auto& d : loncalc::test::cp437_pc_differences()) {
    EXPECT_EQ(static_cast<std::uint32_t>(d.converter),
              static_cast<std::uint32_t>((*converted.table)[d.code]))
        << std::hex << "code " << int{d.code};
    EXPECT_NE(d.converter, d.shown) << std::hex << "code " << int{d.code};
  }
}

// Every printable code comes back from its glyph. The exceptions: 00h and FFh
// show as a blank (which reads back as 20h), and the control codes, whose
// glyphs are for showing only.
TEST(Cp437, GlyphReadsBackAsItsCode) {
  for (int code = 0x20; code < 0xFF; ++code) {
    if (is_control(code)) continue;
    const char32_t glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
    const auto back = unicode_to_cp437(glyph);
    ASSERT_TRUE(back.has_value()) << std::hex << "code " << code << " glyph U+"
                                  << static_cast<std::uint32_t>(glyph);
    EXPECT_EQ(*back, code) << std::hex << "glyph U+" << static_cast<std::uint32_t>(glyph);
  }
}

// No two codes share a glyph, so every cell shows which code it holds; only
// the three blanks (00h, 20h, FFh) look alike.
TEST(Cp437, GlyphsAreDistinctButTheBlanks) {
  std::map<char32_t, int> owner;
  for (int code = 0; code < 0x100; ++code) {
    if (code == 0x00 || code == 0xFF) continue;
    const char32_t glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
    const auto [it, fresh] = owner.emplace(glyph, code);
    EXPECT_TRUE(fresh) << std::hex << "codes " << it->second << " and " << code << " share U+"
                       << static_cast<std::uint32_t>(glyph);
  }
}

TEST(Cp437, FixedGlyphs) {
  struct Case {
    std::uint8_t code;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},                                                      // shown as a blank
      {0x01, U'\u263A'},                                                 // white smiling face
      {0x0D, U'\u266A'},                                                 // eighth note
      {0x1B, U'\u2190'},                                                 // leftwards arrow
      {0x20, U' '},      {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'\u2302'},  // house
      {0x80, U'\u00C7'},                                                 // C cedilla
      {0x82, U'\u00E9'},                                                 // e acute
      {0x9E, U'\u20A7'},                                                 // peseta sign
      {0xB0, U'\u2591'},                                                 // light shade
      {0xC4, U'\u2500'},                                                 // box drawing horizontal
      {0xDB, U'\u2588'},                                                 // full block
      {0xE0, U'\u03B1'},                                                 // alpha
      {0xE1, U'\u00DF'},                                                 // sharp s (also beta)
      {0xF8, U'\u00B0'},                                                 // degree sign
      {0xFE, U'\u25A0'},                                                 // black square
      {0xFF, U' '},                                                      // shown as a blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << std::hex << "code " << int{c.code};
  }
}

TEST(Cp437, TypedCharacters) {
  struct Case {
    char32_t typed;
    std::optional<std::uint8_t> code;
  };
  const Case cases[] = {
      {U'\0', 0x00},
      {U'\r', 0x0D},
      {U'\x1B', 0x1B},
      {U'\x1F', 0x1F},
      {U'\x7F', 0x7F},
      {U'a', 0x61},
      {U'\u00E9', 0x82},
      {U'\u25A0', 0xFE},
      {U'\u00A0', 0xFF},          // no-break space: the blank of FFh
      {U'\u20AC', std::nullopt},  // euro sign
      // The glyphs of the control codes are for showing only: typed, none
      // may act as the control code.
      {U'\u263A', std::nullopt},  // the glyph of 01h
      {U'\u266A', std::nullopt},  // of 0Dh, Enter
      {U'\u2190', std::nullopt},  // of 1Bh, Esc
      {U'\u2302', std::nullopt},  // of 7Fh
      {U'\u0080', std::nullopt},  // a C1 control
      {U'\U0001F600', std::nullopt},
      {U'\uFFFD', std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicode_to_cp437(c.typed), c.code)
        << std::hex << "U+" << static_cast<std::uint32_t>(c.typed);
  }
}

}  // namespace
