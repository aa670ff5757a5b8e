/*
 * Turns a tab-separated text file into dialogue records, one for each line that is neither empty
 * nor starts with '#'. Loading never stops at a bad line: what is wrong is gathered as text in the
 * record's problem, so a caller has to look there before using the other fields. A file that
 * cannot be opened likewise comes back as a single record carrying a problem, not as an empty
 * list.
 */
#include "emulators/dialogue_table.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace loncalc::test {
namespace {

constexpr std::size_t kFields = 11;

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  // getline yields nothing after a final tab, so the empty last field is added here: "a\tb\t"
  // gives three fields, not two.
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

// "-" in a text column: the screen shows nothing there.
std::string shown(const std::string& field) {
  return field == "-" ? "" : field;
}

bool usable_name(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(),
                                      [](unsigned char c) { return std::isalnum(c) != 0; });
}

Dialogue read_dialogue(const std::string& line) {
  const auto fields = fields_of(line);
  Dialogue dialogue;
  dialogue.name = fields.empty() ? "" : fields[0];
  // Returns early because the indexing below reaches fields[10]; the later checks append, so one
  // line can report several problems.
  if (fields.size() != kFields) {
    dialogue.problem = "the line has " + std::to_string(fields.size()) + " fields, not 11";
    return dialogue;
  }
  if (!usable_name(dialogue.name)) dialogue.problem += "the name is not letters and digits; ";
  dialogue.num_lock = fields[1];
  if (dialogue.num_lock != "on" && dialogue.num_lock != "off" && dialogue.num_lock != "-")
    dialogue.problem += "NumLock is not on, off or -; ";
  dialogue.keys = fields[2];
  if (dialogue.keys.empty()) dialogue.problem += "no keys; ";
  // Columns 3 to 5 are the entries, 6 to 8 the results.
  for (std::size_t i = 0; i < 3; ++i) {
    dialogue.entries[i] = shown(fields[3 + i]);
    dialogue.results[i] = shown(fields[6 + i]);
  }
  const std::string& bells = fields[9];
  const auto [end, error] =
      std::from_chars(bells.data(), bells.data() + bells.size(), dialogue.bells);
  // The end check refuses trailing text: "2x" parses as 2 but stops before the x.
  if (error != std::errc{} || end != bells.data() + bells.size() || dialogue.bells < 0)
    dialogue.problem += "the bells are not a count; ";
  dialogue.shows = shown(fields[10]);
  const bool any_result = std::any_of(dialogue.results.begin(), dialogue.results.end(),
                                      [](const std::string& r) { return !r.empty(); });
  // Equal means both or neither, and each is refused.
  if (dialogue.breaks() == any_result)
    dialogue.problem += "a dialogue has results or ends with *Break*, not both; ";
  return dialogue;
}

}  // namespace

bool Dialogue::breaks() const {
  return std::any_of(entries.begin(), entries.end(), [](const std::string& entry) {
    return entry.size() >= kBreak.size() && entry.ends_with(kBreak);
  });
}

std::vector<Dialogue> load_dialogues(const std::string& path) {
  std::ifstream in(path);
  std::vector<Dialogue> dialogues;
  if (!in) {
    Dialogue missing;
    missing.name = "Unreadable";
    missing.problem = "cannot read " + path;
    return {missing};
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    dialogues.push_back(read_dialogue(line));
  }
  return dialogues;
}

std::string dialogue_table_path() {
  return LONCALC_EMULATOR_DIALOGUES;
}

}  // namespace loncalc::test
