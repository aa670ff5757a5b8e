#include "program/reports.hpp"

#include <array>

#include "runtime/errors.hpp"
#include "runtime/messages.hpp"

namespace loncalc::program {
namespace {

using runtime::message_text;
namespace message = runtime::message;

constexpr std::uint16_t kFirstUnnumberedCode = 0x9400;
constexpr std::uint16_t kLowLevelFatal = 0x9A00;
constexpr std::uint16_t kLowLevelFatalLead = 0x9AFF;
constexpr std::string_view kModuleName = "LONCALC1";

std::string_view text_of(std::uint16_t id) {
  // Every id asked for here is in the table; an empty text would only show
  // a slip in it.
  return message_text(id).value_or(std::string_view{});
}

std::array<char, 4> hex_word(std::uint16_t value) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  std::array<char, 4> text{};
  for (int i = 3; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    value = static_cast<std::uint16_t>(value >> 4);
  }
  return text;
}

void write_place(ReportWriter& out, std::uint16_t code, Place place) {
  if (code < kFirstUnnumberedCode) out.text(text_of(message::in));
  out.text(text_of(message::module));
  out.text(kModuleName);
  out.text(text_of(message::at_address));
  const auto segment = hex_word(place.segment);
  const auto offset = hex_word(place.offset);
  out.text(std::string_view(segment.data(), segment.size()));
  out.text(":");
  out.text(std::string_view(offset.data(), offset.size()));
}

}  // namespace

void ReportWriter::text(std::string_view text) {
  for (char c : text) platform_.direct_console_output(static_cast<std::uint8_t>(c));
}

void ReportWriter::line_end() {
  text("\r\n");
  if (console_) console_->report_line_end();
}

std::string_view error_text(std::uint16_t code) {
  return message_text(runtime::error_message_id(code)).value_or(text_of(message::unprintable));
}

void write_error_report(ReportWriter& out, std::uint16_t code, Place place) {
  out.line_end();
  out.text(error_text(code));
  if (code < runtime::error::startup_class) write_place(out, code, place);
  out.line_end();
}

void key_wait(ReportWriter& out, pc::Platform& platform, ConsoleCheck check) {
  if (!check.stdout_console || !check.stdin_console) return;
  out.line_end();
  out.text(text_of(message::hit_any_key));
  platform.pause();
  platform.discard_keys();
  // Any key ends the wait; a two-byte key ends it with its first byte, and
  // Ctrl-C is an ordinary character here. A keyboard that is gone ends it
  // at once.
  try {
    static_cast<void>(platform.read_key());
  } catch (const pc::KeyboardGone&) {
  }
  out.line_end();
}

void write_break_report(ReportWriter& out, pc::Platform& platform) {
  platform.discard_keys();
  out.text(text_of(message::break_text));
}

void write_low_level_fatal(ReportWriter& out, std::uint8_t number) {
  // The lead-in carries its own CR LF: it is part of the message text, not a
  // line end of the report, so the print position stays.
  out.text(text_of(kLowLevelFatalLead));
  const auto text = message_text(static_cast<std::uint16_t>(kLowLevelFatal + number));
  out.text(text.value_or(text_of(message::unprintable)));
}

}  // namespace loncalc::program
