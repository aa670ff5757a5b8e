// The reader against the exact reference on millions of generated items of
// every form, valid and invalid, and the two back-ends against each other.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "console/numeric_item.hpp"
#include "support/backends.hpp"
#include "support/numeric_reference.hpp"
#include "support/sample_size.hpp"

namespace loncalc::console {
namespace {

using Status = NumericItem::Status;

// Every draw comes from the one engine in random_, so adding, dropping or reordering a draw
// changes all the items after it. The forms are built as plain text with no check of validity.
// Whether an item is good or bad is left to the reference that reads it.
class ItemGenerator {
 public:
  explicit ItemGenerator(std::uint64_t seed) : random_(seed) {}

  // Sign, mantissa with points and leading zeros, exponent of every size,
  // blanks between the characters, suffixes and what may follow.
  std::string decimal() {
    std::string s = blanks(3);
    if (chance(2, 3)) s += pick("+-");
    s += blanks(2);
    if (chance(1, 5)) {
      // The text from near_boundary never has a sign of its own, so it can follow the optional
      // sign directly.
      s += near_boundary();
    } else {
      s += mantissa();
      if (chance(1, 2)) s += exponent();
    }
    // Blanks are sprinkled before the suffix and tail are added, so they fall only within the
    // sign, the digits and the exponent.
    if (chance(1, 10)) s = sprinkle_blanks(s);
    return s + blanks(2) + suffix() + tail();
  }

  // &H, &O or & with signs, digits of the base and others, any length.
  std::string radix() {
    std::string s = blanks(2) + "&";
    static const char* const prefixes[] = {"H", "h", "O", "o", ""};
    std::string prefix = prefixes[below(5)];
    s += prefix;
    if (chance(1, 4)) s += pick("+-");
    const char* alphabet = prefix == "H" || prefix == "h" ? "0123456789ABCDEFabcdef" : "01234567";
    // Mostly 0 to 8 digits, one time in five 0 to 15. A count of 0 leaves a prefix with nothing
    // behind it.
    int count = static_cast<int>(below(chance(1, 5) ? 16 : 9));
    // About one digit in thirty is drawn from the odd set instead. After H an 8 or 9 from that set
    // is still a digit of the base; after O or a bare & it is not.
    for (int i = 0; i < count; ++i) s += chance(1, 30) ? pick("89GgX. ") : pick(alphabet);
    return s + suffix() + tail();
  }

  // Anything made of the characters that matter to the reader, and others.
  std::string garbage() {
    static const char alphabet[] = " 0123456789.+-EeDd&HhOo!#%,$\"aZ\x01\x7F\xFF";
    std::string s;
    int length = static_cast<int>(below(24));
    // The minus one leaves out the terminating NUL that sizeof counts.
    for (int i = 0; i < length; ++i) s += alphabet[below(sizeof alphabet - 1)];
    return s;
  }

 private:
  // n must not be 0. The result runs from 0 to n - 1.
  std::uint64_t below(std::uint64_t n) { return random_() % n; }
  bool chance(int in, int of) {
    return below(static_cast<std::uint64_t>(of)) < static_cast<std::uint64_t>(in);
  }
  char pick(const char* set) { return set[below(std::strlen(set))]; }
  std::string blanks(int most) {
    return std::string(static_cast<std::size_t>(below(static_cast<std::uint64_t>(most) + 1)), ' ');
  }

  std::string digits(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + below(10));
    return s;
  }

  std::string mantissa() {
    // One time in four 0 to 11 leading zeros, then 0 to 20 digits, or 18 to 47 one time in five.
    // Both parts can be empty, so a lone point or no mantissa at all also occurs.
    std::string s(chance(1, 4) ? static_cast<std::size_t>(below(12)) : 0, '0');
    int length = static_cast<int>(chance(1, 5) ? 18 + below(30) : below(21));
    s += digits(length);
    // One point in half of the items, two in a sixteenth, none in the rest. The insert position
    // may equal the size, so a point can also stand last.
    int points = chance(1, 2) ? 1 : (chance(1, 8) ? 2 : 0);
    for (int i = 0; i < points; ++i)
      s.insert(static_cast<std::size_t>(below(s.size() + 1)), 1, '.');
    return s;
  }

  std::string exponent() {
    std::string s(1, pick("EeDd"));
    if (chance(2, 3)) s += pick("+-");
    switch (below(6)) {
      case 0:
        break;  // no digits
      case 1:
        s += std::to_string(below(12));
        break;
      case 2:
        s += std::to_string(30 + below(25));
        break;
      case 3:
        s += std::to_string(280 + below(80));
        break;
      case 4:
        // Up to 30 digits, far more than an integer exponent can hold.
        s += digits(1 + static_cast<int>(below(30)));
        break;
      default:
        s += std::string(static_cast<std::size_t>(below(4)), '0') + std::to_string(below(400));
        break;
    }
    return s;
  }

