#include "console/line_editor.hpp"

#include <algorithm>
#include <optional>

#include "runtime/errors.hpp"

namespace loncalc::console {
namespace {

constexpr std::size_t kTabStop = 8;

bool is_word_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

LineEditor::LineEditor(Console& console)
    : console_(console),
      from_keyboard_(console.platform().stdin_is_console()),
      // With both handles redirected nothing of the line is shown.
      echo_(console, from_keyboard_ || console.platform().stdout_is_console()) {}

// The whole attempt is one console operation: what a key changes reaches the
// terminal only when the editor is about to wait for the next key, in one
// write, so a typed character costs a few bytes and no flicker of the cursor.
std::string LineEditor::read_line() {
  std::optional<Console::Update> update(std::in_place, console_);
  // A prompt that ended in the last column: the typing starts on the next
  // row, where the cursor is seen.
  complete_at_edge();
  echo_.settle();
  for (;;) {
    const KeyMeaning key = from_keyboard_ ? next_key(update) : next_byte(update);
    echo_.hide_cursor();
    if (handle(key)) {
      accept();
      return line_;
    }
  }
}

KeyMeaning LineEditor::next_key(std::optional<Console::Update>& update) {
  pc::Platform& platform = console_.platform();
  const bool waiting = platform.key_waiting();
  if (!waiting) place_run();
  echo_.show_cursor(insert_ ? pc::CursorShape::block : pc::CursorShape::underline);
  if (!waiting) {
    update.reset();
    platform.show_entry(line_, cursor_);
  }
  pc::Key key;
  try {
    key = platform.read_key();
  } catch (const pc::KeyboardGone&) {
    // The keyboard's terminal hung up: a device failure, never a wait for
    // a key that cannot come.
    if (!update) update.emplace(console_);
    echo_.hide_cursor();
    throw runtime::RunTimeError{runtime::error_for_device_failure(runtime::input_read_fault),
                                std::nullopt};
  }
  if (!update) update.emplace(console_);
  return classify_key(key);
}

KeyMeaning LineEditor::next_byte(std::optional<Console::Update>& update) {
  echo_.show_cursor(insert_ ? pc::CursorShape::block : pc::CursorShape::underline);
  update.reset();
  const pc::InputByte input = console_.platform().read_stdin_byte();
  update.emplace(console_);
  if (input.kind == pc::InputByte::Kind::byte) return classify_input_byte(input.value);
  echo_.hide_cursor();
  place_run();
  move_cursor(line_.size());
  throw runtime::RunTimeError{input.kind == pc::InputByte::Kind::end
                                  ? runtime::error::input_past_end
                                  : runtime::error_for_device_failure(runtime::input_read_fault),
                              std::nullopt};
}

bool LineEditor::handle(KeyMeaning key) {
  switch (key.kind) {
    case KeyMeaning::Kind::typed:
      add_typed(key.code);
      return false;
    case KeyMeaning::Kind::function_key:
      place_run();  // no function key has a text here
      return false;
    case KeyMeaning::Kind::beep:
      place_run();
      console_.beep();
      return false;
    case KeyMeaning::Kind::refused:
      console_.beep();
      return false;
    case KeyMeaning::Kind::dropped:
      return false;
    case KeyMeaning::Kind::editing:
      place_run();
      if (switches_insert_off(key.code)) insert_ = false;
      return act(key.code);
  }
  return false;
}

bool LineEditor::act(std::uint8_t code) {
  switch (code) {
    case edit::accept:
      return true;
    case edit::break_key:
      move_cursor(line_.size());
      throw runtime::BreakKey{};
    case edit::delete_left:
      if (cursor_ > 0) {
        --cursor_;
        delete_at(cursor_);
      } else if (!line_.empty()) {
        delete_at(0);
      }
      break;
    case edit::delete_here:
      if (cursor_ < line_.size()) delete_at(cursor_);
      break;
    case edit::tab:
      put_run(std::string(kTabStop - cursor_ % kTabStop, ' '));
      break;
    case edit::insert:
      insert_ = !insert_;
      break;
    case edit::key_line:
      console_.switch_key_line();
      break;
    case edit::home:
      move_cursor(0);
      break;
    case edit::end:
      move_cursor(line_.size());
      break;
    case edit::left:
      if (cursor_ > 0) move_cursor(cursor_ - 1);
      break;
    case edit::right:
      if (cursor_ < line_.size())
        move_cursor(cursor_ + 1);
      else
        add_typed(pc::blank);
      break;
    case edit::next_word: {
      std::size_t i = cursor_;
      while (i < line_.size() && is_word_character(line_[i])) ++i;
      while (i < line_.size() && !is_word_character(line_[i])) ++i;
      move_cursor(i);
      break;
    }
    case edit::previous_word: {
      std::size_t i = cursor_;
      while (i > 0 && !is_word_character(line_[i - 1])) --i;
      while (i > 0 && is_word_character(line_[i - 1])) --i;
      move_cursor(i);
      break;
    }
    case edit::erase_to_end: {
      const std::size_t old_length = line_.size();
      line_.resize(cursor_);
      redisplay(cursor_, old_length);
      break;
    }
    case edit::erase_line: {
      const std::size_t old_length = line_.size();
      line_.clear();
      cursor_ = 0;
      redisplay(0, old_length);
      break;
    }
    case edit::nothing:
      break;
    default:  // Ctrl-G, Ctrl-Home, Ctrl-PgDn, Up, Down
      console_.beep();
      break;
  }
  return false;
}

// --- the line ------------------------------------------------------------------------

void LineEditor::add_typed(std::uint8_t c) {
  if (run_.size() == kRunLimit) place_run();
  run_.push_back(static_cast<char>(c));
}

void LineEditor::place_run() {
  if (run_.empty()) return;
  const std::string run = std::move(run_);
  run_.clear();
  put_run(run);
}

// A run that does not fit is refused whole, even where a part would fit.
void LineEditor::put_run(const std::string& run) {
  const std::size_t old_length = line_.size();
  const std::size_t from = cursor_;
  const std::size_t new_end = insert_ ? line_.size() + run.size() : cursor_ + run.size();
  if (new_end > kLineLimit) {
    console_.beep();
    return;
  }
  if (insert_)
    line_.insert(cursor_, run);
  else
    line_.replace(cursor_, std::min(run.size(), line_.size() - cursor_), run);
  cursor_ += run.size();
  redisplay(from, old_length);
}

void LineEditor::delete_at(std::size_t index) {
  const std::size_t old_length = line_.size();
  line_.erase(index, 1);
  redisplay(index, old_length);
}

// --- the echo ------------------------------------------------------------------------

// The text is rewritten from the first changed index on, the cells that a
// longer text used are blanked, and the cursor walks back to its index.
void LineEditor::redisplay(std::size_t from, std::size_t old_length) {
  walk_to(from);
  for (std::size_t i = from; i < line_.size(); ++i) echo_.put(static_cast<std::uint8_t>(line_[i]));
  std::size_t reached = line_.size();
  for (; reached < old_length; ++reached) echo_.put(pc::blank);
  echo_.back(reached - cursor_);
  shown_ = cursor_;
  complete_at_edge();
  echo_.settle();
}

void LineEditor::move_cursor(std::size_t index) {
  cursor_ = index;
  walk_to(index);
  complete_at_edge();
  echo_.settle();
}

// Left cell by cell; right by writing the characters passed over again.
void LineEditor::walk_to(std::size_t index) {
  if (index < shown_) {
    echo_.back(shown_ - index);
  } else {
    for (std::size_t i = shown_; i < index; ++i) echo_.put(static_cast<std::uint8_t>(line_[i]));
  }
  shown_ = index;
}

// A cursor beyond the last column is shown on the next row: the character
// under it (a blank at the end of the text) is written, wrapping and maybe
// scrolling, and the cursor steps back onto it.
void LineEditor::complete_at_edge() {
  if (!echo_.beyond_last_column()) return;
  echo_.put(cursor_ < line_.size() ? static_cast<std::uint8_t>(line_[cursor_]) : pc::blank);
  echo_.back(1);
}

// The cursor goes to the end of the text and the print position back to the
// cell where it stood.
void LineEditor::accept() {
  const std::size_t at = cursor_;
  move_cursor(line_.size());
  echo_.back(line_.size() - at);
  shown_ = at;
  echo_.settle();
}

}  // namespace loncalc::console
