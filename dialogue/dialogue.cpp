/*
 * Holds one fixed conversation on the console: it reads three numbers, multiplies each by 15,
 * carries whole sixties from the third result into the second and from the second into the first,
 * and prints the three. The statements run once, top to bottom, and pass values on through member
 * variables, so their order matters. Statements that set a colour, read an entry or multiply run
 * under a place number, which a run-time error takes along to the caller.
 */
#include "dialogue/dialogue.hpp"

#include <algorithm>

#include "console/entry.hpp"
#include "console/line_editor.hpp"
#include "dialogue/carry.hpp"
#include "dialogue/places.hpp"
#include "dialogue/texts.hpp"
#include "runtime/errors.hpp"

namespace loncalc::dialogue {
namespace {

using console::Separator;
using runtime::Single;

// An hour of time is 15 degrees; minutes and seconds scale by the same factor because both
// measures divide by 60. An entry of 1, 2, 5 gives 15, 30, 75, and after the carry 15, 31, 15.
constexpr Single kHoursToDegrees = 15;

// Runs one statement; a run-time error raised in it leaves with the
// statement's place of failure.
template <typename Statement>
auto at(std::uint16_t place, Statement statement) {
  try {
    return statement();
  } catch (runtime::RunTimeError& error) {
    // A place already set further in is kept; the bare throw passes on this same object, with the
    // place filled in.
    if (!error.place) error.place = place;
    throw;
  }
}

class ConversionDialogue {
 public:
  explicit ConversionDialogue(program::Program& program)
      : console_(program.console), arithmetic_(program.arithmetic) {}

  // The dialogue's statements in their order, numbered; it has no branch but
  // the two carry loops, and no statement runs twice.
  void run() {
    console_.clear_screen();                                  // 1
    empty_lines(3);                                           // 2
    colour(14, place::title_colour);                          // 3
    console_.print_text(text::title, Separator::line_end);    // 4
    empty_lines(2);                                           // 5
    colour(7, place::head_in_colour);                         // 6
    console_.print_text(text::head_in, Separator::line_end);  // 7
    empty_lines(1);                                           // 8
    colour(14, place::entries_colour);                        // 9
    HOURS = entry(text::prompt_1, place::hours_entry);        // 10
    MINUTES_T = entry(text::prompt_2, place::minutes_entry);  // 11
    SECONDS_T = entry(text::prompt_3, place::seconds_entry);  // 12
    empty_lines(2);                                           // 13
    DEGREES = product(HOURS, place::degrees_product);         // 14
    MINUTES_A = product(MINUTES_T, place::arcminutes_product);
    SECONDS_A = product(SECONDS_T, place::arcseconds_product);
    colour(7, place::head_out_colour);                                                // 15
    console_.print_text(text::head_out, Separator::line_end);                         // 16
    colour(14, place::results_colour);                                                // 17
    empty_lines(1);                                                                   // 18
    // Seconds go first because their carry can lift the minutes to 60: entries 0, 3, 60 give 0,
    // 45, 900, then 0, 60, 0, and the second carry makes 1, 0, 0. Negative values stay as they
    // are, being below 60.
    carry(arithmetic_, SECONDS_A, MINUTES_A);                                         // 19
    carry(arithmetic_, MINUTES_A, DEGREES);                                           // 20
    result(text::label_1, DEGREES, Separator::line_end);                              // 21
    result(text::label_2, MINUTES_A, Separator::line_end);                            // 22
    // Cut to hundredths only for printing, after the carry has worked on the full value.
    result(text::label_3, arithmetic_.floor_hundredths(SECONDS_A), Separator::none);  // 23
    colour(12, place::finish_colour);                                                 // 24
    // The first line end closes the row that the seconds left open.
    empty_lines(3);                                                                   // 25
    FINISH = entry(text::prompt_4, place::finish_entry);                              // 26
  }  // 27: the end of the program is the caller's (program::run_program)

 private:
  void empty_lines(int count) {
    for (int i = 0; i < count; ++i) console_.print_text(text::empty, Separator::line_end);
  }

  void colour(int foreground, std::uint16_t place) {
    at(place, [&] { console_.set_colour(foreground); });
  }

  Single entry(std::string_view prompt, std::uint16_t place) {
    return at(place, [&] { return console::prompted_entry(console_, arithmetic_, prompt).at(0); });
  }

  Single product(Single value, std::uint16_t place) {
    return at(place, [&] {
      Single stored = arithmetic_.multiply(value, kHoursToDegrees);
      // Checked inside the statement, so that a fault raised here gets this product's place.
      runtime::raise_pending_fault(arithmetic_);
      return stored;
    });
  }

  void result(std::string_view label, Single value, Separator separator) {
    console_.print_text(label, Separator::none);
    console_.print_number(value, separator);
  }

  console::Console& console_;
  runtime::Arithmetic& arithmetic_;

  // The dialogue's variables, under the names the program gives them.
  Single HOURS = 0;
  // The _T variables keep the values as entered; carry changes the products in place.
  Single MINUTES_T = 0;
  Single SECONDS_T = 0;
  Single DEGREES = 0;
  Single MINUTES_A = 0;
  Single SECONDS_A = 0;
  Single FINISH = 0;
};

}  // namespace

void run(program::Program& program) {
  ConversionDialogue(program).run();
}

int longest_entry_cells() {
  // A prompt added to the dialogue must join this list too, or the result may be too small.
  const std::size_t prompt = std::max(
      {text::prompt_1.size(), text::prompt_2.size(), text::prompt_3.size(), text::prompt_4.size()});
  return static_cast<int>(prompt + console::kLineLimit + 1);
}

}  // namespace loncalc::dialogue
