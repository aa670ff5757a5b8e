/*
 * Composes the expected output from small pieces, byte for byte. line and empty_lines supply the
 * CR LF ends, the transcript functions each build one stretch of a run, and transcript_of_run
 * joins them in the order the program writes them. A stretch begins where the one before it
 * stopped, so moving a line end from one function to another changes every transcript that joins
 * them differently.
 */
#include "e2e/harness/expected_output.hpp"

#include <cstdio>

#include "e2e/harness/places.hpp"

namespace loncalc::test {
namespace {

std::string line(std::string_view content) {
  return std::string(content) + std::string(kLineEnd);
}

std::string empty_lines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += kLineEnd;
  return lines;
}

}  // namespace

// "22.5" becomes " 22.5 " and "-22.5" becomes "-22.5 ": the minus sign takes the place of the
// leading blank.
std::string number_item(std::string_view number) {
  std::string item = number.starts_with('-') ? "" : " ";
  return item + std::string(number) + " ";
}

std::string place_text(std::uint16_t offset) {
  // Four digits, a colon, four digits and the terminating zero fill the ten bytes exactly.
  char place[10];
  std::snprintf(place, sizeof place, "%04X:%04X", place::code_segment, offset);
  return place;
}

std::string report_line(std::string_view message, std::uint16_t offset) {
  return std::string(message) + " in " + "module " + "LONCALC1" + " at address " +
         place_text(offset);
}

std::string transcript_opening() {
  return empty_lines(3) + line(text::title) + empty_lines(2) + line(text::head_in) + empty_lines(1);
}

std::string transcript_entry(std::string_view prompt, std::string_view typed) {
  return std::string(prompt) + line(typed);
}

// The entry already ends its own line, so the extra line end shows as an empty line above the redo
// text.
std::string transcript_rejected(std::string_view prompt, std::string_view typed) {
  return transcript_entry(prompt, typed) + std::string(kLineEnd) + line(text::redo);
}

// The seconds line is not passed through line(), because the first of the three line ends closes
// it; two empty lines remain.
std::string transcript_results(std::string_view degrees, std::string_view arcminutes,
                               std::string_view arcseconds) {
  // Two empty lines; head-out; one empty line; the label and number lines,
  // the seconds line ended by the first of three empty-line prints.
  return empty_lines(2) + line(text::head_out) + empty_lines(1) +
         line(std::string(text::degrees_label) + number_item(degrees)) +
         line(std::string(text::arcminutes_label) + number_item(arcminutes)) +
         std::string(text::arcseconds_label) + number_item(arcseconds) + empty_lines(3);
}

std::string transcript_of_run(std::string_view hours, std::string_view minutes,
                              std::string_view seconds, std::string_view degrees,
                              std::string_view arcminutes, std::string_view arcseconds) {
  // The last entry has an empty typed text, so only its prompt and a line end appear.
  return transcript_opening() + transcript_entry(text::hours_prompt, hours) +
         transcript_entry(text::minutes_prompt, minutes) +
         transcript_entry(text::seconds_prompt, seconds) +
         transcript_results(degrees, arcminutes, arcseconds) +
         transcript_entry(text::finish_prompt, "");
}

// The leading line end closes a prompt line left open by a failure during an entry; after a
// finished line it shows as an empty line.
std::string transcript_report(std::string_view message, std::uint16_t offset) {
  return std::string(kLineEnd) + line(report_line(message, offset));
}

}  // namespace loncalc::test
