// The dialogue on a terminal: the screen it leaves, the line editor's keys
// as an xterm sends them, rejected entries and scrolling, the key line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/driver.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/keys.hpp"
#include "e2e/harness/pty_session.hpp"
#include "e2e/harness/redirected_run.hpp"
#include "e2e/harness/screen_expect.hpp"
#include "e2e/harness/screen_layouts.hpp"

namespace loncalc::test {
namespace {

TEST(NormalRun, LeavesTheDialoguesScreenWithTheCursorBelowTheLastPrompt) {
  PtySession session;
  ASSERT_TRUE(answer_time(session, "23", "59", "59.99"));
  ASSERT_TRUE(answer(session, kFinishRow, text::finish_prompt, ""));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  // 23 h = 345 degrees, 59 min = 885 arcminutes, 59.99 s = 899.85 arcseconds
  // (stored 899.8500366210938); 14 carries leave 59.85003662109375 arcseconds
  // and 899 arcminutes, 14 more leave 59 and give 359 degrees.
  EXPECT_TRUE(screen_matches(session, finished_layout("23", "59", "59.99", "359", "59", "59.85")));
  CursorState end = session.cursor();
  EXPECT_EQ(end.row, 22);
  EXPECT_EQ(end.column, 1);
}

TEST(NormalRun, WaitsAtEachEntryWithAnUnderlineCursorAfterThePrompt) {
  PtySession session;
  const std::vector<std::pair<int, std::string_view>> entries = {
      {kHoursRow, text::hours_prompt},
      {kMinutesRow, text::minutes_prompt},
      {kSecondsRow, text::seconds_prompt}};
  for (const auto& [row, prompt] : entries) {
    ASSERT_TRUE(session.wait_for_entry(row, prompt, kAfterPrompt)) << session.screen_dump();
    EXPECT_EQ(session.cursor().shape, VTERM_PROP_CURSORSHAPE_UNDERLINE) << "row " << row;
    // Before anything is typed only the prompt stands on the row, in colour 14.
    EXPECT_TRUE(rows_read(session, row, {std::string(prompt)}));
    EXPECT_TRUE(cells_in_attribute(session, row, 1, kAfterPrompt - 1, kYellow));
    session.send("1\r");
  }
  ASSERT_TRUE(session.wait_for_entry(kFinishRow, text::finish_prompt, kAfterFinishPrompt))
      << session.screen_dump();
  EXPECT_EQ(session.cursor().shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_TRUE(cells_in_attribute(session, kFinishRow, 1, kAfterFinishPrompt - 1, kLightRed));
  session.send(key::enter);
  EXPECT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
}

// W stays 80 on a wider terminal and H is the terminal's row count; the
// layout does not change and the columns beyond 80 stay blank.
TEST(NormalRun, WiderAndTallerTerminalKeepsTheLayout) {
  PtySession session({.rows = 30, .columns = 100});
  ASSERT_TRUE(answer_time(session, "1.5", "0", "0"));
  ASSERT_TRUE(answer(session, kFinishRow, text::finish_prompt, ""));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(screen_matches(session, finished_layout("1.5", "0", "0", "22.5", "0", "0", 30)));
  for (int row = 1; row <= 30; ++row) {
    EXPECT_EQ(session.row_text(row).substr(80), std::string(20, ' ')) << "row " << row;
  }
  EXPECT_EQ(session.cursor().row, 22);
  EXPECT_EQ(session.cursor().column, 1);
}

// H is the terminal's row count: on 10 rows the viewport is rows 1 to 9 and
// the dialogue scrolls from its first entry on.
TEST(NormalRun, ShortTerminalScrollsTheWholeDialogue) {
  constexpr int kRows = 10;
  PtySession session({.rows = kRows});
  DialogueLines lines;
  lines.opening();
  const std::vector<std::pair<std::string_view, std::string_view>> entries = {
      {text::hours_prompt, "1"}, {text::minutes_prompt, "2"}, {text::seconds_prompt, "3"}};
  for (const auto& [prompt, typed] : entries) {
    ASSERT_TRUE(answer(session, lines.print_row(kRows), prompt, typed));
    lines.accepted(prompt, typed);
  }
  lines.results("15", "30", "45");
  ASSERT_TRUE(answer(session, lines.print_row(kRows), text::finish_prompt, ""));
  lines.accepted(text::finish_prompt, "");
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(rows_read(session, 1, lines.viewport(kRows)));
  EXPECT_TRUE(rows_read(session, kRows, {""}));
  EXPECT_EQ(session.cursor().row, kRows - 1);
  EXPECT_EQ(session.cursor().column, 1);
}

class NarrowTerminal : public testing::TestWithParam<int> {};

// From 40 to 79 columns the screen is 40 wide. The texts longer than 40 wrap
// (an item longer than W gets no line end first); the last prompt fills row
// 24 exactly, so its " finish" wraps, scrolling once, and ENTER scrolls once
// more. Columns beyond 40 stay blank.
TEST_P(NarrowTerminal, FortyColumnScreenWrapsTheLongTexts) {
  PtySession session({.rows = 25, .columns = GetParam()});
  // Before the scrolls: title on 4 and 5, head-in on 8 and 9, the entries on
  // 11 to 13.
  ASSERT_TRUE(session.wait_for_entry(11, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  EXPECT_TRUE(rows_read(session, 4, {"          LONGITUDE CONVERSION HOURS TO ", "DEGREES"}, 40));
  session.send("1\r");
  ASSERT_TRUE(answer(session, 12, text::minutes_prompt, "2"));
  ASSERT_TRUE(answer(session, 13, text::seconds_prompt, "3"));
  ASSERT_TRUE(session.wait_for_entry(24, " finish", 8)) << session.screen_dump();
  session.send(key::enter);
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(rows_read(session, 1,
                        {"",
                         "          LONGITUDE CONVERSION HOURS TO ",
                         "DEGREES",
                         "",
                         "",
                         "          VALUE IN HOURS, MINUTES AND SE",
                         "CONDS OF TIME",
                         "",
                         std::string(text::hours_prompt) + "1",
                         std::string(text::minutes_prompt) + "2",
                         std::string(text::seconds_prompt) + "3",
                         "",
                         "",
                         "          VALUE IN DEGREES, ARCMINUTES A",
                         "ND ARCSECONDS",
                         "",
                         std::string(text::degrees_label) + " 15 ",
                         std::string(text::arcminutes_label) + " 30 ",
                         std::string(text::arcseconds_label) + " 45 ",
                         "",
                         "",
                         "                          press ENTER to",
                         " finish",
                         "",
                         ""},
                        40));
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(session.row_text(row).substr(40),
              std::string(static_cast<std::size_t>(GetParam() - 40), ' '))
        << "row " << row;
  }
  EXPECT_EQ(session.cursor().row, 24);
  EXPECT_EQ(session.cursor().column, 1);
}

INSTANTIATE_TEST_SUITE_P(Widths, NarrowTerminal, testing::Values(40, 41, 79),
                         [](const auto& instance) {
                           return std::to_string(instance.param) + "Columns";
                         });

// --- one handle redirected ----------------------------------------------------------

// Standard input from a file, standard output the terminal: the dialogue is
// shown as if typed, and the normal end has no key wait.
TEST(OneHandleRedirected, InputFromAFileShowsTheDialogueOnTheScreen) {
  PtySession session({.stdin_bytes = std::string("23\r59\r59.99\r\r")});
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(screen_matches(session, finished_layout("23", "59", "59.99", "359", "59", "59.85")));
  EXPECT_EQ(session.cursor().row, 22);
  EXPECT_EQ(session.cursor().column, 1);
}

// Standard output redirected, typing at the terminal: the prompts, the
// accepted texts and the line ends go to standard output byte for byte.
TEST(OneHandleRedirected, OutputToAPipeWhileTypingAtTheTerminal) {
  PtySession session({.stdout_to_pipe = true});
  const std::vector<std::pair<std::string_view, std::string_view>> entries = {
      {text::hours_prompt, "23"},
      {text::minutes_prompt, "59"},
      {text::seconds_prompt, "59.99"},
      {text::finish_prompt, ""}};
  for (const auto& [prompt, typed] : entries) {
    ASSERT_TRUE(session.wait_for([&] { return session.stdout_bytes().ends_with(prompt); }))
        << printable(session.stdout_bytes());
    session.send(std::string(typed) + "\r");
  }
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_EQ(printable(session.stdout_bytes()),
            printable(transcript_of_run("23", "59", "59.99", "359", "59", "59.85")));
}

// --- rejected entries ----------------------------------------------------------

struct Rejection {
  std::string name;
  std::string typed;
  std::string error;  // the conversion error's text shown before "Redo from start", if any
};

void PrintTo(const Rejection& rejection, std::ostream* out) {
  *out << rejection.name;
}

class RejectedEntry : public testing::TestWithParam<Rejection> {};

TEST_P(RejectedEntry, ShowsTheMessageAndAsksAgainBelowIt) {
  const Rejection& rejection = GetParam();
  PtySession session;
  ASSERT_TRUE(answer(session, kHoursRow, text::hours_prompt, rejection.typed));
  // Row 9 keeps the rejected text, row 10 is left untouched, the messages
  // follow in colour 14, and the prompt comes again on the next row.
  std::vector<std::string> rows = {std::string(text::hours_prompt) + rejection.typed, ""};
  if (!rejection.error.empty()) rows.push_back(rejection.error);
  rows.push_back(std::string(text::redo));
  int again = kHoursRow + static_cast<int>(rows.size());
  ASSERT_TRUE(session.wait_for_entry(again, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  rows.push_back(std::string(text::hours_prompt));
  EXPECT_TRUE(rows_read(session, kHoursRow, rows));
  for (int row = kHoursRow + 2; row < again; ++row) {
    EXPECT_TRUE(cells_in_attribute(
        session, row, 1, static_cast<int>(rows[static_cast<std::size_t>(row - kHoursRow)].size()),
        kYellow));
  }

  // The rest of the run comes correspondingly lower and scrolls at the bottom.
  session.send("1\r");
  ASSERT_TRUE(answer(session, again + 1, text::minutes_prompt, "2"));
  ASSERT_TRUE(answer(session, again + 2, text::seconds_prompt, "3"));
  DialogueLines lines;
  lines.opening();
  lines.rejected(text::hours_prompt, rejection.typed, rejection.error);
  lines.accepted(text::hours_prompt, "1");
  lines.accepted(text::minutes_prompt, "2");
  lines.accepted(text::seconds_prompt, "3");
  lines.results("15", "30", "45");
  ASSERT_TRUE(session.wait_for_entry(lines.print_row(), text::finish_prompt, kAfterFinishPrompt))
      << session.screen_dump();
  session.send(key::enter);
  lines.accepted(text::finish_prompt, "");
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(rows_read(session, 1, lines.viewport()));
  EXPECT_TRUE(rows_read(session, 25, {""}));
  EXPECT_EQ(session.cursor().row, lines.print_row());
  EXPECT_EQ(session.cursor().column, 1);
}

INSTANTIATE_TEST_SUITE_P(Lines, RejectedEntry,
                         testing::Values(Rejection{"Letters", "abc", ""},
                                         Rejection{"TwoItems", "1,2", ""},
                                         Rejection{"TrailingComma", "1,", ""},
                                         Rejection{"ConversionOverflow", "1E39", "Overflow"},
                                         Rejection{"TypeMismatch", "1.5%", "Type mismatch"}),
                         [](const auto& instance) { return instance.param.name; });

TEST(RejectedEntry, RepeatedRejectionsScrollTheViewportAndLeaveTheBottomRowBlank) {
  PtySession session;
  DialogueLines lines;
  lines.opening();
  // Six rejections take 18 rows from row 9: the sixth starts on row 24, the
  // viewport's last row, and from there every line end scrolls.
  for (int attempt = 0; attempt < 6; ++attempt) {
    ASSERT_TRUE(answer(session, lines.print_row(), text::hours_prompt, "abc"));
    lines.rejected(text::hours_prompt, "abc");
  }
  // The seventh prompt stands on row 24 as the sixth did: wait for the
  // scrolled rows above it.
  std::vector<std::string> above = lines.viewport();
  above.back() = text::hours_prompt;
  ASSERT_TRUE(session.wait_for([&] {
    return rows_read(session, 1, above) && session.cursor().visible && session.cursor().row == 24 &&
           session.cursor().column == kAfterPrompt;
  })) << rows_read(session, 1, above).message();
  EXPECT_TRUE(rows_read(session, 25, {""}));
  EXPECT_TRUE(cells_in_attribute(session, 25, 1, 80, kLightGrey));

  session.send("1\r");
  lines.accepted(text::hours_prompt, "1");
  ASSERT_TRUE(answer(session, 24, text::minutes_prompt, "2"));
  lines.accepted(text::minutes_prompt, "2");
  ASSERT_TRUE(answer(session, 24, text::seconds_prompt, "3"));
  lines.accepted(text::seconds_prompt, "3");
  lines.results("15", "30", "45");
  ASSERT_TRUE(answer(session, 24, text::finish_prompt, ""));
  lines.accepted(text::finish_prompt, "");
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(rows_read(session, 1, lines.viewport()));
  // The bottom row is outside the viewport: no scroll moved anything onto it;
  // below the hand-back it is the terminal's own again.
  EXPECT_TRUE(rows_read(session, 25, {""}));
  for (int column = 1; column <= 80; ++column)
    ASSERT_EQ(session.cell(25, column).background, TerminalCell::kDefaultColour) << column;
  EXPECT_EQ(session.cursor().row, 24);
  EXPECT_EQ(session.cursor().column, 1);
}

// --- the line editor's keys ------------------------------------------------------

struct Editing {
  std::string name;
  std::vector<std::string_view> keys;  // typed one at a time at the hours entry, before ENTER
  std::string line;                    // the row's text after the prompt once accepted
  std::string degrees;                 // the value read, times 15
  // Cells that a longer text used beyond the end: the editor blanks them in
  // the entry's colour.
  int blanked = 0;
};

void PrintTo(const Editing& editing, std::ostream* out) {
  *out << editing.name;
}

class EditingKeys : public testing::TestWithParam<Editing> {};

TEST_P(EditingKeys, EditTheLineAndTheEditedTextIsRead) {
  const Editing& editing = GetParam();
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.type(editing.keys);
  session.send(key::enter);
  ASSERT_TRUE(answer(session, kMinutesRow, text::minutes_prompt, "0"));
  ASSERT_TRUE(answer(session, kSecondsRow, text::seconds_prompt, "0"));
  ASSERT_TRUE(answer(session, kFinishRow, text::finish_prompt, ""));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  std::string shown = editing.line + std::string(static_cast<std::size_t>(editing.blanked), ' ');
  EXPECT_TRUE(screen_matches(session, finished_layout(shown, "0", "0", editing.degrees, "0", "0")));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditingKeys,
    testing::Values(
        Editing{"InsertInTheMiddle",
                {"1", "2", "3", "4", key::left, key::left, key::insert, "9"},
                "12934",
                "194010"},
        Editing{"OverwriteInTheMiddle",
                {"1", "2", "3", "4", key::left, key::left, "9"},
                "1294",
                "19410"},
        Editing{"HomeThenDel", {"1", "2", "3", "4", key::home, key::del}, "234", "3510", 1},
        // End switches insert mode off again: the 6 goes over nothing, at the end.
        Editing{"InsertAtHomeThenEnd",
                {"1", "2", "3", "4", key::home, key::insert, "5", key::end, "6"},
                "512346",
                "7685190"},
        Editing{"BackspaceDeletesLeft", {"1", "2", "3", "4", key::backspace}, "123", "1845", 1},
        Editing{"CtrlHIsBackspace", {"1", "2", "3", "4", key::left, key::ctrl_h}, "124", "1860", 1},
        Editing{"BackspaceAtTheStartDeletesUnderTheCursor",
                {"1", "2", "3", "4", key::home, key::backspace},
                "234",
                "3510",
                1},
        Editing{"DelAtTheEndDoesNothing", {"1", "2", key::del}, "12", "180"},
        Editing{"LeftAtTheStartDoesNothing", {"5", key::home, key::left, "7"}, "7", "105"},
        Editing{"CtrlLeftToTheWordStart",
                {"1", "2", " ", "3", "4", key::ctrl_left, key::del},
                "12 4",
                "1860",
                1},
        Editing{"CtrlLeftTwice",
                {"1", "2", " ", "3", "4", key::ctrl_left, key::ctrl_left, key::del},
                "2 34",
                "3510",
                1},
        Editing{"CtrlRightToTheNextWord",
                {"1", "2", " ", "3", "4", key::home, key::ctrl_right, "5"},
                "12 54",
                "18810"},
        // Right at the end types a blank; blanks inside a number are ignored.
        Editing{"RightAtTheEndAddsABlank", {"5", key::right, "6"}, "5 6", "840"},
        Editing{"RightMovesOverACharacter", {"5", "6", key::home, key::right, "7"}, "57", "855"},
        Editing{"ApplicationModeForms",
                {"1", "2", "3", "4", "\x1bOH", key::del, "\x1bOF", key::left_ss3, "9"},
                "239",
                "3585",
                1},
        // Raw mode: Ctrl-\ and Ctrl-] arrive as the characters that move the cursor.
        Editing{"CtrlBackslashIsRight", {"5", "6", key::home, "\x1c", "7"}, "57", "855"},
        Editing{"CtrlBracketIsLeft", {"5", "6", "\x1d", "7"}, "57", "855"},
        Editing{"TabToTheNextStop", {"1", key::tab, "2"}, "1       2", "180"},
        Editing{"CtrlEndErasesToTheEnd",
                {"1", "2", "3", "4", key::home, key::right, key::ctrl_end, "5"},
                "15",
                "225",
                2},
        Editing{"OtherFormsOfTheKeys",
                {"1", "2", "3", "4", key::home_vt220, key::del, key::end_vt220, key::left_ss3, "9"},
                "239",
                "3585",
                1}),
    [](const auto& instance) { return instance.param.name; });

TEST(EditingKeys, EscErasesTheWholeLine) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.type({"9", "9"});
  ASSERT_TRUE(
      session.wait_for_entry(kHoursRow, std::string(text::hours_prompt) + "99", kAfterPrompt + 2));
  session.send(key::esc);
  // A lone Esc: the text's cells blanked, the cursor back after the prompt.
  ASSERT_TRUE(session.wait_for([&] {
    return session.row_text(kHoursRow) == padded(std::string(text::hours_prompt), 80) &&
           session.cursor().column == kAfterPrompt && session.cursor().visible;
  })) << session.screen_dump();
  session.send("7\r");
  ASSERT_TRUE(answer(session, kMinutesRow, text::minutes_prompt, "0"));
  ASSERT_TRUE(answer(session, kSecondsRow, text::seconds_prompt, "0"));
  ASSERT_TRUE(answer(session, kFinishRow, text::finish_prompt, ""));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  EXPECT_TRUE(rows_read(session, kHoursRow, {std::string(text::hours_prompt) + "7"}));
  EXPECT_TRUE(rows_read(session, 16, {std::string(text::degrees_label) + " 105 "}));
}

TEST(EditingKeys, CursorFollowsTheIndexAndItsShapeTheInsertMode) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.type({"1", "2", "3", "4", key::left, key::left});
  auto waits_at = [&](int column, int shape) {
    return session.wait_for([&] {
      CursorState now = session.cursor();
      return now.visible && now.row == kHoursRow && now.column == column && now.shape == shape;
    });
  };
  EXPECT_TRUE(waits_at(kAfterPrompt + 2, VTERM_PROP_CURSORSHAPE_UNDERLINE))
      << session.screen_dump();
  session.send(key::insert);
  EXPECT_TRUE(waits_at(kAfterPrompt + 2, VTERM_PROP_CURSORSHAPE_BLOCK)) << session.screen_dump();
  // A cursor move switches insert mode off again.
  session.send(key::right);
  EXPECT_TRUE(waits_at(kAfterPrompt + 3, VTERM_PROP_CURSORSHAPE_UNDERLINE))
      << session.screen_dump();
  session.send(key::insert);
  EXPECT_TRUE(waits_at(kAfterPrompt + 3, VTERM_PROP_CURSORSHAPE_BLOCK)) << session.screen_dump();
  // Backspace keeps it on.
  session.send(key::backspace);
  EXPECT_TRUE(waits_at(kAfterPrompt + 2, VTERM_PROP_CURSORSHAPE_BLOCK)) << session.screen_dump();
  EXPECT_TRUE(rows_read(session, kHoursRow, {std::string(text::hours_prompt) + "124"}));
}

// --- the key line ------------------------------------------------------------------

// Ten labels of 8 cells: the key's number, blanks for its (empty) text, one
// blank.
const std::string kKeyLine =
    "1       2       3       4       5       6       7       8       9       10      ";

TEST(KeyLine, CtrlTShowsTheLabelsOnTheBottomRowAndAgainBlanksIt) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.send("4");
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt + 1));
  session.send(key::ctrl_t);
  ASSERT_TRUE(session.wait_for([&] { return session.row_text(25) == kKeyLine; }))
      << session.screen_dump();
  // In the text attribute of the entry; the cursor back where it was.
  EXPECT_TRUE(cells_in_attribute(session, 25, 1, 80, kYellow));
  EXPECT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt + 1))
      << session.screen_dump();

  session.send(key::ctrl_t);
  ASSERT_TRUE(session.wait_for([&] { return session.row_text(25) == std::string(80, ' '); }))
      << session.screen_dump();
  EXPECT_TRUE(cells_in_attribute(session, 25, 1, 80, kYellow));
  EXPECT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt + 1))
      << session.screen_dump();

  // The line being edited is untouched by it.
  session.send("2\r");
  ASSERT_TRUE(answer(session, kMinutesRow, text::minutes_prompt, "0"));
  EXPECT_TRUE(rows_read(session, kHoursRow, {std::string(text::hours_prompt) + "42"}));
}

