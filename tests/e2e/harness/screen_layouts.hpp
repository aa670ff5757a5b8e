#pragma once
// Expected screens of the dialogue, worked out from its statements.
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/screen_expect.hpp"

namespace loncalc::test {

inline constexpr int kYellow = 0x0E;     // colour 14 on black: title, entries, results
inline constexpr int kLightGrey = 0x07;  // colour 7 on black: headings, the cleared screen
inline constexpr int kLightRed = 0x0C;   // colour 12 on black: the last entry

// The screen at the end of a run on 80 × `height` whose entries were all
// accepted at once, the last with ENTER alone (data/finished_screen.tsv,
// shared with the page's browser test).
ExpectedScreen finished_layout(std::string_view hours, std::string_view minutes,
                               std::string_view seconds, std::string_view degrees,
                               std::string_view arcminutes, std::string_view arcseconds,
                               int height = 25);

// The rows of the text viewport for a run on 80 columns in which no row
// wraps: each line end on the viewport's last row scrolls it, so once the
// print row would pass row H − 1 the viewport shows the last H − 1 lines.
class DialogueLines {
 public:
  void print(std::string text) { lines_.push_back(std::move(text)); }  // a row, then a line end
  void opening();  // three empty lines, title, two empty, head-in, one empty
  void accepted(std::string_view prompt, std::string_view typed);
  // Rejected: the row, an untouched row, the error's text if any, "Redo from start".
  void rejected(std::string_view prompt, std::string_view typed, std::string_view error = "");
  // Two empty lines, head-out, an empty line, the three result rows and the
  // two empty lines before the last prompt.
  void results(std::string_view degrees, std::string_view arcminutes, std::string_view arcseconds);

  // Rows 1 to height − 1 as shown while the print position stands on the
  // line after the last one printed.
  std::vector<std::string> viewport(int height = 25) const;
  int print_row(int height = 25) const;  // that print position's row

 private:
  int scrolled(int height) const;
  std::vector<std::string> lines_;
};

}  // namespace loncalc::test
