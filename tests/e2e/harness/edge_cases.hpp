#pragma once
// The conversion edge cases of data/edge_cases.tsv, and the whole output of
// each as a redirected run writes it.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace loncalc::test {

struct EdgeCase {
  std::string name;
  std::string hours, minutes, seconds;          // as typed
  std::string degrees, arcminutes, arcseconds;  // number texts, or "Overflow" / "-"

  // The offset of the product that overflows, if one does.
  std::optional<std::uint16_t> overflow_place() const;
  // Standard input: the four entries, each line ended by CR alone (the last
  // one empty: ENTER alone at the last prompt).
  std::string input() const;
  // Every byte of standard output, from the rules.
  std::string transcript() const;
};

std::vector<EdgeCase> load_edge_cases();

inline std::ostream& operator<<(std::ostream& out, const EdgeCase& edge) {
  return out << edge.name << " (" << edge.hours << ", " << edge.minutes << ", " << edge.seconds
             << ")";
}

}  // namespace loncalc::test
