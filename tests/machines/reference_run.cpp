/*
 * Works out what a run is fed and what it must print for three typed entries. Each line is read by
 * the reference reader and, when rejected, followed by a retry; the values taken are multiplied by
 * 15. Then either the first overflow closes the transcript, or the products go through the carries
 * and become number texts. Input and transcript are built side by side, so a change to what is
 * typed must be matched in what is echoed.
 */
#include "machines/reference_run.hpp"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "console/numeric_item.hpp"
#include "e2e/harness/expected_output.hpp"
#include "e2e/harness/places.hpp"
#include "support/backends.hpp"
#include "support/carry_reference.hpp"
#include "support/number_text_reference.hpp"
#include "support/numeric_reference.hpp"

namespace loncalc::test {
namespace {

using console::NumericItem;
using runtime::Single;

constexpr std::string_view kTypeMismatch = "Type mismatch";

// One entry: the typed line's bytes on standard output, and the value taken.
struct Entered {
  std::string input;
  std::string transcript;
  Single value = 0;
};

// A rejected line costs one recursive call with the retry, whose acceptance ends the recursion.
// The input then holds the rejected line, CR, 7 and CR, and the value is the retry's 7, not the
// rejected item's.
Entered enter(std::string_view prompt, const std::string& line) {
  const NumericItem item = reference_numeric_item(line, 0);
  Entered entered{line + "\r", transcript_entry(prompt, line), item.value};
  if (item.status == NumericItem::Status::ok && item.next >= line.size()) return entered;
  // A number that leaves text behind it on the line is a rejection too. Here the transcript is
  // replaced, while the other branch appends its message to the entry already there.
  if (item.status == NumericItem::Status::ok) {
    entered.transcript = transcript_rejected(prompt, line);
  } else {
    const std::string_view message =
        item.status == NumericItem::Status::overflow ? text::overflow : kTypeMismatch;
    entered.transcript += std::string(kLineEnd) + std::string(message) + std::string(kLineEnd) +
                          std::string(text::redo) + std::string(kLineEnd);
  }
  const Entered retried = enter(prompt, kRetry);
  entered.input += retried.input;
  entered.transcript += retried.transcript;
  entered.value = retried.value;
  return entered;
}

// The product by 15: exact in a double, so rounding it to single is the one
// rounding of the exact product; nothing when it overflows.
std::optional<Single> times_fifteen(Single v) {
  // A 24-bit significand times 15 needs at most 28 bits, within a double's 53. An entry of 2.2E37
  // gives 3.3E38, which fits; 2.3E37 gives 3.45E38, above the largest single of about 3.4E38, and
  // becomes an infinity.
  const auto product = static_cast<Single>(static_cast<double>(v) * 15.0);
  if (std::isinf(product)) return std::nullopt;
  return product;
}

std::string text_without_sign_blank(Single v) {
  std::string text = reference_number_text(v);
  if (text.starts_with(' ')) text.erase(0, 1);
  return text;
}

struct Results {
  Single degrees, arcminutes, arcseconds_shown;
};

// The two carries and the hundredths of the seconds on one back-end.
Results carry_both(runtime::Arithmetic& a, Single degrees, Single arcminutes, Single arcseconds) {
  // Arcseconds go first, because the second carry must start from the arcminutes that the first
  // one has updated.
  const auto seconds = literal_carry(a, arcseconds, arcminutes);
  const auto minutes = literal_carry(a, seconds.larger, degrees);
  return {minutes.larger, minutes.smaller, a.floor_hundredths(seconds.smaller)};
}

Results carried_on_every_backend(Single degrees, Single arcminutes, Single arcseconds) {
  std::optional<Results> agreed;
  for (auto& backend : available_arithmetics()) {
    const Results r = carry_both(*backend.arithmetic, degrees, arcminutes, arcseconds);
    // Bits are compared instead of values, so a zero of the other sign counts as a disagreement.
    if (agreed &&
        (runtime::bits_of(r.degrees) != runtime::bits_of(agreed->degrees) ||
         runtime::bits_of(r.arcminutes) != runtime::bits_of(agreed->arcminutes) ||
         runtime::bits_of(r.arcseconds_shown) != runtime::bits_of(agreed->arcseconds_shown)))
      throw std::logic_error("the back-ends of the reference disagree on a carry");
    agreed = r;
  }
  // At least one back-end must have been listed, since an empty optional may not be dereferenced.
  return *agreed;
}

}  // namespace

ReferenceRun reference_run(const TypedEntries& typed) {
  const Entered hours = enter(text::hours_prompt, typed.hours);
  const Entered minutes = enter(text::minutes_prompt, typed.minutes);
  const Entered seconds = enter(text::seconds_prompt, typed.seconds);
  ReferenceRun run{
      hours.input + minutes.input + seconds.input + "\r",
      transcript_opening() + hours.transcript + minutes.transcript + seconds.transcript, "-", "-",
      "-"};
  const auto degrees = times_fifteen(hours.value);
  const auto arcminutes = times_fifteen(minutes.value);
  const auto arcseconds = times_fifteen(seconds.value);
  // The products run in this order; the first that overflows ends the run.
  std::optional<std::uint16_t> overflow_place;
  // On overflow the other two fields keep their "-", even for a product that fitted: when only the
  // minutes are too large, degrees stays "-" as well.
  if (!degrees) {
    run.degrees = "Overflow";
    overflow_place = place::degrees_product;
  } else if (!arcminutes) {
    run.arcminutes = "Overflow";
    overflow_place = place::arcminutes_product;
  } else if (!arcseconds) {
    run.arcseconds = "Overflow";
    overflow_place = place::arcseconds_product;
  }
  if (overflow_place) {
    run.transcript += "\r\n\r\n" + transcript_report(text::overflow, *overflow_place);
    return run;
  }
  const Results r = carried_on_every_backend(*degrees, *arcminutes, *arcseconds);
  run.degrees = text_without_sign_blank(r.degrees);
  run.arcminutes = text_without_sign_blank(r.arcminutes);
  run.arcseconds = text_without_sign_blank(r.arcseconds_shown);
  run.transcript += transcript_results(run.degrees, run.arcminutes, run.arcseconds) +
                    transcript_entry(text::finish_prompt, "");
  return run;
}

}  // namespace loncalc::test