TEST(KeyLine, StaysOnForTheRestOfTheRun) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_entry(kHoursRow, text::hours_prompt, kAfterPrompt))
      << session.screen_dump();
  session.send(key::ctrl_t);
  ASSERT_TRUE(session.wait_for([&] { return session.row_text(25) == kKeyLine; }))
      << session.screen_dump();
  session.send("1\r");
  ASSERT_TRUE(answer(session, kMinutesRow, text::minutes_prompt, "2"));
  ASSERT_TRUE(answer(session, kSecondsRow, text::seconds_prompt, "3"));
  ASSERT_TRUE(answer(session, kFinishRow, text::finish_prompt, ""));
  ASSERT_TRUE(ended_cleanly(session, ExitStatus::exit_code(0)));
  ExpectedScreen expected = finished_layout("1", "2", "3", "15", "30", "45");
  expected.rows[25] = {{kKeyLine, kYellow}};
  // The key line holds the bottom row: the hand-back moves the terminal up by
  // a line, so that the shell's next output goes below it.
  // The new bottom row is in the terminal's own colours.
  ExpectedScreen moved_up;
  moved_up.height = 24;
  for (const auto& [row, segments] : expected.rows)
    if (row > 1) moved_up.rows[row - 1] = segments;
  EXPECT_TRUE(screen_matches(session, moved_up));
  for (int column = 1; column <= 80; ++column) {
    const TerminalCell cell = session.cell(25, column);
    EXPECT_EQ(cell.glyph, 0u) << column;
    EXPECT_EQ(cell.background, TerminalCell::kDefaultColour) << column;
  }
  EXPECT_EQ(session.cursor().row, 25);
  EXPECT_EQ(session.cursor().column, 1);
}

}  // namespace
}  // namespace loncalc::test
