#pragma once
// What the program writes, worked out from its rules: its fixed texts (typed
// here again, not taken from the program, so that a wrong text is caught),
// the number items, the report lines and whole transcripts of a run whose
// standard output is redirected.
#include <cstdint>
#include <string>
#include <string_view>

namespace loncalc::test {

namespace text {
inline constexpr std::string_view title = "          LONGITUDE CONVERSION HOURS TO DEGREES";
inline constexpr std::string_view head_in = "          VALUE IN HOURS, MINUTES AND SECONDS OF TIME";
inline constexpr std::string_view hours_prompt = "          HOURS ......... ";
inline constexpr std::string_view minutes_prompt = "          Minutes(t) .... ";
inline constexpr std::string_view seconds_prompt = "          Seconds(t) .... ";
inline constexpr std::string_view head_out =
    "          VALUE IN DEGREES, ARCMINUTES AND ARCSECONDS";
inline constexpr std::string_view degrees_label = "          Degrees .......";
inline constexpr std::string_view arcminutes_label = "          Minutes(a) ....";
inline constexpr std::string_view arcseconds_label = "          Seconds(a) ....";
inline constexpr std::string_view finish_prompt = "                          press ENTER to finish";
inline constexpr std::string_view redo = "Redo from start";
inline constexpr std::string_view key_wait = "Hit any key to return to system";
inline constexpr std::string_view break_mark = "*Break*";
inline constexpr std::string_view overflow = "Overflow";
inline constexpr std::string_view input_past_end = "Input past end of file";
inline constexpr std::string_view init_error = "Error during run-time initialization";
}  // namespace text

// The column after a prompt, where typing starts (all four prompts begin a
// row; the first three are 26 characters long, the last 47).
inline constexpr int kAfterPrompt = 27;
inline constexpr int kAfterFinishPrompt = 48;

inline constexpr std::string_view kLineEnd = "\r\n";

// A printed number item: the sign position (a blank unless the number text
// begins with its minus sign), the digits, one trailing blank. `number` is
// the number text without its sign position blank: "22.5", "-22.5", ".29".
std::string number_item(std::string_view number);

// The place of failure as reports show it: the code segment and the
// statement's offset, four upper-case hexadecimal digits each.
std::string place_text(std::uint16_t offset);

// One report line without its line ends: the message, " in ", "module ",
// "LONCALC1", " at address " and the place.
std::string report_line(std::string_view message, std::uint16_t offset);

// --- transcripts of a run with standard output redirected ------------------
// Every print item and line end goes to standard output (CR LF for each line
// end); clearing the screen and setting colours write nothing there. An
// entry writes its prompt, then at ENTER the accepted text and a line end.

// The three empty lines, the title, two empty lines, head-in, one empty line.
std::string transcript_opening();
// One entry accepted at the first attempt: prompt, the typed text, line end.
std::string transcript_entry(std::string_view prompt, std::string_view typed);
// A rejected attempt: prompt, the typed text, line end, then a line end,
// "Redo from start", line end.
std::string transcript_rejected(std::string_view prompt, std::string_view typed);
// From the two empty lines after the third entry to the three empty-line
// prints before the last entry (the first of them ends the seconds line).
std::string transcript_results(std::string_view degrees, std::string_view arcminutes,
                               std::string_view arcseconds);
// The whole output of a run whose entries are all accepted, the last one
// with ENTER alone.
std::string transcript_of_run(std::string_view hours, std::string_view minutes,
                              std::string_view seconds, std::string_view degrees,
                              std::string_view arcminutes, std::string_view arcseconds);
// The error report as it ends standard output: line end, report line, line
// end (no key wait when a handle is redirected).
std::string transcript_report(std::string_view message, std::uint16_t offset);

}  // namespace loncalc::test
