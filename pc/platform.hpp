#pragma once
// The PC as the rest of the program reaches it: its text page, its keyboard
// and DOS, standing on a host (pc/host) that gives the primitives of a real
// machine. The rules of DOS and of the PC's console output are here, once,
// for every host: where a character of direct console output goes, the bell,
// the teletype onto the page, the facts start-up checks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.hpp"
#include "pc/key.hpp"
#include "pc/screen.hpp"

namespace loncalc::pc {

struct DosVersion {
  int major = 5;
  int minor = 0;
};

// What start-up checks of DOS: this stand-in reports DOS 5.00, and the
// memory above the stack and the stack itself always suffice. Tests change
// them to see each start-up report.
struct DosFacts {
  DosVersion version{};
  bool memory_fits = true;  // the data area above the stack
  bool stack_fits = true;   // room for the dialogue's frame
};

class Platform {
 public:
  explicit Platform(Host& host);
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // --- the display ---------------------------------------------------------
  // Throws std::runtime_error for a display set-up failure.
  DisplayState display_at_start();
  Screen& screen() { return page_; }
  // The first screen statement takes the display over.
  void take_over_display();
  // When a console operation returns, the display shows the page.
  void present();

  // --- the keyboard --------------------------------------------------------
  bool key_waiting() { return host_.key_waiting(); }
  Key read_key();  // throws KeyboardGone
  void discard_keys() { host_.discard_keys(); }
  void show_entry(std::string_view line, std::size_t cursor) { host_.show_entry(line, cursor); }
  void pause();

  // --- DOS -------------------------------------------------------------------
  DosFacts& facts() { return facts_; }
  DosVersion dos_version() const { return facts_.version; }
  bool memory_fits() const { return facts_.memory_fits; }
  bool stack_fits() const { return facts_.stack_fits; }
  bool stdout_is_console() { return host_.stdout_is_console(); }
  bool stdin_is_console() { return host_.stdin_is_console(); }
  std::vector<std::string> environment() { return host_.environment(); }
  InputByte read_stdin_byte() { return host_.read_stdin_byte(); }
  // Bytes to handle 1: shown as the console shows them when it is the
  // console. Returns false on a device failure other than a refused write.
  bool write_stdout(std::string_view bytes);
  // DOS's direct console output of one character: to a redirected standard
  // output as it is; on a console not yet taken over as plain text at its own
  // cursor; else the bell, or onto the page at the screen cursor (keeping
  // each cell's attribute), as the PC's teletype writes.
  void direct_console_output(std::uint8_t c);

  // --- breaks and the end ------------------------------------------------------
  void switch_break_checking_off() { host_.switch_break_checking_off(); }
  void restore_display(int print_row, int print_column);
  void restore_break_checking() { host_.restore_break_checking(); }
  [[noreturn]] void exit(int code) {
    host_.exit(code);
    std::abort();  // a host's exit does not return
  }

 private:
  // The characters of a report line reach the display together: at the
  // line's end, or before the program waits.
  void present_teletype();

  Host& host_;
  Screen page_;
  DosFacts facts_{};
  bool taken_over_ = false;
  bool teletype_pending_ = false;
};

}  // namespace loncalc::pc
