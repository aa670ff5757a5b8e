// Every editing key on the terminal, in overwrite and insert mode, with the
// cursor before tails of 0 to 250 characters, on rows that wrap, at the right
// edge and at the bottom of the viewport: what it sends costs a few bytes that
// do not grow with the tail, and the screen it leaves is, cell for cell, the
// screen a repaint of the page shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/screen_expect.hpp"
#include "e2e/harness/screen_snapshot.hpp"

namespace loncalc::test {
namespace {

constexpr int kWidth = 80;
constexpr int kPromptLength = static_cast<int>(text::hours_prompt.size());
constexpr int kBottomRow = 24;  // of the text viewport
// A change that goes on over further rows: on each, the terminal's insert or
// delete, the character that moves across the row's end, and the step there.
constexpr std::size_t kPerFurtherRow = 13;
constexpr std::size_t kPairedStep = 8;

// The line editor's line as the test expects it after a key.
struct Line {
  std::string text;
  std::size_t cursor = 0;
  bool insert = false;
  bool refused = false;
};

struct EditKey {
  const char* name;
  std::string_view bytes;
  std::function<void(Line&)> effect;  // sets `refused` for a key that beeps
  // The most it may send, and, when not -1, exactly what it sends with the
  // cursor at the end of the line away from the right edge.
  std::size_t most;
  int at_the_end = -1;
};

bool word_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A run that would make the line longer than 255 characters is refused.
void put_run(Line& line, const std::string& run) {
  if ((line.insert ? line.text.size() : line.cursor) + run.size() > 255) {
    line.refused = true;
    return;
  }
  if (line.insert)
    line.text.insert(line.cursor, run);
  else
    line.text.replace(line.cursor, std::min(run.size(), line.text.size() - line.cursor), run);
  line.cursor += run.size();
}

// On one row, a key costs at most 20 bytes: the terminal's insert, delete or
// erase, the cells still different, the cursor's step and its shape.
const std::vector<EditKey>& edit_keys() {
  static const std::vector<EditKey> keys = {
      {"typed character", "8", [](Line& l) { put_run(l, "8"); }, 20, 1},
      {"Backspace", key::backspace,
       [](Line& l) {
         if (l.cursor > 0) l.text.erase(--l.cursor, 1);
       },
       20, 3},
      {"Del", key::del,
       [](Line& l) {
         if (l.cursor < l.text.size()) l.text.erase(l.cursor, 1);
       },
       20},
      {"Esc", key::esc,
       [](Line& l) {
         l.text.clear();
         l.cursor = 0;
         l.insert = false;
       },
       20},
      {"Ctrl-End", key::ctrl_end,
       [](Line& l) {
         l.text.resize(l.cursor);
         l.insert = false;
       },
       20},
      {"Tab", key::tab, [](Line& l) { put_run(l, std::string(8 - l.cursor % 8, ' ')); }, 20},
      {"Left", key::left,
       [](Line& l) {
         if (l.cursor > 0) --l.cursor;
         l.insert = false;
       },
       20},
      {"Right", key::right,
       [](Line& l) {
         l.insert = false;
         if (l.cursor < l.text.size())
           ++l.cursor;
         else
           put_run(l, " ");
       },
       20},
      {"Home", key::home,
       [](Line& l) {
         l.cursor = 0;
         l.insert = false;
       },
       20},
      {"End", key::end,
       [](Line& l) {
         l.cursor = l.text.size();
         l.insert = false;
       },
       20},
      {"Ctrl-Left", key::ctrl_left,
       [](Line& l) {
         while (l.cursor > 0 && !word_character(l.text[l.cursor - 1])) --l.cursor;
         while (l.cursor > 0 && word_character(l.text[l.cursor - 1])) --l.cursor;
         l.insert = false;
       },
       20},
      {"Ctrl-Right", key::ctrl_right,
       [](Line& l) {
         while (l.cursor < l.text.size() && word_character(l.text[l.cursor])) ++l.cursor;
         while (l.cursor < l.text.size() && !word_character(l.text[l.cursor])) ++l.cursor;
         l.insert = false;
       },
       20},
      {"Ins", key::insert, [](Line& l) { l.insert = !l.insert; }, 20},
  };
  return keys;
}

struct Place {
  const char* name;
  int before;  // characters before the cursor
  int tail;    // characters after it
  bool bottom;
  int columns = 80;  // of the terminal; the page is 80 wide
};

struct EditCase {
  Place place;
  bool insert;
};

void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.place.name << (c.insert ? ", insert" : ", overwrite");
}

// The prompt and the line as the rows from the line's first row show them.
std::vector<std::string> rows_of(const std::string& text, int rows) {
  std::string all = std::string(text::hours_prompt) + text;
  std::vector<std::string> out;
  for (int row = 0; row < rows; ++row) {
    const std::size_t from = static_cast<std::size_t>(row * kWidth);
    out.push_back(from < all.size() ? all.substr(from, kWidth) : std::string());
  }
  return out;
}

int last_prompt_row(const PtySession& session) {
  for (int row = session.rows(); row >= 1; --row)
    if (session.row_text(row).starts_with(text::hours_prompt)) return row;
  return 0;
}

class EditingKey : public testing::TestWithParam<EditCase> {
 protected:
  // The line shows `line` from `first_row`, over `rows` rows, with the
  // cursor on its cell in the mode's shape.
  static bool line_shown(const PtySession& session, int first_row, const Line& line, int rows) {
    const int at = kPromptLength + static_cast<int>(line.cursor);
    const int shape = line.insert ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE;
    const CursorState now = session.cursor();
    return now.visible && now.row == first_row + at / kWidth && now.column == at % kWidth + 1 &&
           now.shape == shape && rows_read(session, first_row, rows_of(line.text, rows));
  }
  static bool wait_for_line(PtySession& session, int first_row, const Line& line, int rows) {
    return session.wait_for([&] { return line_shown(session, first_row, line, rows); });
  }

