#pragma once
// The reports of the run time: the error report, the break report's text,
// the key wait and the low-level fatal message. Every character goes out on
// its own through the operating system's direct console output, so it lands
// wherever standard output goes and, on the screen, keeps each cell's
// attribute; no colour of its own is set.
#include <cstdint>
#include <string_view>

#include "console/output.hpp"
#include "pc/platform.hpp"

namespace loncalc::program {

// How standard output and standard input were found at start-up.
struct ConsoleCheck {
  bool stdout_console = false;
  bool stdin_console = false;
};

// Writes a report's characters. A line end of the report's own (not a CR or
// LF inside a message text) also moves the console's print position to the
// start of the next row, without scrolling; before the console is set up
// there is no print position to move.
class ReportWriter {
 public:
  ReportWriter(pc::Platform& platform, console::Console* console)
      : platform_(platform), console_(console) {}

  void text(std::string_view text);
  void line_end();

 private:
  pc::Platform& platform_;
  console::Console* console_;
};

// The text an error report shows for `code`: class 0 is read as class 0x10,
// and a code the table lacks shows "Unprintable error".
std::string_view error_text(std::uint16_t code);

// A point in the program's code, for the place text.
struct Place {
  std::uint16_t segment;
  std::uint16_t offset;
};

// CR LF, the error's text, the place text (only below 0x9800; " in " only
// below 0x9400), CR LF.
void write_error_report(ReportWriter& out, std::uint16_t code, Place place);

// Only with both handles on the console: CR LF, "Hit any key to return to
// system", the short pause, the type-ahead discarded, one key read (any key,
// Ctrl-C and Ctrl-Break included), CR LF.
void key_wait(ReportWriter& out, pc::Platform& platform, ConsoleCheck check);

// The type-ahead discarded, then "*Break*" where the cursor stands.
void write_break_report(ReportWriter& out, pc::Platform& platform);

// "run-time error " after a line end, then the text of 0x9A00 + n.
void write_low_level_fatal(ReportWriter& out, std::uint8_t number);

}  // namespace loncalc::program
