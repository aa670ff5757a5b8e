/*
 * Turns a directory of case folders into a sorted list of DataCase values. load_data_cases calls
 * read_case for each subfolder, which checks the folder's name and its set of files before it
 * reads any contents. What is wrong with a case goes into its problem text, so one malformed case
 * does not hide the others from the list.
 */
#include "e2e/harness/data_cases.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace loncalc::test {
namespace {

namespace fs = std::filesystem;

// A name in neither set is reported as a problem, so a misspelled optional file is not silently
// passed over.
const std::set<std::string> kRequired = {"stdin", "stdout", "exit_code"};
const std::set<std::string> kOptional = {"environment", "about"};

// Binary mode and stream buffer iterators keep every byte, CR and blanks included. A file that
// cannot be opened reads as empty, which is how absent optional files come out.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A GoogleTest name: letters, digits and underscores.
bool usable_name(const std::string& name) {
  // isalnum is undefined for negative values, hence the unsigned char parameter.
  return !name.empty() && std::all_of(name.begin(), name.end(),
                                      [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Takes off every line end at the end, not just one: "0\r\n\n" becomes "0".
std::string without_line_end(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

DataCase read_case(const fs::path& folder) {
  DataCase data_case;
  data_case.name = folder.filename().string();
  if (!usable_name(data_case.name)) {
    data_case.problem = "the folder's name is not letters, digits and underscores";
    // The placeholder is itself a usable name, so the case can still be listed with its problem.
    data_case.name = "Unnamed";
    return data_case;
  }
  std::set<std::string> present;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    if (!kRequired.contains(file) && !kOptional.contains(file)) {
      data_case.problem += "unknown file " + file + "; ";
      continue;
    }
    present.insert(file);
  }
  for (const auto& file : kRequired)
    if (!present.contains(file)) data_case.problem += "missing " + file + "; ";
  // Problems add up until here, so one pass names every unknown and missing file.
  if (!data_case.problem.empty()) return data_case;

  data_case.input = contents(folder / "stdin");
  data_case.output = contents(folder / "stdout");
  data_case.about = without_line_end(contents(folder / "about"));
  const std::string code = without_line_end(contents(folder / "exit_code"));
  const auto [end, error] =
      std::from_chars(code.data(), code.data() + code.size(), data_case.exit_code);
  // from_chars stops at the first character that is no digit, so the end must be checked too:
  // "12x" parses as 12 but leaves end at the x and is refused.
  if (error != std::errc() || end != code.data() + code.size() || code.empty())
    data_case.problem = "exit_code is not a decimal number: \"" + code + "\"";
  std::istringstream environment(contents(folder / "environment"));
  for (std::string line; std::getline(environment, line);)
    if (!line.empty()) data_case.environment.push_back(line);
  return data_case;
}

}  // namespace

std::vector<DataCase> load_data_cases(const std::string& directory) {
  std::vector<DataCase> cases;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error))
    if (entry.is_directory()) cases.push_back(read_case(entry.path()));
  // An unreadable directory becomes one case with a problem; an empty list would look like having
  // no cases at all.
  if (error) {
    DataCase unreadable;
    unreadable.name = "NoCases";
    unreadable.problem = "cannot read " + directory;
    cases.push_back(unreadable);
  }
  // Directory iteration has no specified order; sorting keeps the list the same from run to run.
  std::sort(cases.begin(), cases.end(),
            [](const DataCase& a, const DataCase& b) { return a.name < b.name; });
  return cases;
}

std::string data_cases_directory() {
  return LONCALC_E2E_CASES;
}

}  // namespace loncalc::test
