/*
 * Drives the PC platform layer over the Windows host, with a fake console standing in for Windows.
 * A test sets up the fake, builds host and platform on it, usually lets the platform take the
 * display, then queues events or calls the registered control handler. It checks both ends: the
 * keys the platform hands back, and the cells, cursor, modes and text the fake recorded. The fake
 * ends the process by throwing, so a test can go on after an exit and look at what was given back.
 */
#include "windows/host.hpp"

#include <gtest/gtest.h>

#include "pc/platform.hpp"
#include "windows/fake_console.hpp"

namespace loncalc::windows {
using pc::Cell;
using pc::ctrl_break_key;
using pc::CursorShape;
using pc::DisplayState;
using pc::Key;
using pc::KeyboardGone;
using pc::Platform;

namespace {

using test::FakeConsole;
using test::ProcessExited;

// The PC on the Windows host on a fake console, as main.cpp puts them
// together.
struct WindowsPc {
  explicit WindowsPc(FakeConsole& console, int viewport_cells = 0)
      : host(console, viewport_cells), platform(host) {}
  // Declared before the platform because members are built in this order and the platform is
  // constructed from the host.
  WindowsHost host;
  Platform platform;
};

// Start-up's order: break checking off, then the first screen statement.
void take_console(Platform& platform) {
  platform.switch_break_checking_off();
  platform.take_over_display();
  // Page rows and columns count from 1, while the fake's count from 0. The Q on page row 3 is the
  // lowest character shown, which the tests of the ending rely on for their cursor row.
  platform.screen().fill_rows(1, platform.screen().height(), 0x07);
  platform.screen().put(3, 3, Cell{'Q', 0x1E});
  platform.screen().set_cursor(4, 1);
  platform.screen().set_cursor_shape(CursorShape::underline);
  platform.present();
}

// A key press with no control-key state; repeats is the count a single event carries for a key
// held down.
ConsoleKeyEvent key_down(std::uint16_t vk, std::uint16_t scan, char16_t c,
                         std::uint16_t repeats = 1) {
  return {true, repeats, vk, scan, c, 0};
}

// --- which handle is the console ---------------------------------------------------

struct Handles {
  const char* name;
  bool stdin_console, stdout_console;
  // An empty source means that the host opened nothing for that side.
  std::optional<HandleSource> screen, keyboard;
};

class ConsoleHandles : public ::testing::TestWithParam<Handles> {};

// The screen is standard output when that is the console, else the
// console's own buffer when standard input is the console; the keys come
// from standard input when it is the console, else from the console the
// screen is on; neither: no console at all, the page headless.
TEST_P(ConsoleHandles, TheScreenAndTheKeysComeFromTheConsoleWhereAHandleIsOnIt) {
  const Handles& h = GetParam();
  FakeConsole console;
  console.stdin_console = h.stdin_console;
  console.stdout_console = h.stdout_console;
  WindowsPc pc(console);
  // Stops the test here when nothing was called, since front() on an empty vector is undefined.
  ASSERT_FALSE(console.calls.empty());
  EXPECT_EQ(console.calls.front(), "replace_missing") << "before any handle is looked at";
  EXPECT_EQ(console.screen_source, h.screen);
  EXPECT_EQ(console.keyboard_source, h.keyboard);
  EXPECT_EQ(pc.host.stdin_is_console(), h.stdin_console);
  EXPECT_EQ(pc.host.stdout_is_console(), h.stdout_console);
  take_console(pc.platform);
  // With both handles redirected the page is still drawn, but no cell write may reach the console.
  EXPECT_EQ(console.cell_writes > 0, h.screen.has_value());
}

// The lambda makes the first field the test's name suffix, so those names must be unique and hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Redirections, ConsoleHandles,
    ::testing::Values(Handles{"Neither", true, true, HandleSource::standard,
                              HandleSource::standard},
                      Handles{"Output", true, false, HandleSource::console, HandleSource::standard},
                      Handles{"Input", false, true, HandleSource::standard, HandleSource::console},
                      Handles{"Both", false, false, std::nullopt, std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(WindowsHost, TheDisplayIsTheWindowsSizeByThePagesRule) {
  const struct {
    int rows, columns;
    // Empty sizes mean that display() reports no display: 60 columns still give a page 40 wide, 39
    // give none.
    std::optional<int> width, height;
  } sizes[] = {{30, 120, 80, 30}, {25, 60, 40, 25}, {25, 39, std::nullopt, std::nullopt}};
  for (const auto& size : sizes) {
    FakeConsole console(size.rows, size.columns);
    WindowsHost host(console);
    const std::optional<DisplayState> display = host.display();
    EXPECT_EQ(display.has_value(), size.width.has_value()) << size.columns;
    // EXPECT_EQ doesn't stop the test, so both optionals are checked before they are dereferenced.
    if (display && size.width) {
      EXPECT_EQ(display->width, *size.width);
      EXPECT_EQ(display->height, *size.height);
    }
  }
  // With no console at all there is still a display, of the fixed size 80 by 25.
  FakeConsole headless;
  headless.stdin_console = headless.stdout_console = false;
  WindowsHost host(headless);
  EXPECT_EQ(host.display()->width, 80);
  EXPECT_EQ(host.display()->height, 25);
}

// --- the keys and the break key -------------------------------------------------------

TEST(WindowsHost, KeyEventsAreTheKeysInOrderWithTheirRepeatsAndNothingElse) {
  FakeConsole console;
  WindowsPc pc(console);
  take_console(pc.platform);
  // One event with a repeat count of 3 has to come back as three separate keys. The release, the
  // other event and Shift alone that follow must add nothing between them and Enter.
  console.key(key_down('A', 0x1E, u'a', 3));
  console.key({false, 1, 'A', 0x1E, u'a', 0});
  console.events.push_back({ConsoleInputEvent::Kind::other, {}});
  console.key(key_down(0x10, 0x2A, 0));  // Shift alone
  console.key(key_down(0x0D, 0x1C, u'\r'));
  EXPECT_TRUE(pc.platform.key_waiting());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pc.platform.read_key(), (Key{0x1E, 'a'}));
  EXPECT_EQ(pc.platform.read_key(), (Key{0x1C, 0x0D}));
  EXPECT_FALSE(pc.platform.key_waiting());
}

TEST(WindowsHost, BreakCheckingOffTakesKeysAsEventsAndGivesTheModeBack) {
  FakeConsole console;
  console.input_mode_found = 0x1F7;  // processed, line, echo, window, mouse, ...
  WindowsPc pc(console);
  pc.platform.switch_break_checking_off();
  ASSERT_TRUE(console.input_mode_now);
  // The found mode 0x1F7 has bits 0x17 of this mask set, so they must have been cleared; 0x200 was
  // clear already and must stay so.
  EXPECT_EQ(*console.input_mode_now & 0x0217u, 0u) << "processed, line, echo, mouse, VT input off";
  EXPECT_NE(*console.input_mode_now & console_mode::window_input, 0u);
  // Bits 0x1E0 are all set in 0x1F7, so the expected value is 0x1E0 itself: the host changes
  // single bits and doesn't write a mode of its own.
  EXPECT_EQ(*console.input_mode_now & 0x1E0u, 0x1E0u & 0x1F7u) << "the rest as found";
  ASSERT_TRUE(console.handler);
  pc.platform.restore_break_checking();
  EXPECT_EQ(console.input_mode_now, 0x1F7u);
  EXPECT_FALSE(console.handler);
}

TEST(WindowsHost, CtrlBreakAndCtrlCFromTheControlHandlerAreTheBreakKey) {
  for (const ControlEvent event : {ControlEvent::ctrl_break, ControlEvent::ctrl_c}) {
    FakeConsole console;
    WindowsPc pc(console);
    take_console(pc.platform);
    // Queued before the break, so the key already waiting in the console is read first and the
    // break key after it.
    console.key(key_down('A', 0x1E, u'a'));
    EXPECT_TRUE(console.handler(event)) << "handled: the process goes on";
    EXPECT_EQ(pc.platform.read_key(), (Key{0x1E, 'a'}));
    EXPECT_EQ(pc.platform.read_key(), ctrl_break_key);
  }
}

TEST(WindowsHost, ABreakWakesTheWaitForAKey) {
  FakeConsole console;
  WindowsPc pc(console);
  take_console(pc.platform);
  // The fake runs this only when the queue is empty and nothing has woken it. The handler queues
  // no event, so it must call wake(), or the fake throws WaitsForever.
  console.on_wait = [&] { console.handler(ControlEvent::ctrl_break); };
  EXPECT_EQ(pc.platform.read_key(), ctrl_break_key);
}

TEST(WindowsHost, WithoutAConsoleOnlyABreakBringsAKey) {
  FakeConsole console;
  console.stdin_console = console.stdout_console = false;
  WindowsPc pc(console);
  pc.platform.switch_break_checking_off();
  // No keyboard was opened here, so the wait can end only through the control handler.
  console.on_wait = [&] { console.handler(ControlEvent::ctrl_c); };
  EXPECT_EQ(pc.platform.read_key(), ctrl_break_key);
}

TEST(WindowsHost, AConsoleWhoseInputIsGoneIsAKeyboardGone) {
  FakeConsole console;
  WindowsPc pc(console);
  take_console(pc.platform);
  console.key(key_down('A', 0x1E, u'a'));
  // The fake reports its input as gone only once the queue is empty. The waiting key is therefore
  // still delivered, and the next read throws.
  console.input_gone = true;
  EXPECT_EQ(pc.platform.read_key(), (Key{0x1E, 'a'}));
  EXPECT_THROW(pc.platform.read_key(), KeyboardGone);
}

TEST(WindowsHost, DiscardDropsTheKeysWaitingInTheConsole) {
  FakeConsole console;
  WindowsPc pc(console);
  take_console(pc.platform);
  // Queues four events, a press and a release for each character; none may be left as a key after
  // the discard.
  console.type(u"12");
  pc.platform.discard_keys();
  EXPECT_FALSE(pc.platform.key_waiting());
}

// --- the screen ---------------------------------------------------------------------

TEST(WindowsHost, AResizeWhileWaitingShowsThePartWithTheCursorAtOnce) {
  FakeConsole console(25, 80);
  WindowsPc pc(console);
  take_console(pc.platform);
  pc.platform.screen().put(24, 1, Cell{'L', 0x07});
  pc.platform.screen().set_cursor(24, 2);
  pc.platform.present();
  // Only the window shrinks; the page keeps its 25 rows. Ten rows that end with the cursor's row
  // 24 are page rows 15 to 24, so row 24 lands on the window's row 9, counted from 0.
  console.info.window_rows = 10;
  // Queued ahead of the key so that the one read_key() below meets the resize first. There is no
  // present() after it: the read itself has to redraw.
  console.events.push_back({ConsoleInputEvent::Kind::resize, {}});
  console.key(key_down('A', 0x1E, u'a'));
  EXPECT_EQ(pc.platform.read_key(), (Key{0x1E, 'a'}));
  EXPECT_EQ(console.row_text(9), "L") << "page row 24 on the window's last row";
  EXPECT_EQ(console.info.cursor_row, 9);
}

TEST(WindowsHost, PlainTextBeforeTheTakeOverAndTheBellAfterIt) {
  FakeConsole console;
  WindowsPc pc(console);
  // Codes 01h and 1Bh come out as their code page 437 glyphs, U+263A and U+2190, not as control
  // characters.
  for (const int c : {0x4E, 0x01, 0x1B, 0x07, 0x0D, 0x0A})
    pc.platform.direct_console_output(static_cast<std::uint8_t>(c));
  EXPECT_EQ(console.text, u"N\u263A\u2190\a\r\n") << "CR, LF and BEL act, the rest shows";
  take_console(pc.platform);
  // Drops the earlier output, so the bell alone must account for the text that follows.
  console.text.clear();
  pc.platform.direct_console_output(0x07);
  EXPECT_EQ(console.text, u"\a");
}

TEST(WindowsHost, TheEnvironmentInThePcsCharacterSet) {
  FakeConsole console;
  // The e acute exists in code page 437 as 82h; the euro sign has no place there and becomes a
  // question mark.
  console.environment_block = {u"PATH=C:\\", u"NO87=caf\u00E9 \u20AC"};
  WindowsPc pc(console);
  EXPECT_EQ(pc.platform.environment(), (std::vector<std::string>{"PATH=C:\\", "NO87=caf\x82 ?"}));
}

// --- given back on every way out ---------------------------------------------------------

TEST(WindowsHost, TheEndingGivesBackTheCursorTheColoursAndTheModes) {
  // A buffer of 300 rows with the window starting at row 100 shows whether the host adds the
  // window's top: page row 4 is buffer row 100 + 3.
  FakeConsole console(25, 80, 300, 100);
  // Differs from the underline shape of 25 that take_console() sets, so a cursor that was not
  // restored would be noticed.
  console.look = {40, true};
  console.info.attributes = 0x1F;
  WindowsPc pc(console);
  take_console(pc.platform);
  EXPECT_EQ(console.look, (ConsoleCursorLook{25, true}));
  pc.platform.restore_display(4, 1);
  pc.platform.restore_break_checking();
  EXPECT_EQ(console.look, (ConsoleCursorLook{40, true}));
  EXPECT_EQ(console.attributes_now, 0x1F);
  EXPECT_EQ(console.info.cursor_row, 100 + 3) << "below the lowest row in use (3)";
  EXPECT_EQ(console.info.cursor_column, 0);
  EXPECT_EQ(console.input_mode_now, console.input_mode_found);
  EXPECT_EQ(console.output_mode_now, console.output_mode_found);
  EXPECT_THROW(pc.platform.exit(3), ProcessExited);
  // The exit is repeated because EXPECT_THROW checks the exception's type but doesn't hand over
  // its code.
  try {
    pc.platform.exit(3);
  } catch (const ProcessExited& exited) {
    EXPECT_EQ(exited.code, 3u);
  }
}

TEST(WindowsHost, ClosingTheWindowGivesTheConsoleBackAndEndsAsWindowsEndsIt) {
  FakeConsole console;
  console.look = {40, true};
  WindowsPc pc(console);
  take_console(pc.platform);
  try {
    // The handler must not return for a close: it gives the console back and then exits, which the
    // fake turns into an exception. No restore call comes before it.
    console.handler(ControlEvent::close);
    FAIL() << "the process went on";
  } catch (const ProcessExited& exited) {
    EXPECT_EQ(exited.code, kControlExitCode);
  }
  EXPECT_EQ(console.look, (ConsoleCursorLook{40, true}));
  // Page row 4 counted from 0, just below the Q on page row 3.
  EXPECT_EQ(console.info.cursor_row, 3);
  EXPECT_EQ(console.input_mode_now, console.input_mode_found);
}

TEST(WindowsHost, AClosingAfterTheEndingGivesNothingBackTwice) {
  FakeConsole console(25, 80, 300, 100);
  WindowsPc pc(console);
  take_console(pc.platform);
  pc.platform.restore_display(4, 1);
  // Stands for output written after the console was given back. A second restore during the close
  // would pull the cursor away from this row.
  console.info.cursor_row = 250;  // the shell wrote on
  EXPECT_THROW(console.handler(ControlEvent::close), ProcessExited);
  EXPECT_EQ(console.info.cursor_row, 250);
}

}  // namespace
}  // namespace loncalc::windows
