// The whole program on the fake console, typed at as a user types: what
// the console shows while each entry waits, and what it gets back at the
// end. Wine's terminal console shows no cursor shape; here the shapes are
// read from the console's own cursor information.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "dialogue/dialogue.hpp"
#include "pc/platform.hpp"
#include "program/program.hpp"
#include "windows/fake_console.hpp"
#include "windows/host.hpp"

namespace loncalc::windows {
using pc::Platform;

namespace {

using test::FakeConsole;
using test::ProcessExited;

constexpr ConsoleCursorLook kFound{40, true};
constexpr ConsoleCursorLook kUnderline{25, true};
constexpr ConsoleCursorLook kBlock{100, true};

struct Wait {
  ConsoleCursorLook look;
  int row, column;  // 0-based, as the console counts
};

TEST(WindowsConsoleRun, EntriesWaitWithThePcsCursorShapesAndTheEndGivesTheConsoleBack) {
  FakeConsole console;
  console.look = kFound;
  WindowsHost host(console, dialogue::longest_entry_cells());
  Platform platform(host);
  const ConsoleKeyEvent insert{true, 1, 0x2D, 0x52, 0, 0x100};
  std::deque<std::function<void()>> typing = {
      [&] { console.type(u"1"); },    [&] { console.key(insert); },  [&] { console.type(u"2\r"); },
      [&] { console.type(u"30\r"); }, [&] { console.type(u"0\r"); }, [&] { console.type(u"\r"); },
  };
  std::vector<Wait> waits;
  console.on_wait = [&] {
    waits.push_back({console.look, console.info.cursor_row, console.info.cursor_column});
    if (typing.empty()) return;
    typing.front()();
    typing.pop_front();
  };
  try {
    program::run_program(platform, dialogue::run);
  } catch (const ProcessExited& exited) {
    EXPECT_EQ(exited.code, 0u);
  }
  ASSERT_GE(waits.size(), 6u);
  EXPECT_EQ(waits[0].look, kUnderline) << "overwrite mode";
  EXPECT_EQ(waits[0].row, 8);
  EXPECT_EQ(waits[0].column, 26) << "after the prompt";
  EXPECT_EQ(waits[1].look, kUnderline);
  EXPECT_EQ(waits[1].column, 27) << "after the typed 1";
  EXPECT_EQ(waits[2].look, kBlock) << "insert mode";
  EXPECT_EQ(waits[2].column, 27);
  EXPECT_EQ(waits[3].row, 9) << "the minutes entry";

  EXPECT_EQ(console.row_text(8), "          HOURS ......... 12");
  EXPECT_EQ(console.row_text(20), "                          press ENTER to finish");
  EXPECT_EQ(console.look, kFound) << "the cursor as found";
  EXPECT_EQ(console.info.cursor_row, 21) << "the shell's next line below";
  EXPECT_EQ(console.info.cursor_column, 0);
  EXPECT_EQ(console.input_mode_now, console.input_mode_found);
  EXPECT_FALSE(console.handler) << "the control handler removed";
}

}  // namespace
}  // namespace loncalc::windows