  // Decimal texts close to the halfway points between singles and between
  // doubles, and to the limits, where the roundings decide.
  std::string near_boundary() {
    char text[64];
    double v = 0;
    switch (below(4)) {
      case 0: {  // halfway between two singles of any binade
        // The mask clears the sign and keeps the exponent field below 255, so f is finite and not
        // negative. Adding 1 to the bits gives the next single up, and a double holds their
        // midpoint exactly.
        std::uint32_t bits = static_cast<std::uint32_t>(random_()) & 0x7F7FFFFFu;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        float g;
        std::uint32_t next = bits + 1;
        std::memcpy(&g, &next, sizeof g);
        v = (static_cast<double>(f) + static_cast<double>(g)) / 2;
        break;
      }
      case 1: {  // any double
        std::uint64_t bits = random_() & 0x7FEFFFFFFFFFFFFFull;
        std::memcpy(&v, &bits, sizeof v);
        break;
      }
      case 2:
        v = 3.4028235677973366e38 * (1 + (static_cast<double>(below(2001)) - 1000) * 1e-12);
        break;
      default:
        v = 1.401298464324817e-45 * static_cast<double>(below(8)) *
            (1 + (static_cast<double>(below(2001)) - 1000) * 1e-9);
        break;
    }
    // With 5 to 25 places after the point, the text falls on, just beside or well off the chosen
    // value. For f = 2 the midpoint is 2.00000011920928955078125: 23 places or more write the tie
    // exactly, while 5 places give 2.00000e+00.
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(5 + below(21)), v);
    return text;
  }

  std::string sprinkle_blanks(const std::string& s) {
    std::string r;
    for (char c : s) {
      r += c;
      if (chance(1, 4)) r += ' ';
    }
    return r;
  }

  std::string suffix() {
    if (chance(2, 3)) return "";
    std::string s(1, pick("!#%&"));
    if (chance(1, 10)) s += pick("!#%&");
    return s;
  }

  std::string tail() {
    if (chance(1, 2)) return "";
    std::string s = blanks(3);
    if (chance(1, 3)) s += pick(",x.+-%&E0 ");
    return s;
  }

  std::mt19937_64 random_;
};

std::string describe(const NumericItem& item) {
  char text[96];
  std::uint32_t bits;
  std::memcpy(&bits, &item.value, sizeof bits);
  std::snprintf(text, sizeof text, "status %d bits %08X next %zu character %02X",
                static_cast<int>(item.status), bits, item.next, item.character);
  return text;
}

// Values are compared as bits, so 0 and -0 count as different. For an error, next and character
// are not compared either.
bool same(const NumericItem& a, const NumericItem& b) {
  if (a.status != b.status) return false;
  if (a.status != Status::ok) return true;  // an error carries no value
  return runtime::bits_of(a.value) == runtime::bits_of(b.value) && a.next == b.next &&
         a.character == b.character;
}

class ReaderAgainstReference : public ::testing::Test {
 protected:
  // The software result has already matched the reference when the machine result is held against
  // it, so agreement there covers all three. A failed assertion leaves only this function, which
  // is why the loops wrap each call in ASSERT_NO_FATAL_FAILURE.
  void check(const std::string& line) {
    NumericItem expected = test::reference_numeric_item(line, 0);
    NumericItem by_software = read_numeric_item(line, 0, *software_);
    ASSERT_TRUE(same(by_software, expected))
        << "typed \"" << line << "\"\n  reader:    " << describe(by_software)
        << "\n  reference: " << describe(expected);
    if (machine_) {
      NumericItem by_machine = read_numeric_item(line, 0, *machine_);
      ASSERT_TRUE(same(by_machine, by_software))
          << "typed \"" << line << "\"\n  machine:  " << describe(by_machine)
          << "\n  software: " << describe(by_software);
    }
    ++outcomes_[static_cast<int>(expected.status)];
  }

  // Guards against a generator that drifts to one kind of item, where agreement would prove
  // little.
  void expect_every_outcome_seen() {
    for (int s = 0; s < 3; ++s) EXPECT_GT(outcomes_[s], 0) << "outcome " << s << " never generated";
  }

  std::unique_ptr<runtime::Arithmetic> software_ = test::make_backend(test::Backend::software);
  // nullptr where the machine lacks the extended format.
  std::unique_ptr<runtime::Arithmetic> machine_ = test::make_backend(test::Backend::machine);
  // Indexed by the number of the reference's status, which must therefore lie in 0 to 2. Each test
  // gets a new fixture, so the counts start at zero.
  long outcomes_[3] = {};
};

const int kItemsPerForm = loncalc::test::samples(1'000'000);

TEST_F(ReaderAgainstReference, DecimalForms) {
  ItemGenerator generate(11);
  for (int i = 0; i < kItemsPerForm; ++i) ASSERT_NO_FATAL_FAILURE(check(generate.decimal()));
  expect_every_outcome_seen();
}

TEST_F(ReaderAgainstReference, RadixForms) {
  ItemGenerator generate(12);
  for (int i = 0; i < kItemsPerForm; ++i) ASSERT_NO_FATAL_FAILURE(check(generate.radix()));
  EXPECT_GT(outcomes_[static_cast<int>(Status::type_mismatch)], 0);
}

TEST_F(ReaderAgainstReference, Garbage) {
  ItemGenerator generate(13);
  for (int i = 0; i < kItemsPerForm; ++i) ASSERT_NO_FATAL_FAILURE(check(generate.garbage()));
}

}  // namespace
}  // namespace loncalc::console
