/*
 * Turns the folder of one recorded run into plain values and works out which terminal modes its
 * output leaves on. load_recording reads the files through small helpers that answer a missing
 * file with an empty text, so an absent file and an empty one look the same to its caller.
 * key_modes_left_on touches no files: it replays the mode sequences of an output in their order
 * and reports the final state.
 */
#include "emulators/recording.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>

namespace loncalc::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, which is how an absent `stalled` or `cannot-send`
// becomes "".
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// `script` starts each log with a line "Script started on ... [... COLUMNS="80"
// LINES="25"]" and ends it with "\nScript done on ...\n".
std::string without_script_lines(const std::string& log) {
  // A log without the header line comes back whole; "Script started on X\nab\nScript done on Y\n"
  // gives "ab".
  const auto start = log.find('\n');
  if (!log.starts_with("Script started on ") || start == std::string::npos) return log;
  std::string body = log.substr(start + 1);
  // The last match is taken, since the program's own output may hold the same words.
  const auto done = body.rfind("\nScript done on ");
  if (done != std::string::npos) body.erase(done);
  return body;
}

// Needs the log with `script`'s lines still on it, and looks at the first line alone so that the
// program's output cannot match; 0 when the field is missing.
int header_number(const std::string& log, const std::string& name) {
  const std::regex field(name + "=\"([0-9]+)\"");
  std::smatch match;
  const std::string header = first_line(log);
  return std::regex_search(header, match, field) ? std::stoi(match[1].str()) : 0;
}

}  // namespace

Recording load_recording(const fs::path& folder) {
  Recording recording;
  recording.dialogue = folder.filename().string();
  recording.emulator = folder.parent_path().filename().string();
  const std::string screen_log = contents(folder / "screen.log");
  recording.output = without_script_lines(screen_log);
  recording.keys = without_script_lines(contents(folder / "keys.log"));
  recording.keys_after_the_end = contents(folder / "typed-after-the-end");
  recording.columns = header_number(screen_log, "COLUMNS");
  recording.rows = header_number(screen_log, "LINES");
  recording.modes_before = first_line(contents(folder / "stty.before"));
  recording.modes_after = first_line(contents(folder / "stty.after"));
  recording.ended = fs::exists(folder / "done");
  recording.stalled = first_line(contents(folder / "stalled"));
  recording.cannot_send = first_line(contents(folder / "cannot-send"));
  return recording;
}

std::vector<fs::path> recorded_cases(const fs::path& runs) {
  std::vector<fs::path> cases;
  if (!fs::is_directory(runs)) return cases;
  for (const auto& emulator : fs::directory_iterator(runs)) {
    if (!emulator.is_directory()) continue;
    for (const auto& entry : fs::directory_iterator(emulator.path()))
      if (entry.is_directory() && entry.path().filename() != "home" &&
          entry.path().filename() != "runtime")
        cases.push_back(entry.path());
  }
  // directory_iterator gives no fixed order.
  std::sort(cases.begin(), cases.end());
  return cases;
}

std::string key_modes_left_on(const std::string& output) {
  // DEC private modes that are off in a terminal at rest: application
  // cursor keys, the alternate screens, mouse reports, Alt and Meta as Esc,
  // bracketed paste.
  static const std::map<int, std::string> kOffAtRest = {
      {1, "application cursor keys (CSI ? 1 h)"}, {47, "alternate screen (CSI ? 47 h)"},
      {1000, "mouse reports (CSI ? 1000 h)"},     {1002, "mouse reports (CSI ? 1002 h)"},
      {1006, "mouse reports (CSI ? 1006 h)"},     {1036, "Meta as Esc (CSI ? 1036 h)"},
      {1039, "Alt as Esc (CSI ? 1039 h)"},        {1047, "alternate screen (CSI ? 1047 h)"},
      {1049, "alternate screen (CSI ? 1049 h)"},  {2004, "bracketed paste (CSI ? 2004 h)"}};
  // A mode's state: on, off, or as it was before the program (absent);
  // CSI ? n s saves it and CSI ? n r restores it, as xterm does.
  std::map<int, std::optional<bool>> on;
  std::map<int, std::optional<bool>> saved;
  bool keypad_transmit = false;
  const std::regex mode_or_keypad("\x1b\\[\\?([0-9;]+)([hlsr])|\x1b([=>])");
  for (std::sregex_iterator it(output.begin(), output.end(), mode_or_keypad), end; it != end;
       ++it) {
    const std::smatch& match = *it;
    // Group 3 matches only for ESC = and ESC >, which carry no mode numbers.
    if (match[3].matched) {
      keypad_transmit = match[3].str() == "=";
      continue;
    }
    const char action = match[2].str().front();
    const std::string numbers = match[1].str();
    std::size_t from = 0;
    // Each number of a list takes the action: in "1;1036" `from` goes 0, 2, 7, and 7 is past the
    // size 6, so the loop ends. An empty number is skipped.
    while (from <= numbers.size()) {
      const auto to = std::min(numbers.find(';', from), numbers.size());
      if (to > from) {
        const int mode = std::stoi(numbers.substr(from, to - from));
        if (action == 'h' || action == 'l') on[mode] = action == 'h';
        // A mode not seen yet is saved as absent, so restoring it later does not count as left on.
        if (action == 's') saved[mode] = on[mode];
        if (action == 'r') on[mode] = saved[mode];
      }
      from = to + 1;
    }
  }
  std::string left_on;
  if (keypad_transmit) left_on += "keypad transmit (ESC =); ";
  // The map runs in the order of the mode numbers, whatever order the program used; modes outside
  // kOffAtRest, such as 25, are not reported.
  for (const auto& [mode, state] : on)
    if (state.value_or(false) && kOffAtRest.contains(mode)) left_on += kOffAtRest.at(mode) + "; ";
  return left_on;
}

}  // namespace loncalc::test
