#include "e2e/harness/screen_layouts.hpp"

#include <algorithm>

#include "e2e/harness/expected_output.hpp"

namespace loncalc::test {
namespace {

std::string joined(std::string_view a, std::string_view b) {
  return std::string(a) + std::string(b);
}

}  // namespace

ExpectedScreen finished_layout(std::string_view hours, std::string_view minutes,
                               std::string_view seconds, std::string_view degrees,
                               std::string_view arcminutes, std::string_view arcseconds,
                               int height) {
  ExpectedScreen screen;
  screen.height = height;
  screen.rows[4] = {{std::string(text::title), kYellow}};
  screen.rows[7] = {{std::string(text::head_in), kLightGrey}};
  screen.rows[9] = {{joined(text::hours_prompt, hours), kYellow}};
  screen.rows[10] = {{joined(text::minutes_prompt, minutes), kYellow}};
  screen.rows[11] = {{joined(text::seconds_prompt, seconds), kYellow}};
  screen.rows[14] = {{std::string(text::head_out), kLightGrey}};
  // Each number item: sign position, digits, one trailing blank, all in the
  // colour of the label before it.
  screen.rows[16] = {{joined(text::degrees_label, number_item(degrees)), kYellow}};
  screen.rows[17] = {{joined(text::arcminutes_label, number_item(arcminutes)), kYellow}};
  screen.rows[18] = {{joined(text::arcseconds_label, number_item(arcseconds)), kYellow}};
  screen.rows[21] = {{std::string(text::finish_prompt), kLightRed}};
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
  return static_cast<int>(lines_.size()) + 1 - scrolled(height);
}

}  // namespace loncalc::test
