/*
 * Builds the screens and rows that a run of the dialogue should leave. The finished screen comes
 * from a table of rows in a data file, with placeholders replaced by the run's values. For other
 * moments, DialogueLines collects the printed lines in order and works out from their number how
 * far the viewport has scrolled. Its calls must therefore follow the order of the dialogue, as one
 * missing line shifts all that come after it.
 */
#include "e2e/harness/screen_layouts.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "e2e/harness/expected_output.hpp"

namespace loncalc::test {
namespace {

std::string joined(std::string_view a, std::string_view b) {
  return std::string(a) + std::string(b);
}

struct LayoutRow {
  int row;
  int attribute;
  std::string text;  // with the placeholders of the values
};

// data/finished_screen.tsv, read once.
const std::vector<LayoutRow>& finished_screen_rows() {
  // Filled by the first call and shared by later ones. If reading throws, the static stays
  // uninitialised and the next call tries again.
  static const std::vector<LayoutRow> rows = [] {
    std::ifstream file(std::string(LONCALC_E2E_DATA) + "/finished_screen.tsv");
    if (!file) throw std::runtime_error("cannot read finished_screen.tsv");
    std::vector<LayoutRow> read;
    std::string line;
    while (std::getline(file, line)) {
      if (line.empty() || line.starts_with('#')) continue;
      const auto first = line.find('\t');
      // With no tab at all, first is npos and first + 1 wraps to 0; this search then finds nothing
      // either, so the one test below catches both cases.
      const auto second = line.find('\t', first + 1);
      if (second == std::string::npos) throw std::runtime_error("bad row: " + line);
      // The row is decimal and the attribute hexadecimal: fields "4" and "0E" give row 4 in
      // attribute 14. The rest of the line is text, further tabs included.
      read.push_back({std::stoi(line.substr(0, first)),
                      std::stoi(line.substr(first + 1, second - first - 1), nullptr, 16),
                      line.substr(second + 1)});
    }
    return read;
  }();
  return rows;
}

}  // namespace

ExpectedScreen finished_layout(std::string_view hours, std::string_view minutes,
                               std::string_view seconds, std::string_view degrees,
                               std::string_view arcminutes, std::string_view arcseconds,
                               int height) {
  // Entries are shown exactly as typed, while results take the form number_item gives them.
  const std::vector<std::pair<std::string_view, std::string>> values = {
      {"{hours}", std::string(hours)},           {"{minutes}", std::string(minutes)},
      {"{seconds}", std::string(seconds)},       {"{degrees}", number_item(degrees)},
      {"{arcminutes}", number_item(arcminutes)}, {"{arcseconds}", number_item(arcseconds)},
  };
  ExpectedScreen screen;
  screen.height = height;
  for (const LayoutRow& row : finished_screen_rows()) {
    std::string text = row.text;
    for (const auto& [name, value] : values) {
      // Only the first occurrence of each placeholder in a row is replaced.
      if (const auto at = text.find(name); at != std::string::npos)
        text.replace(at, name.size(), value);
    }
    // One segment per row; if the table names a row twice, the later line wins.
    screen.rows[row.row] = {{text, row.attribute}};
  }
  return screen;
}

void DialogueLines::opening() {
  for (int i = 0; i < 3; ++i) print("");
  print(std::string(text::title));
  print("");
  print("");
  print(std::string(text::head_in));
  print("");
}

void DialogueLines::accepted(std::string_view prompt, std::string_view typed) {
  print(joined(prompt, typed));
}

void DialogueLines::rejected(std::string_view prompt, std::string_view typed,
                             std::string_view error) {
  print(joined(prompt, typed));
  print("");
  // Without an error text no line is printed for it, so the rejection takes three rows instead of
  // four.
  if (!error.empty()) print(std::string(error));
  print(std::string(text::redo));
}

void DialogueLines::results(std::string_view degrees, std::string_view arcminutes,
                            std::string_view arcseconds) {
  print("");
  print("");
  print(std::string(text::head_out));
  print("");
  print(joined(text::degrees_label, number_item(degrees)));
  print(joined(text::arcminutes_label, number_item(arcminutes)));
  print(joined(text::arcseconds_label, number_item(arcseconds)));
  print("");
  print("");
}

int DialogueLines::scrolled(int height) const {
  int print_line = static_cast<int>(lines_.size()) + 1;
  return std::max(0, print_line - (height - 1));
}

std::vector<std::string> DialogueLines::viewport(int height) const {
  std::vector<std::string> rows;
  int offset = scrolled(height);
  for (int row = 1; row <= height - 1; ++row) {
    auto index = static_cast<std::size_t>(row + offset - 1);
    rows.push_back(index < lines_.size() ? lines_[index] : "");
  }
  return rows;
}

int DialogueLines::print_row(int height) const {
  // Continuing the example, 31 - 7 gives row 24; once scrolling has begun, the result stays at
  // height - 1.
  return static_cast<int>(lines_.size()) + 1 - scrolled(height);
}

}  // namespace loncalc::test
