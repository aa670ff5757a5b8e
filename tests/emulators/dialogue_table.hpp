#pragma once
// The dialogues typed into the real terminal emulators, kept as data
// (dialogues.tsv, one dialogue a line): the keys as X key names, and what
// the finished screen must show for them.
#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace loncalc::test {

struct Dialogue {
  std::string name;
  std::string num_lock;  // "on", "off", or "-" (either)
  std::string keys;      // X key names for `xdotool key`, separated by blanks
  // What the screen shows after HOURS, Minutes(t) and Seconds(t) ("" for
  // nothing), and after Degrees, Minutes(a) and Seconds(a).
  std::array<std::string, 3> entries;
  std::array<std::string, 3> results;
  int bells = 0;
  std::string shows;  // a text somewhere on the screen as well, or ""
  // Why the line could not be read as a dialogue; empty when it could.
  std::string problem;

  // Ended by the break key: an entry ends in "*Break*" and there are no results.
  bool breaks() const;
};

// Every dialogue of the table, in its order; comment lines (#) and blank
// lines are left out.
std::vector<Dialogue> load_dialogues(const std::string& path);

// The table in the source tree.
std::string dialogue_table_path();

inline constexpr std::string_view kBreak = "*Break*";
inline constexpr std::array<std::string_view, 3> kEntryLabels = {
    "HOURS .........", "Minutes(t) ....", "Seconds(t) ...."};
inline constexpr std::array<std::string_view, 3> kResultLabels = {
    "Degrees .......", "Minutes(a) ....", "Seconds(a) ...."};

inline void PrintTo(const Dialogue& dialogue, std::ostream* out) {
  *out << dialogue.name;
}

}  // namespace loncalc::test
