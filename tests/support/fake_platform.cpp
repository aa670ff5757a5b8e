/*
 * Feeds the program scripted keys and input bytes, and gathers what it writes in strings and
 * counters. Keys move from a queue of batches into the current batch, and only those in the
 * current one count as waiting. The page readers go through page_, which is null until attach()
 * sets it, so they need that call first.
 */
#include "support/fake_platform.hpp"

namespace loncalc::test {
namespace {

// Covers characters up to U+FFFF in at most three bytes: U+00E9 becomes C3 A9.
std::string to_utf8(char32_t c) {
  const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) return {unit(c)};
  if (c < 0x800) return {unit(0xC0 | c >> 6), unit(0x80 | (c & 0x3F))};
  return {unit(0xE0 | c >> 12), unit(0x80 | (c >> 6 & 0x3F)), unit(0x80 | (c & 0x3F))};
}

}  // namespace

void ScriptedKeyboard::type(std::string_view characters) {
  for (char c : characters) key(pc::Key{0, static_cast<std::uint8_t>(c)});
}

void ScriptedKeyboard::paste(std::string_view characters) {
  std::vector<pc::Key> keys;
  for (char c : characters) keys.push_back(pc::Key{0, static_cast<std::uint8_t>(c)});
  batch(std::move(keys));
}

void ScriptedKeyboard::key(pc::Key k) {
  batch({k});
}

void ScriptedKeyboard::batch(std::vector<pc::Key> keys) {
  // An empty batch is dropped because read() takes the front key straight after loading a batch.
  if (!keys.empty()) batches_.push_back(std::move(keys));
}

pc::Key ScriptedKeyboard::read() {
  if (current_.empty()) {
    // Thrown before the count changes, so reads() counts only keys handed out.
    if (batches_.empty()) throw ScriptExhausted();
    current_.assign(batches_.front().begin(), batches_.front().end());
    batches_.pop_front();
  }
  pc::Key k = current_.front();
  current_.pop_front();
  ++reads_;
  return k;
}

FakeHost::FakeHost(int width, int height) {
  display_knob.width = width;
  display_knob.height = height;
}

std::optional<pc::DisplayState> FakeHost::display() {
  if (display_fails) return std::nullopt;
  return display_knob;
}

void FakeHost::write_plain(char32_t character) {
  if (character == U'\a') ++beeps;
  console_text += to_utf8(character);
}

pc::InputByte FakeHost::read_stdin_byte() {
  // The index stops at the end, so further reads repeat the end or failure.
  if (stdin_index_ < stdin_bytes.size())
    return {pc::InputByte::Kind::byte, static_cast<std::uint8_t>(stdin_bytes[stdin_index_++])};
  return {stdin_fails_at_end ? pc::InputByte::Kind::failure : pc::InputByte::Kind::end, 0};
}

void FakeHost::write_stdout(std::string_view bytes) {
  for (char c : bytes)
    if (c == 7) ++beeps;
  stdout_bytes.append(bytes);
}

void FakeHost::restore_display(int row, int column) {
  display_restored = true;
  restored_row = row;
  restored_column = column;
}

std::string FakeHost::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= page_->width(); ++column)
    text.push_back(static_cast<char>(page_->cell(row, column).code));
  return text;
}

std::string FakeHost::screen_text() const {
  std::string text;
  for (int row = 1; row <= page_->height(); ++row) {
    std::string line = row_text(row);
    // On a blank row npos + 1 wraps to 0 and the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    if (row < page_->height()) text += '\n';
  }
  return text;
}

}  // namespace loncalc::test
