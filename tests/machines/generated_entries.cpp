/*
 * Produces pseudo-random lines of typed input, in threes for hours, minutes and seconds, from a
 * seed. Each line picks one of several shapes, from plain numbers through values near a carry or
 * the range limits to malformed text, and may then gain a sign or blanks. All choices draw on one
 * generator in sequence, so a seed replays the same entries, and an added or removed draw changes
 * everything after it.
 */
#include "machines/generated_entries.hpp"

#include <random>
#include <string>

namespace loncalc::test {
namespace {

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  // One line for a time entry. `carried` keeps the magnitude low enough
  // (below 10^6) that the literal carry loops of the reference stay short.
  std::string line(bool carried) {
    std::string text;
    // Cases 0 to 9 get one chance in twelve each, and the default, an ordinary decimal, gets two.
    switch (below(12)) {
      case 0:
        text = digits(1 + below(2));
        break;
      case 1:
        text = digits(1 + below(3)) + "." + digits(1 + below(7));
        break;
      case 2:
        text = "." + digits(1 + below(9));
        break;
      case 3:
        text = near_a_carry();
        break;
      case 4:
        text = with_exponent(carried);
        break;
      case 5:
        text = digits(1 + below(carried ? 5 : 9)) + pick("!#");
        break;
      case 6:
        text = radix();
        break;
      case 7:
        text = carried ? digits(1 + below(6)) : overflowing();
        break;
      case 8:
        text = tiny();
        break;
      case 9:
        text = rejected();
        break;
      default:
        // The second count may be 0, which leaves a trailing point, as in "12.".
        text = digits(1 + below(4)) + "." + digits(below(4));
        break;
    }
    // The sign goes before whatever was made, so a value that already has one becomes "--3E37" or
    // "+-3E37".
    if (chance(4)) text = pick("-+") + text;
    if (chance(8)) text = " " + text;
    // front() needs a non-empty text, so each case above must yield at least one character.
    if (chance(8) && text.front() != '&') text += "  ";
    return text;
  }

 private:
  // Gives 0 to n - 1; n must not be 0.
  std::uint64_t below(std::uint64_t n) { return random_() % n; }
  bool chance(int one_in) { return below(static_cast<std::uint64_t>(one_in)) == 0; }
  char pick(const char* set) { return set[below(std::char_traits<char>::length(set))]; }
  // Leading zeros are possible, and a count of 0 gives an empty string.
  std::string digits(std::uint64_t count) {
    std::string s;
    for (std::uint64_t i = 0; i < count; ++i) s += static_cast<char>('0' + below(10));
    return s;
  }

  // Seconds and minutes of time whose product is just below, at or above 60.
  std::string near_a_carry() {
    static const char* const kStems[] = {"3.9999", "4", "4.0000", "3.99999",  "59.99",
                                         "0.0666", "8", "7.9999", "3.9999999"};
    // Up to three more digits move the value around the limit: times 15, 3.9999 gives 59.9985 and
    // 4 gives 60. A stem without a point grows as a whole number instead, "4" becoming "47".
    return kStems[below(std::size(kStems))] + digits(below(4));
  }

  std::string with_exponent(bool carried) {
    std::string mantissa = digits(1 + below(4));
    if (chance(2)) mantissa += "." + digits(1 + below(5));
    // The bound is exclusive. A carried line has an exponent of at most 2, so its largest value,
    // 9999.99999E2, is 999999.999 and stays below 10^6. Other lines go up to 35.
    const int highest = carried ? 3 : 36;
    const std::string sign = chance(2) ? "-" : (chance(2) ? "+" : "");
    return mantissa + pick("EeDd") + sign +
           std::to_string(below(static_cast<std::uint64_t>(highest)));
  }

  // Half are hexadecimal, up to &HFFFF, and half octal, up to 77777 (32767), with either of the
  // two octal prefixes.
  std::string radix() {
    if (chance(2)) {
      std::string hex;
      for (std::uint64_t i = 0, n = 1 + below(4); i < n; ++i) hex += pick("0123456789ABCDEFabcdef");
      return "&H" + hex;
    }
    std::string octal;
    for (std::uint64_t i = 0, n = 1 + below(5); i < n; ++i) octal += pick("01234567");
    return (chance(2) ? "&O" : "&") + octal;
  }

  // Products by 15 at the top of the single range, and past it.
  std::string overflowing() {
    // Times 15, 2.2685489E37 is 3.40282335E38 and 2.2685490E37 is 3.4028235E38, on either side of
    // the largest IEEE single, about 3.40282347E38. 1E39 is past it before any product.
    static const char* const kValues[] = {"2.2685489E37",     "2.2685490E37", "3E37", "1E38",
                                          "2.26854897759E37", "-3E37",        "1E39"};
    return kValues[below(std::size(kValues))];
  }

  // Exponents run from -30 to -49, across the point near 1.4E-45 where IEEE singles run out.
  std::string tiny() { return digits(1) + "E-" + std::to_string(30 + below(20)); }

  // Lines the reader does not take whole: two items, a stray character, a
  // type mismatch.
  std::string rejected() {
    static const char* const kLines[] = {"1,2", "abc", "1.5%", "12x", "1 2", "&", "--1", "1E"};
    return kLines[below(std::size(kLines))];
  }

  std::mt19937_64 random_;
};

}  // namespace

std::vector<TypedEntries> generated_entries(int count, std::uint64_t seed) {
  Generator generate(seed);
  std::vector<TypedEntries> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Only the hours may be large; minutes and seconds are drawn as carried lines.
    std::string hours = generate.line(false);
    std::string minutes = generate.line(true);
    std::string seconds = generate.line(true);
    entries.push_back({std::move(hours), std::move(minutes), std::move(seconds)});
  }
  return entries;
}

}  // namespace loncalc::test
