/*
 * Finds a label in lines of text and returns what follows it, from a replayed screen or from
 * redirected output, the lowest or last occurrence winning.
 */
#include "emulators/screen_reading.hpp"

#include <sstream>

namespace loncalc::test {
namespace {

std::optional<std::string> after_label(const std::string& line, std::string_view label) {
  const auto at = line.find(label);
  if (at == std::string::npos) return std::nullopt;
  // A result's sign takes the place of the blank after its label.
  std::string text = line.substr(at + label.size());
  // Only one blank goes: "Degrees ....... 12" gives "12" and "Degrees .......-12" gives "-12".
  if (text.starts_with(' ')) text.erase(0, 1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::optional<std::string> shown_after(const TerminalEmulator& screen, std::string_view label) {
  // An empty text still counts as found, so a lower prompt without an entry hides the rows above
  // it.
  for (int row = screen.rows(); row >= 1; --row)
    if (auto text = after_label(screen.row_text(row), label)) return text;
  return std::nullopt;
}

std::optional<std::string> printed_after(const std::string& output, std::string_view label) {
  std::optional<std::string> last;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line))
    if (auto text = after_label(line, label)) last = text;
  return last;
}

}  // namespace loncalc::test
