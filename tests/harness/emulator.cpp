/*
 * Runs a program's output through libvterm and lets tests read the resulting screen. Bytes go in
 * through feed; while libvterm parses them it calls back with cursor properties, bells and the
 * terminal's answers, which the static callbacks store in the object or pass to the answer sink.
 * Cells and the cursor's position are read from libvterm on demand. Rows and columns count from 1
 * here and from 0 in libvterm, so each access converts them.
 */
#include "harness/emulator.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace loncalc::test {
namespace {

// The default check comes first because libvterm marks a default colour with a flag beside its
// indexed or RGB type. RGB colours all become kOtherColour.
int colour_index(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return TerminalCell::kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return TerminalCell::kOtherColour;
}

}  // namespace

// libvterm keeps `this` and the address of callbacks_, so the object must stay at one address for
// as long as vterm_ lives.
TerminalEmulator::TerminalEmulator(int rows, int columns, AnswerSink answers)
    : rows_(rows), columns_(columns), answers_(std::move(answers)) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &TerminalEmulator::on_output, this);
  screen_ = vterm_obtain_screen(vterm_);
  // libvterm gives a screen its alternate buffer only on request.
  vterm_screen_enable_altscreen(screen_, 1);
  // The callbacks go in before the reset, so that the initial cursor
  // properties arrive through them.
  callbacks_.settermprop = &TerminalEmulator::on_settermprop;
  callbacks_.bell = &TerminalEmulator::on_bell;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
}

TerminalEmulator::~TerminalEmulator() {
  // This frees the screen and the state too, which belong to vterm_.
  vterm_free(vterm_);
}

void TerminalEmulator::use_light_theme() {
  VTermColor black;
  VTermColor white;
  vterm_color_rgb(&black, 0, 0, 0);
  vterm_color_rgb(&white, 0xFF, 0xFF, 0xFF);
  vterm_state_set_default_colors(vterm_obtain_state(vterm_), &black, &white);
}

std::uint32_t TerminalEmulator::background_rgb(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  VTermColor colour = raw.bg;
  // The cell may hold a palette index; the rgb fields mean something only after this conversion.
  // White gives 0xFFFFFF.
  vterm_screen_convert_color_to_rgb(screen_, &colour);
  return static_cast<std::uint32_t>(colour.rgb.red) << 16 |
         static_cast<std::uint32_t>(colour.rgb.green) << 8 | colour.rgb.blue;
}

void TerminalEmulator::feed(std::string_view bytes) {
  follow_meta_mode(bytes);
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

// None of the callbacks set here reports mode 1036, so its sequences are picked out of the bytes.
// One may be split between two feeds: "\x1b[?10" is kept in meta_tail_, and "36h" in the next feed
// completes it.
void TerminalEmulator::follow_meta_mode(std::string_view bytes) {
  constexpr std::string_view kMode = "\x1b[?1036";
  const std::string text = meta_tail_ + std::string(bytes);
  std::size_t done = 0;
  for (std::size_t at = text.find(kMode);
       at != std::string::npos && at + kMode.size() < text.size(); at = text.find(kMode, at + 1)) {
    switch (text[at + kMode.size()]) {
      case 'h':
        meta_sends_escape_ = true;
        break;
      case 'l':
        meta_sends_escape_ = false;
        break;
      case 's':
        meta_saved_ = meta_sends_escape_;
        break;
      case 'r':
        meta_sends_escape_ = meta_saved_;
        break;
      default:
        break;
    }
    done = at + kMode.size() + 1;
  }
  // The longest unfinished sequence is kMode without its final letter, 7 bytes, so no more than
  // that is kept, and nothing from before the last sequence acted on.
  const std::size_t keep =
      std::max(done, text.size() > kMode.size() ? text.size() - kMode.size() : 0);
  meta_tail_ = text.substr(keep);
}

// Learns the modes by pressing keys: libvterm sends ESC O A for Up only with application cursor
// keys on, and ESC O q for keypad 1 only with the keypad in application mode. While reading_keys_
// is set, on_output collects these bytes, so the answer sink never sees them.
KeyModes TerminalEmulator::key_modes() {
  const auto sent = [this](VTermKey key) {
    sent_by_keys_.clear();
    reading_keys_ = true;
    vterm_keyboard_key(vterm_, key, VTERM_MOD_NONE);
    reading_keys_ = false;
    return sent_by_keys_;
  };
  return {sent(VTERM_KEY_UP) == "\x1bOA", sent(VTERM_KEY_KP_1) == "\x1bOq", meta_sends_escape_};
}

void TerminalEmulator::resize(int rows, int columns) {
  // row_text, screen_contains and screen_dump loop to these sizes, so they must change together
  // with libvterm's.
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
}

void TerminalEmulator::on_output(const char* bytes, std::size_t length, void* user) {
  auto* self = static_cast<TerminalEmulator*>(user);
  if (self->reading_keys_) {
    self->sent_by_keys_.append(bytes, length);
    return;
  }
  // The view is into libvterm's buffer and holds only during the call. Without a sink the answers
  // are dropped.
  if (self->answers_) self->answers_(std::string_view(bytes, length));
}

int TerminalEmulator::on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<TerminalEmulator*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      self->cursor_visible_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      self->cursor_shape_ = value->number;
      break;
    case VTERM_PROP_CURSORBLINK:
      self->cursor_blink_ = value->boolean != 0;
      break;
    case VTERM_PROP_ALTSCREEN:
      // Set but not cleared here, so it stays true after the program returns to the main screen.
      if (value->boolean) self->alternate_screen_used_ = true;
      break;
    default:
      break;
  }
  // libvterm stores a property only when this is not 0, so the ones ignored above must return 1 as
  // well.
  return 1;
}

int TerminalEmulator::on_bell(void* user) {
  ++static_cast<TerminalEmulator*>(user)->bells_;
  return 1;
}

TerminalCell TerminalEmulator::cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  TerminalCell cell;
  cell.glyph = raw.chars[0];
  cell.foreground = colour_index(raw.fg, true);
  cell.background = colour_index(raw.bg, false);
  cell.blink = raw.attrs.blink != 0;
  cell.width = raw.width;
  // A second character in a cell is a combining mark; row_text leaves such marks out.
  cell.combined = raw.chars[0] != 0 && raw.chars[1] != 0;
  return cell;
}

std::string TerminalEmulator::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    char32_t glyph = cell(row, column).glyph;
    // libvterm fills that half with -1, which append_utf8 would otherwise encode as a character.
    if (glyph == static_cast<char32_t>(-1)) continue;  // right half of a wide glyph
    // A cell never written becomes a blank, so the texts after it keep their columns.
    append_utf8(text, glyph == 0 ? U' ' : glyph);
  }
  return text;
}

// Rows are searched one by one, so a text wrapped over two rows is not found.
bool TerminalEmulator::screen_contains(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row)
    if (row_text(row).find(text) != std::string::npos) return true;
  return false;
}

CursorState TerminalEmulator::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1, cursor_visible_, cursor_shape_, cursor_blink_};
}

std::string TerminalEmulator::screen_dump() const {
  std::ostringstream dump;
  for (int row = 1; row <= rows_; ++row) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", row);
    dump << label << row_text(row) << "|\n";
  }
  const CursorState now = cursor();
  dump << "cursor at row " << now.row << ", column " << now.column
       << (now.visible ? ", shown" : ", hidden") << ", shape " << now.shape;
  return dump.str();
}

// Expects a valid code point, as nothing is checked. U+00E9 becomes C3 A9 and U+2588 becomes E2 96
// 88.
void append_utf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace loncalc::test
