#pragma once
// The line editor of the prompted entry: one line of up to 255 characters,
// typed and edited on the screen behind the prompt, read from the keyboard or
// from a redirected standard input.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/entry_keys.hpp"
#include "console/line_echo.hpp"
#include "console/output.hpp"

namespace loncalc::console {

inline constexpr std::size_t kLineLimit = 255;
inline constexpr std::size_t kRunLimit = 16;

class LineEditor {
 public:
  // Starts at the console's print position, right behind the prompt.
  explicit LineEditor(Console& console);

  // The accepted line; the print position is left on the cell where the
  // cursor stood at ENTER. Throws runtime::BreakKey for the break key and
  // runtime::RunTimeError at the end of a redirected input (62) or when
  // reading it fails (57), after moving the cursor to the end of the text.
  std::string read_line();

 private:
  KeyMeaning next_key(std::optional<Console::Update>& update);
  KeyMeaning next_byte(std::optional<Console::Update>& update);
  // True when the line is accepted.
  bool handle(KeyMeaning key);
  bool act(std::uint8_t code);

  void add_typed(std::uint8_t c);
  void place_run();
  void put_run(const std::string& run);
  void delete_at(std::size_t index);

  void redisplay(std::size_t from, std::size_t old_length);
  void move_cursor(std::size_t index);
  void walk_to(std::size_t index);
  void complete_at_edge();
  void accept();

  Console& console_;
  bool from_keyboard_;
  LineEcho echo_;
  std::string line_;
  std::size_t cursor_ = 0;
  std::size_t shown_ = 0;  // the index the echo stands on
  bool insert_ = false;
  std::string run_;
};

}  // namespace loncalc::console
