#pragma once
// A terminal emulator (libvterm) that test programs write into and read back
// cell by cell: what a user at an xterm-like terminal would see. The
// platform tests feed it the presenter's bytes in-process; the end-to-end
// tests feed it what the program wrote to a pseudo-terminal.
#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace loncalc::test {

// One cell as the emulator holds it. A colour is the terminal's palette
// index, or kDefaultColour when the terminal's default colour was left in
// place, or kOtherColour (a direct RGB colour).
struct TerminalCell {
  static constexpr int kDefaultColour = -1;
  static constexpr int kOtherColour = -2;
  char32_t glyph = 0;  // 0 for a cell never written (shown blank)
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool blink = false;
  int width = 1;          // 2 for a wide glyph
  bool combined = false;  // more than one character in the cell
};

struct CursorState {
  int row = 0;     // 1-based
  int column = 0;  // 1-based
  bool visible = true;
  int shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool blink = true;
};

// The terminal's key modes. The keypad's are libvterm's own, read back
// through the keys it sends; Alt as an Esc prefix (xterm's metaSendsEscape,
// which libvterm lacks) is followed as xterm keeps it: set, reset, saved and
// restored (CSI ? 1036 h / l / s / r).
struct KeyModes {
  bool application_cursor = false;  // DECCKM: Up sends SS3 A
  bool application_keypad = false;  // DECKPAM: the keypad's 1 sends SS3 q
  bool meta_sends_escape = false;
  friend bool operator==(const KeyModes&, const KeyModes&) = default;
};

class TerminalEmulator {
 public:
  // Bytes the terminal sends back (answers to queries), for a caller that
  // passes them on to the program.
  using AnswerSink = std::function<void(std::string_view)>;

  TerminalEmulator(int rows, int columns, AnswerSink answers = {});
  ~TerminalEmulator();
  TerminalEmulator(const TerminalEmulator&) = delete;
  TerminalEmulator& operator=(const TerminalEmulator&) = delete;

  // The terminal's own colours, where a program leaves them in place, black
  // on white, as a light-themed terminal has them (the default is the
  // emulator's light grey on black). The cells keep telling the default
  // colours from the palette's.
  void use_light_theme();

  void feed(std::string_view bytes);
  // The window made another size; the screen keeps what fits.
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  TerminalCell cell(int row, int column) const;  // 1-based
  // The cell's background as the terminal draws it, 0xRRGGBB.
  std::uint32_t background_rgb(int row, int column) const;
  std::string row_text(int row) const;  // every cell, blanks included, as UTF-8
  bool screen_contains(std::string_view text) const;
  CursorState cursor() const;
  int bells() const { return bells_; }  // BEL characters received
  bool alternate_screen_used() const { return alternate_screen_used_; }
  KeyModes key_modes();
  // Alt as Esc as a user's own settings leave it before a program runs.
  void set_meta_sends_escape(bool on) { meta_sends_escape_ = on; }
  std::string screen_dump() const;  // rows and cursor, for failure messages

 private:
  static int on_settermprop(VTermProp prop, VTermValue* value, void* user);
  static int on_bell(void* user);
  static void on_output(const char* bytes, std::size_t length, void* user);

  int rows_;
  int columns_;
  AnswerSink answers_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool cursor_blink_ = true;
  bool alternate_screen_used_ = false;
  int bells_ = 0;
  void follow_meta_mode(std::string_view bytes);
  std::string sent_by_keys_;  // while key_modes() presses keys
  bool reading_keys_ = false;
  bool meta_sends_escape_ = false;
  bool meta_saved_ = false;
  std::string meta_tail_;  // a mode sequence cut off at the end of a feed
};

// A code point as UTF-8.
void append_utf8(std::string& text, char32_t c);

}  // namespace loncalc::test
