// Feeds arbitrary keys (any scan and character code, in batches of any size)
// or arbitrary redirected input bytes to the line editor on screens from
// 40 x 3 up; stops when the accepted line passes 255 characters, when the
// print position leaves the screen, or when the rows do not show the prompt
// and the line laid out behind it, moved up by the scrolls made on the way.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/line_editor.hpp"
#include "pc/host.hpp"
#include "pc/platform.hpp"
#include "runtime/errors.hpp"

namespace {

using namespace loncalc;

struct OutOfKeys {};

// Just enough of a host: a page, a queue of key batches, a byte input. The
// PC's own rules run on it.
class ScriptHost : public pc::Host {
 public:
  ScriptHost(int width, int height, bool keyboard, bool console_out)
      : keyboard_(keyboard), console_out_(console_out) {
    display_.width = width;
    display_.height = height;
  }

  std::deque<std::vector<pc::Key>> batches;
  std::string input;

  std::optional<pc::DisplayState> display() override { return display_; }
  void attach(pc::Screen&) override {}
  void take_over_display() override {}
  void present() override {}
  bool page_shown_from_start() const override { return false; }
  void write_plain(char32_t) override {}
  void bell() override {}
  bool key_waiting() override { return !current_.empty(); }
  pc::Key read_key() override {
    while (current_.empty()) {
      if (batches.empty()) throw OutOfKeys{};
      current_.assign(batches.front().begin(), batches.front().end());
      batches.pop_front();
    }
    const pc::Key key = current_.front();
    current_.pop_front();
    return key;
  }
  void discard_keys() override { current_.clear(); }
  void pause(std::chrono::milliseconds) override {}
  bool stdout_is_console() override { return console_out_; }
  bool stdin_is_console() override { return keyboard_; }
  pc::InputByte read_stdin_byte() override {
    if (next_byte_ >= input.size()) return {pc::InputByte::Kind::end, 0};
    return {pc::InputByte::Kind::byte, static_cast<std::uint8_t>(input[next_byte_++])};
  }
  void write_stdout(std::string_view) override {}
  std::vector<std::string> environment() override { return {}; }
  void switch_break_checking_off() override {}
  void restore_display(int, int) override {}
  void restore_break_checking() override {}
  [[noreturn]] void exit(int) override { std::abort(); }

 private:
  pc::DisplayState display_;
  bool keyboard_;
  bool console_out_;
  std::deque<pc::Key> current_;
  std::size_t next_byte_ = 0;
};

void fail(const char* what) {
  std::fprintf(stderr, "line editor: %s\n", what);
  std::abort();
}

void check_layout(pc::Platform& platform, const std::string& laid_out) {
  const int width = platform.screen().width();
  const auto scrolls = static_cast<int>(platform.screen().take_scrolls().size());
  for (int row = 1; row < platform.screen().height(); ++row) {
    const auto start =
        static_cast<std::size_t>(row - 1 + scrolls) * static_cast<std::size_t>(width);
    for (int column = 1; column <= width; ++column) {
      const std::size_t at = start + static_cast<std::size_t>(column - 1);
      const auto expected = static_cast<std::uint8_t>(at < laid_out.size() ? laid_out[at] : ' ');
      if (platform.screen().cell(row, column).code != expected)
        fail("the rows do not show the line");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const int width = mode & 1 ? 80 : 40;
  const int height = 3 + (mode >> 1 & 7) * 3;
  const bool keyboard = (mode & 0x10) == 0;
  const bool console_out = (mode & 0x20) == 0;
  ScriptHost host(width, height, keyboard, console_out);
  pc::Platform platform(host);
  if (keyboard) {
    // Three bytes a key: the batch it joins (a new one when bit 0 is set),
    // its scan code, its character code.
    for (std::size_t i = 1; i + 2 < size; i += 3) {
      if (host.batches.empty() || (data[i] & 1) != 0) host.batches.emplace_back();
      host.batches.back().push_back(pc::Key{data[i + 1], data[i + 2]});
    }
    host.batches.push_back({pc::Key{0x1C, 0x0D}});
  } else {
    host.input.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  }

  console::Console console(platform);
  console.clear_screen();
  console.write_text("P> ");
  std::string line;
  try {
    line = console::LineEditor(console).read_line();
  } catch (const runtime::BreakKey&) {
    return 0;
  } catch (const runtime::RunTimeError&) {
    return 0;
  } catch (const OutOfKeys&) {
    return 0;
  }
  if (line.size() > console::kLineLimit) fail("line longer than 255");
  if (console.print_row() < 1 || console.print_row() > height || console.print_column() < 1 ||
      console.print_column() > width + 1)
    fail("print position off the screen");
  // Echoed when the keys come from the keyboard or the output is the screen.
  if (keyboard || console_out) {
    if (console_out)
      check_layout(platform, "P> " + line);
    else
      check_layout(platform, line);
  }
  return 0;
}
