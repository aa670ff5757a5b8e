// A terminal that reflows its lines when its width changes (tmux does, as
// many terminals do): made narrower and wide again while an entry holds a
// long line, it shows the page and nothing else, with no cell left over
// right of the page or a character shown twice.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/harness/child.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/tmux_shell.hpp"

namespace loncalc::test {
namespace {

struct Reflow {
  const char* name;
  int columns;
  int rows;
  int narrower;
  int page_width;  // the page's width on that terminal
  int digits;      // typed at the first entry
};

void PrintTo(const Reflow& reflow, std::ostream* out) {
  *out << reflow.name;
}

int count_of(const std::vector<std::string>& rows, char c) {
  int count = 0;
  for (const std::string& row : rows)
    count += static_cast<int>(std::count(row.begin(), row.end(), c));
  return count;
}

// What the pane shows right of the page, row by row; empty when nothing.
std::string right_of_the_page(const std::vector<std::string>& rows, int page_width) {
  std::string out;
  for (std::size_t row = 0; row < rows.size(); ++row)
    if (static_cast<int>(rows[row].size()) > page_width)
      out += "row " + std::to_string(row + 1) + ": " +
             rows[row].substr(static_cast<std::size_t>(page_width)) + "\n";
  return out;
}

class ReflowingTerminal : public testing::TestWithParam<Reflow> {};

TEST_P(ReflowingTerminal, ShowsOnlyThePageWhenWideAgain) {
  if (!TmuxShell::available()) GTEST_SKIP() << "no tmux or bash";
  const Reflow& c = GetParam();
  TmuxShell shell(c.columns, c.rows);
  shell.run("clear; " + std::string(program_path()));
  const std::string entry(text::hours_prompt.substr(0, text::hours_prompt.size() - 1));
  ASSERT_TRUE(shell.wait_for([&] { return shell.shows(entry); })) << shell.dump();
  shell.type(std::string(static_cast<std::size_t>(c.digits), '7'));
  ASSERT_TRUE(shell.wait_for([&] { return count_of(shell.rows(), '7') == c.digits; }))
      << shell.dump();
  const pid_t program = shell.child();
  ASSERT_GT(program, 0);

  shell.resize(c.narrower, c.rows);
  ASSERT_TRUE(shell.wait_for([&] { return shell.shows("7777"); }));
  shell.resize(c.columns, c.rows);
  // Settled once a repaint signalled now leaves the same screen: the
  // resize's own repaint is done.
  std::vector<std::string> shown;
  ASSERT_TRUE(shell.wait_for([&] {
    shown = shell.rows();
    kill(program, SIGWINCH);
    return shell.wait_for([&] { return shell.rows() == shown; }, std::chrono::milliseconds(200)) &&
           count_of(shown, '7') == c.digits && shell.shows("LONGITUDE CONVERSION");
  })) << shell.dump();
  EXPECT_EQ(count_of(shown, '7'), c.digits) << shell.dump();
  EXPECT_EQ(right_of_the_page(shown, c.page_width), "") << shell.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Tmux, ReflowingTerminal,
    testing::Values(Reflow{"WiderThanThePageNarrowerThanIt", 100, 25, 60, 80, 200},
                    Reflow{"WiderThanThePageOneColumnShort", 100, 25, 79, 80, 200},
                    Reflow{"MuchWiderAndHigher", 120, 30, 70, 80, 200},
                    Reflow{"NarrowPageOneColumnShort", 50, 12, 39, 40, 20}),
    [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace loncalc::test