  // The line typed afresh: the characters before the cursor, the tail, the
  // cursor moved back between them, the mode chosen.
  bool set_up(PtySession& session, const EditCase& c, int& first_row, Line& line) {
    // Each step waits for a screen that the step before did not leave, so
    // that no wait is met by what was there already. Cleared by Home and
    // Ctrl-End: a lone Esc followed at once by a character would be Alt and
    // that character.
    const auto wait_for_shown = [&](const Line& want) {
      const int extent = (kPromptLength + static_cast<int>(want.text.size())) / kWidth + 1;
      return session.wait_for([&] {
        first_row = last_prompt_row(session);
        return first_row > 0 && line_shown(session, first_row, want, extent);
      });
    };
    session.send(std::string(key::home) + std::string(key::ctrl_end));
    line = Line{};
    if (!wait_for_shown(line)) return false;
    for (int i = 0; i < c.place.before + c.place.tail; ++i)
      line.text += static_cast<char>('0' + (i * 7 + 3) % 10);
    line.cursor = line.text.size();
    session.send(line.text);
    if (!wait_for_shown(line)) return false;
    if (c.place.tail > 0) {
      std::string keys(key::home);
      for (int i = 0; i < c.place.before; ++i) keys += key::right;
      session.send(keys);
      line.cursor = static_cast<std::size_t>(c.place.before);
      if (!wait_for_shown(line)) return false;
    }
    if (c.insert) {
      session.send(key::insert);
      line.insert = true;
      if (!wait_for_shown(line)) return false;
    }
    return true;
  }
};

TEST_P(EditingKey, CostsAFewBytesAndLeavesTheScreenARepaintShows) {
  const EditCase c = GetParam();
  PtySession session({.columns = c.place.columns});
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt + 0))
      << session.screen_dump();
  if (c.place.bottom) {
    // Each rejection takes three rows: the typed row, an empty row, the message.
    for (int row = kHoursRow; row + 3 <= kBottomRow; row += 3) {
      session.send("x\r");
      ASSERT_TRUE(session.wait_for_entry(row + 3, text::hours_prompt, kAfterPrompt))
          << session.screen_dump();
    }
  }
  for (const EditKey& key : edit_keys()) {
    SCOPED_TRACE(key.name);
    int first_row = 0;
    Line line;
    ASSERT_TRUE(set_up(session, c, first_row, line)) << session.screen_dump();
    const std::size_t old_length = line.text.size();
    const std::size_t cursor_before = line.cursor;
    const Line unchanged = line;
    key.effect(line);
    // The rows the line covers now, and the row it starts on once the
    // viewport has scrolled to make room for them.
    const int last_cell = std::max({kPromptLength + static_cast<int>(line.text.size()) - 1,
                                    kPromptLength + static_cast<int>(old_length) - 1,
                                    kPromptLength + static_cast<int>(line.cursor)});
    const int rows = last_cell / kWidth + 1;
    const int first_row_before = first_row;
    first_row = std::min(first_row, kBottomRow - rows + 1);

    const std::size_t before = session.terminal_output().size();
    const int bells = session.bells();
    session.send(key.bytes);
    if (line.refused) {
      ASSERT_TRUE(session.wait_for([&] { return session.bells() > bells; }));
    }
    ASSERT_TRUE(wait_for_line(session, first_row, line, rows)) << session.screen_dump();
    // A key that changes nothing to be seen is followed by Ins, whose cursor
    // shape shows that the key has been dealt with; its bytes come off.
    std::size_t marker = 0;
    if (line.text == unchanged.text && line.cursor == unchanged.cursor &&
        line.insert == unchanged.insert && first_row == first_row_before) {
      session.send(key::insert);
      line.insert = !line.insert;
      ASSERT_TRUE(wait_for_line(session, first_row, line, rows)) << session.screen_dump();
      const std::string_view shape = line.insert ? "\x1b[1 q" : "\x1b[3 q";
      ASSERT_TRUE(std::string_view(session.terminal_output()).ends_with(shape));
      marker = shape.size();
    }
    const std::size_t sent = session.terminal_output().size() - before - marker;
    std::cout << "[ bytes    ] " << c.place.name << (c.insert ? ", insert" : ", overwrite") << ": "
              << key.name << " " << sent << " "
              << testing::PrintToString(session.terminal_output().substr(before, sent)) << "\n";
    // The rows the key can change: from the cursor's row to the line's end.
    const std::size_t lowest_cursor = std::min(line.cursor, cursor_before);
    const int touched = rows - (kPromptLength + static_cast<int>(lowest_cursor)) / kWidth;
    // On a terminal wider than the page, an insert or delete is paired with
    // its opposite (so that the columns beyond the page stay): a step more
    // on each row.
    const std::size_t pairing = c.place.columns > kWidth ? kPairedStep : 0;
    EXPECT_LE(sent, key.most + kPerFurtherRow * static_cast<std::size_t>(touched - 1) +
                        pairing * static_cast<std::size_t>(touched))
        << touched << " rows";
    if (key.at_the_end >= 0 && c.place.tail == 0 && !c.place.bottom &&
        (kPromptLength + c.place.before) % kWidth != kWidth - 1) {
      EXPECT_EQ(sent, static_cast<std::size_t>(key.at_the_end));
    }
    EXPECT_TRUE(repaint_leaves_screen(session));
  }
  session.signal(SIGTERM);
  ASSERT_TRUE(session.wait_for_exit());
}

std::vector<EditCase> edit_cases() {
  const Place places[] = {
      {"tail 0", 4, 0, false},
      {"tail 10", 4, 10, false},
      {"tail 100 over two rows", 4, 100, false},
      {"tail 250 over four rows", 4, 250, false},
      {"right edge", 53, 0, false},
      {"right edge with a tail", 53, 20, false},
      {"start of the second row", 54, 10, false},
      {"bottom, tail 10", 4, 10, true},
      {"bottom, tail 100", 4, 100, true},
      {"bottom, right edge", 53, 0, true},
      {"tail 10 on a wider terminal", 4, 10, false, 100},
      {"tail 100 on a wider terminal", 4, 100, false, 100},
  };
  std::vector<EditCase> cases;
  for (const Place& place : places)
    for (const bool insert : {false, true}) cases.push_back(EditCase{place, insert});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Places, EditingKey, testing::ValuesIn(edit_cases()), [](const auto& case_info) {
      std::string name = std::string(case_info.param.place.name) +
                         (case_info.param.insert ? "_insert" : "_overwrite");
      std::replace_if(
          name.begin(), name.end(),
          [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return name;
    });

}  // namespace
}  // namespace loncalc::test
