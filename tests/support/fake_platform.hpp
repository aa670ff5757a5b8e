#pragma once
// A test double of the host: a headless page, a scripted keyboard, and
// standard input and output held in memory; and FakePlatform, the real PC and
// its DOS rules standing on it. Every start-up check can be made to fail
// through its fields or the PC's facts().
#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/host.hpp"
#include "pc/platform.hpp"

namespace loncalc::test {

// The keyboard script: keys arrive in batches. All keys of a batch are waiting
// at once (type-ahead, a paste); the next batch arrives only when the program
// reads a key after the current batch is used up. type() gives every key a
// batch of its own (typed one at a time), paste() one batch for all.
class ScriptedKeyboard {
 public:
  void type(std::string_view characters);
  void paste(std::string_view characters);
  void key(pc::Key k);  // one key in a batch of its own
  void batch(std::vector<pc::Key> keys);

  bool waiting() const { return !current_.empty(); }
  pc::Key read();  // throws ScriptExhausted when nothing is left
  void discard() { current_.clear(); }
  bool exhausted() const { return current_.empty() && batches_.empty(); }
  std::size_t reads() const { return reads_; }

 private:
  std::deque<pc::Key> current_;
  std::deque<std::vector<pc::Key>> batches_;
  std::size_t reads_ = 0;
};

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the keyboard script has no more keys") {}
};

// exit() throws this instead of ending the process.
struct Exited {
  int code;
};

class FakeHost : public pc::Host {
 public:
  explicit FakeHost(int width = 80, int height = 25);

  // Knobs.
  pc::DisplayState display_knob{};
  bool display_fails = false;
  bool stdout_console = true;
  bool stdin_console = true;
  std::vector<std::string> environment_entries;
  std::string stdin_bytes;          // redirected standard input
  bool stdin_fails_at_end = false;  // the end of stdin_bytes is a device failure
  bool page_from_start = false;     // a display like a browser's page

  // What the program did.
  ScriptedKeyboard keyboard;
  std::string stdout_bytes;  // a redirected handle 1
  std::string console_text;  // plain console text before the takeover, UTF-8
  int beeps = 0;             // bells on the display, and BEL bytes elsewhere
  int presents = 0;
  int pauses = 0;
  std::chrono::milliseconds paused{0};  // all the pauses together
  bool taken_over = false;
  bool break_checking_off = false;
  bool display_restored = false;
  int restored_row = 0;
  int restored_column = 0;

  // pc::Host
  std::optional<pc::DisplayState> display() override;
  void attach(pc::Screen& page) override { page_ = &page; }
  void take_over_display() override { taken_over = true; }
  void present() override { ++presents; }
  bool page_shown_from_start() const override { return page_from_start; }
  void write_plain(char32_t character) override;
  void bell() override { ++beeps; }
  bool key_waiting() override { return keyboard.waiting(); }
  pc::Key read_key() override { return keyboard.read(); }
  void discard_keys() override { keyboard.discard(); }
  void pause(std::chrono::milliseconds length) override {
    ++pauses;
    paused += length;
  }
  bool stdout_is_console() override { return stdout_console; }
  bool stdin_is_console() override { return stdin_console; }
  pc::InputByte read_stdin_byte() override;
  void write_stdout(std::string_view bytes) override;
  std::vector<std::string> environment() override { return environment_entries; }
  void switch_break_checking_off() override { break_checking_off = true; }
  void restore_display(int row, int column) override;
  void restore_break_checking() override { break_checking_off = false; }
  [[noreturn]] void exit(int code) override { throw Exited{code}; }

  // The text of a page row (codes as bytes), and of all rows joined by '\n'
  // with trailing blanks removed.
  std::string row_text(int row) const;
  std::string screen_text() const;

 private:
  pc::Screen* page_ = nullptr;
  std::size_t stdin_index_ = 0;
};

// The PC on the fake host: what the program above the PC floor is handed.
// The calls that both have go to the PC (the one the program sees).
class FakePlatform : public FakeHost, public pc::Platform {
 public:
  explicit FakePlatform(int width = 80, int height = 25)
      : FakeHost(width, height), pc::Platform(static_cast<FakeHost&>(*this)) {}

  using pc::Platform::discard_keys;
  using pc::Platform::environment;
  using pc::Platform::exit;
  using pc::Platform::key_waiting;
  using pc::Platform::pause;
  using pc::Platform::present;
  using pc::Platform::read_key;
  using pc::Platform::read_stdin_byte;
  using pc::Platform::restore_break_checking;
  using pc::Platform::restore_display;
  using pc::Platform::stdin_is_console;
  using pc::Platform::stdout_is_console;
  using pc::Platform::switch_break_checking_off;
  using pc::Platform::take_over_display;
  using pc::Platform::write_stdout;
};

}  // namespace loncalc::test
