/*
 * Compares the emulator's screen with what a test expects, either cell by cell with PC attributes
 * or as plain row texts. Nothing here waits or pumps, so the caller must first wait until the
 * screen is complete. Differences are gathered over the whole area before a result is given, and
 * the cell comparisons put only the first twelve into words. Once the program has finished, the
 * rows from the cursor down are held to the terminal's own colours instead of the expected
 * attributes.
 */
#include "e2e/harness/screen_expect.hpp"

#include <cstdio>
#include <sstream>

namespace loncalc::test {
namespace {

constexpr int kMaxReported = 12;

bool glyph_matches(char32_t shown, char expected) {
  // A cell nothing was written to has glyph 0 and looks the same as a written space, so either
  // passes for a blank.
  if (expected == ' ') return shown == 0 || shown == U' ';
  // Without the cast, a signed char above 0x7F would turn into a huge code point and never match.
  return shown == static_cast<unsigned char>(expected);
}

std::string describe_cell(const TerminalCell& cell) {
  std::ostringstream out;
  out << "glyph U+" << std::hex << static_cast<unsigned>(cell.glyph) << std::dec
      << ", terminal colours fg " << cell.foreground << " bg " << cell.background
      << (cell.blink ? ", blinking" : "");
  return out.str();
}

// Whether the terminal shows the PC attribute: the foreground and background
// as the terminal palette's indexed colours, and the blink bit.
bool attribute_matches(const TerminalCell& cell, int attribute) {
  // Attribute 0x9E, for example, splits into foreground 14, background 1 and blink on: the top bit
  // is blink, which leaves the background three bits.
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  bool blink = (attribute & 0x80) != 0;
  return pc_colour_of(cell.foreground) == foreground &&
         pc_colour_of(cell.background) == background && cell.blink == blink;
}

bool in_default_colours(const TerminalCell& cell) {
  return cell.foreground == TerminalCell::kDefaultColour &&
         cell.background == TerminalCell::kDefaultColour && !cell.blink;
}

struct Mismatches {
  int count = 0;
  std::ostringstream text;
  void add(int row, int column, const std::string& what) {
    // Counting goes on past the limit, so with 40 wrong cells the message says 40 and describes
    // 12.
    if (++count <= kMaxReported)
      text << "  row " << row << ", column " << column << ": " << what << "\n";
  }
};

}  // namespace

// Only lengthens: a text longer than `width` comes back uncut and so cannot equal a row cut to
// that width, which makes the comparison fail.
std::string padded(std::string text, int width) {
  if (static_cast<int>(text.size()) < width)
    text.append(static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

testing::AssertionResult screen_matches(const PtySession& session, const ExpectedScreen& expected) {
  Mismatches mismatches;
  // While the program runs, this is one row past the last, so the special case below never
  // applies. After an end with the cursor on row 22 of 25, rows 22 to 25 must be handed back
  // blank.
  const int handed_back_from = session.finished() ? session.cursor().row : expected.height + 1;
  for (int row = 1; row <= expected.height; ++row) {
    std::string text;
    std::vector<int> attributes;
    // A row without an entry keeps both lists empty and is therefore expected as blanks in the
    // blank attribute.
    if (auto found = expected.rows.find(row); found != expected.rows.end()) {
      for (const auto& segment : found->second) {
        text += segment.text;
        // One attribute for each character keeps the two lists equally long, so a single index
        // serves both.
        attributes.insert(attributes.end(), segment.text.size(), segment.attribute);
      }
    }
    for (int column = 1; column <= expected.width; ++column) {
      auto index = static_cast<std::size_t>(column - 1);
      char glyph = index < text.size() ? text[index] : ' ';
      int attribute = index < attributes.size() ? attributes[index] : expected.blank_attribute;
      TerminalCell cell = session.cell(row, column);
      if (row >= handed_back_from) {
        // An expected glyph other than a blank fails here whatever the cell shows, since no text
        // can be expected in rows handed back.
        if (glyph != ' ' || !glyph_matches(cell.glyph, ' ') || !in_default_colours(cell))
          mismatches.add(row, column,
                         std::string("expected '") + glyph +
                             "' at or below the hand-back row, a blank in the terminal's "
                             "own colours; shows " +
                             describe_cell(cell));
        continue;
      }
      if (!glyph_matches(cell.glyph, glyph) || !attribute_matches(cell, attribute)) {
        char want[64];
        std::snprintf(want, sizeof want, "expected '%c' in attribute 0x%02X, shows ", glyph,
                      attribute);
        mismatches.add(row, column, want + describe_cell(cell));
      }
    }
  }
  if (mismatches.count == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << mismatches.count << " cells differ:\n"
                                     << mismatches.text.str() << "screen:\n"
                                     << session.screen_dump();
}

testing::AssertionResult rows_read(const PtySession& session, int first_row,
                                   const std::vector<std::string>& texts, int width) {
  std::ostringstream differences;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    int row = first_row + static_cast<int>(i);
    std::string shown = session.row_text(row).substr(0, static_cast<std::size_t>(width));
    // Padding makes the blanks count: "AB" with width 5 demands three blanks after it, so
    // leftovers to the right of a short text are caught. What lies beyond `width` is not compared.
    if (shown != padded(texts[i], width)) {
      differences << "  row " << row << ": expected |" << texts[i] << "|\n           shows    |"
                  << shown << "|\n";
    }
  }
  if (differences.str().empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "rows differ:\n"
                                     << differences.str() << "screen:\n"
                                     << session.screen_dump();
}

testing::AssertionResult cells_in_attribute(const PtySession& session, int row, int first_column,
                                            int last_column, int attribute) {
  Mismatches mismatches;
  // Both end columns are included and glyphs are ignored; a range whose last column lies before
  // its first checks nothing and succeeds.
  for (int column = first_column; column <= last_column; ++column) {
    TerminalCell cell = session.cell(row, column);
    if (!attribute_matches(cell, attribute)) mismatches.add(row, column, describe_cell(cell));
  }
  if (mismatches.count == 0) return testing::AssertionSuccess();
  char want[48];
  std::snprintf(want, sizeof want, "expected attribute 0x%02X; ", attribute);
  return testing::AssertionFailure() << want << mismatches.count << " cells differ:\n"
                                     << mismatches.text.str();
}

}  // namespace loncalc::test
