#pragma once
// A test double of the platform: a headless grid, a scripted keyboard, and
// standard input and output held in memory. Every start-up check can be made
// to fail through its fields.
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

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

class FakePlatform : public pc::Platform {
 public:
  explicit FakePlatform(int width = 80, int height = 25);

  // Knobs.
  pc::DisplayState display{};
  bool display_fails = false;
  pc::DosVersion version{};
  bool memory_ok = true;
  bool stack_ok = true;
  bool stdout_console = true;
  bool stdin_console = true;
  std::vector<std::string> environment_entries;
  std::string stdin_bytes;          // redirected standard input
  bool stdin_fails_at_end = false;  // the end of stdin_bytes is a device failure

  // What the program did.
  ScriptedKeyboard keyboard;
  std::string stdout_bytes;  // handle 1 and direct console output off the grid
  std::string console_text;  // direct console output before the takeover
  int beeps = 0;             // BEL through direct console output
  int presents = 0;
  int pauses = 0;
  bool taken_over = false;
  bool break_checking_off = false;
  bool display_restored = false;
  int restored_row = 0;
  int restored_column = 0;

  // pc::Platform
  pc::DisplayState display_at_start() override;
  pc::Screen& screen() override { return screen_; }
  void take_over_display() override { taken_over = true; }
  void present() override { ++presents; }
  bool key_waiting() override { return keyboard.waiting(); }
  pc::Key read_key() override { return keyboard.read(); }
  void discard_keys() override { keyboard.discard(); }
  void pause() override { ++pauses; }
  pc::DosVersion dos_version() override { return version; }
  bool memory_fits() override { return memory_ok; }
  bool stack_fits() override { return stack_ok; }
  bool stdout_is_console() override { return stdout_console; }
  bool stdin_is_console() override { return stdin_console; }
  std::vector<std::string> environment() override { return environment_entries; }
  pc::InputByte read_stdin_byte() override;
  bool write_stdout(std::string_view bytes) override;
  void direct_console_output(std::uint8_t c) override;
  void switch_break_checking_off() override { break_checking_off = true; }
  void restore_display(int row, int column) override;
  void restore_break_checking() override { break_checking_off = false; }
  [[noreturn]] void exit(int code) override { throw Exited{code}; }

  // The text of a screen row (codes as bytes), and of all rows joined by '\n'
  // with trailing blanks removed.
  std::string row_text(int row) const;
  std::string screen_text() const;

 private:
  pc::Screen screen_;
  std::size_t stdin_index_ = 0;
};

}  // namespace loncalc::test
