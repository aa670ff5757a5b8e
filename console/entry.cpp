#include "console/entry.hpp"

#include <optional>
#include <string>

#include "console/line_editor.hpp"
#include "console/numeric_item.hpp"
#include "runtime/errors.hpp"
#include "runtime/messages.hpp"

namespace loncalc::console {
namespace {

// The outcome of reading the items of one line.
struct Scan {
  bool accepted = false;
  std::optional<std::uint16_t> error;  // the conversion error's message id
  std::vector<runtime::Single> values;
};

Scan scan_items(std::string_view line, std::size_t targets, runtime::Arithmetic& arithmetic) {
  Scan scan;
  std::size_t start = 0;
  for (std::size_t target = 0; target < targets; ++target) {
    const NumericItem item = read_numeric_item(line, start, arithmetic);
    if (item.status != NumericItem::Status::ok) {
      const std::uint16_t code = item.status == NumericItem::Status::overflow
                                     ? runtime::error::overflow
                                     : runtime::error::type_mismatch;
      scan.error = runtime::error_message_id(code);
      return scan;
    }
    scan.values.push_back(item.value);
    const bool at_end = item.next >= line.size();
    const bool last = target + 1 == targets;
    if (last ? !at_end : at_end || line[item.next] != ',') return scan;
    start = item.next + 1;
  }
  scan.accepted = true;
  return scan;
}

void write_message(Console& console, std::uint16_t id) {
  if (const auto text = runtime::message_text(id)) console.write_text(*text);
}

void reject(Console& console, std::optional<std::uint16_t> error) {
  Console::Update update(console);
  if (error) {
    console.end_line();
    write_message(console, *error);
  }
  console.end_line();
  write_message(console, runtime::message::redo_from_start);
  console.end_line();
}

// The line end after ENTER. A redirected standard output gets the accepted
// text itself and the line end, and nothing of the editing before it; the
// screen gets the line end when the typing was echoed there.
void finish_line(Console& console, std::string_view line, EntryOptions options) {
  Console::Update update(console);
  if (console.target() == Target::screen) {
    if (!options.stay_on_row) console.end_line();
    return;
  }
  console.write_text(line);
  if (options.stay_on_row) return;
  console.end_line();
  if (console.platform().stdin_is_console()) console.end_line_on_screen();
}

}  // namespace

std::vector<runtime::Single> prompted_entry(Console& console, runtime::Arithmetic& arithmetic,
                                            std::string_view prompt, EntryOptions options,
                                            std::size_t targets) {
  for (;;) {
    console.write_text(prompt);
    if (options.question_mark) console.write_text("? ");
    const std::string line = LineEditor(console).read_line();
    finish_line(console, line, options);
    Scan scan = scan_items(line, targets, arithmetic);
    if (scan.accepted) return std::move(scan.values);
    reject(console, scan.error);
  }
}

}  // namespace loncalc::console
