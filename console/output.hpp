#pragma once
// The console: the one record of the print position, the colours and the
// output target, and the console statements that print through it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/platform.hpp"
#include "runtime/arithmetic.hpp"

namespace loncalc::console {

enum class Target : std::uint8_t { screen, standard_output };
enum class Separator : std::uint8_t { none, line_end };

class Console {
 public:
  // Takes W, H and the print position from the display found at start-up,
  // and the output target from the console check of handle 1.
  explicit Console(pc::Platform& platform);

  // Statements. set_colour raises run-time error 5 (throws
  // runtime::RunTimeError) for a call without arguments or an argument out of
  // range, changing nothing.
  void clear_screen();
  void set_colour(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                  std::optional<int> border = std::nullopt);
  void print_text(std::string_view text, Separator separator);
  void print_number(runtime::Single value, Separator separator);

  // The character output that the prompted entry builds on.
  void end_line();
  void write_char(std::uint8_t code);
  void write_text(std::string_view text);
  void set_print_position(int row, int column);
  void show_cursor(pc::CursorShape shape);
  void hide_cursor();
  void beep();

  // A line end written by a report: the print position to column 1 of the
  // next row, never below row H - 1, without scrolling.
  void report_line_end();

  int print_row() const { return row_; }
  int print_column() const { return column_; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint8_t attribute() const { return attribute_; }
  Target target() const { return target_; }
  bool display_used() const { return display_used_; }

  // The key line of the prompted entry (Ctrl-T); it outlives the entry.
  bool key_line_on() const { return key_line_on_; }
  void switch_key_line();

  pc::Platform& platform() { return platform_; }

  // The screen's own character output and line end, whatever the output
  // target: the line editor echoes on the screen also when standard output
  // is redirected.
  void write_char_on_screen(std::uint8_t code);
  void end_line_on_screen();

  // Groups console operations so that the terminal is brought up to date
  // once, when the outermost group ends, instead of after each of them.
  class Update {
   public:
    explicit Update(Console& console);
    ~Update();
    Update(const Update&) = delete;
    Update& operator=(const Update&) = delete;

   private:
    Console& console_;
  };

 private:
  void use_display();
  void finish_operation();
  void flush_stdout();
  void place_screen_cursor();
  void hide_shape();
  void advance_row();
  void screen_line_end();
  void screen_glyph(std::uint8_t code);
  void screen_control(std::uint8_t code);
  void screen_char(std::uint8_t code);
  void stdout_line_end();
  void stdout_char(std::uint8_t code);
  void any_char(std::uint8_t code);
  void any_line_end();
  void fit(std::size_t length);
  void blank_screen();
  void draw_key_line();

  pc::Platform& platform_;
  int width_;
  int height_;
  int row_;
  int column_;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  std::uint8_t attribute_ = pc::normal_attribute;
  Target target_;
  int stdout_column_ = 1;
  bool display_used_ = false;
  bool key_line_on_ = false;
  bool start_scroll_pending_ = false;
  int update_depth_ = 0;
  std::string stdout_buffer_;
};

}  // namespace loncalc::console
