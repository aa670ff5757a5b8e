#pragma once
// One dialogue as scripts/test-emulators recorded it in a terminal
// emulator: the case's folder under the run folder, written by
// tests/emulators/inside (`script`'s two logs, `stty -g` before and after)
// and by the script (`stalled`, `cannot-send`).
#include <filesystem>
#include <string>
#include <vector>

namespace loncalc::test {

struct Recording {
  std::string emulator;            // the folder above the case's
  std::string dialogue;            // the case's folder
  std::string output;              // what the program wrote, without `script`'s own lines
  std::string keys;                // what the emulator sent, likewise
  std::string keys_after_the_end;  // what it sent after the program had ended
  int columns = 0;                 // the terminal's size as `script` saw it
  int rows = 0;
  std::string modes_before;  // `stty -g` just before the program and just after it
  std::string modes_after;
  bool ended = false;       // the program ended (the case's `done`)
  std::string stalled;      // why the run was stopped, or ""
  std::string cannot_send;  // why the emulator cannot type this dialogue, or ""
};

Recording load_recording(const std::filesystem::path& folder);

// Every case folder under every emulator's folder of the run folder, in
// the order of their names.
std::vector<std::filesystem::path> recorded_cases(const std::filesystem::path& runs);

// Each key mode the program turns on (keypad transmit, application cursor
// keys, Alt as Esc, the alternate screen, mouse and paste reports) is off
// again at the end of `output`, or restored to what it was before (saved
// with CSI ? n s, restored with CSI ? n r): the modes left on, "" when none.
std::string key_modes_left_on(const std::string& output);

}  // namespace loncalc::test
