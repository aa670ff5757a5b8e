/*
 * Loads the edge cases from a tab-separated table and works out the input and output of each. The
 * result columns decide the form of the transcript: overflow_place looks for the word "Overflow"
 * in them, and transcript then ends in an error report instead of the results and the last prompt.
 */
#include "e2e/harness/edge_cases.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/places.hpp"

namespace loncalc::test {
namespace {

constexpr std::string_view kOverflow = "Overflow";

// Empty fields between tabs are kept, but an empty one after the last tab is dropped: "a\t\tb"
// gives three fields, "a\tb\t" only two.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

}  // namespace

// The columns are tested in the order of the calculation, since the first product that overflows
// ends the run.
std::optional<std::uint16_t> EdgeCase::overflow_place() const {
  if (degrees == kOverflow) return place::degrees_product;
  if (arcminutes == kOverflow) return place::arcminutes_product;
  if (arcseconds == kOverflow) return place::arcseconds_product;
  return std::nullopt;
}

// Times 1, 2 and 3 give "1\r2\r3\r\r"; the last CR answers the finish prompt.
std::string EdgeCase::input() const {
  return hours + "\r" + minutes + "\r" + seconds + "\r" + "\r";
}

std::string EdgeCase::transcript() const {
  std::string entries = transcript_opening() + transcript_entry(text::hours_prompt, hours) +
                        transcript_entry(text::minutes_prompt, minutes) +
                        transcript_entry(text::seconds_prompt, seconds);
  if (auto place = overflow_place()) {
    // The two empty lines before the products, then the report in place of
    // everything after the overflowing product.
    return entries + "\r\n\r\n" + transcript_report(text::overflow, *place);
  }
  return entries + transcript_results(degrees, arcminutes, arcseconds) +
         transcript_entry(text::finish_prompt, "");
}

std::vector<EdgeCase> load_edge_cases() {
  std::ifstream file(std::string(LONCALC_E2E_DATA) + "/edge_cases.tsv");
  if (!file) throw std::runtime_error("cannot read edge_cases.tsv");
  std::vector<EdgeCase> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line.starts_with('#')) continue;
    auto fields = fields_of(line);
    // A short or long row stops the load, so the indexing below stays in range and no case is lost
    // unnoticed.
    if (fields.size() != 7)
      throw std::runtime_error("edge_cases.tsv: 7 fields expected in: " + line);
    // Aggregate initialization goes by position, so the table's columns must follow the order of
    // EdgeCase's members.
    cases.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
  }
  return cases;
}

}  // namespace loncalc::test
