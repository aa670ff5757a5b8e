// The dialogue's numbers from the typed entries to the printed texts: the
// reading of each entry, the products by 15, both carries, the hundredths of
// the seconds and the number texts, on both back-ends.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/number_text.hpp"
#include "console/numeric_item.hpp"
#include "dialogue/carry.hpp"
#include "support/backends.hpp"
#include "support/carry_reference.hpp"

namespace loncalc::dialogue {
namespace {

using runtime::Arithmetic;
using runtime::Fault;
using runtime::Single;
using test::Shown;

struct Printed {
  std::string degrees;
  std::string arcminutes;
  std::string arcseconds;
  Single stored_arcseconds;  // SECONDS_A after the carries
};

// The chain as the dialogue runs it; nothing when a product overflows.
std::optional<Printed> convert(Arithmetic& a, std::string_view hours, std::string_view minutes,
                               std::string_view seconds) {
  auto read = [&](std::string_view text) {
    const console::NumericItem item = console::read_numeric_item(text, 0, a);
    EXPECT_EQ(item.status, console::NumericItem::Status::ok) << text;
    return item.value;
  };
  const Single HOURS = read(hours);
  const Single MINUTES_T = read(minutes);
  const Single SECONDS_T = read(seconds);
  Single DEGREES = a.multiply(HOURS, 15);
  if (a.take_fault() != Fault::none) return std::nullopt;
  Single MINUTES_A = a.multiply(MINUTES_T, 15);
  if (a.take_fault() != Fault::none) return std::nullopt;
  Single SECONDS_A = a.multiply(SECONDS_T, 15);
  if (a.take_fault() != Fault::none) return std::nullopt;
  carry(a, SECONDS_A, MINUTES_A);
  carry(a, MINUTES_A, DEGREES);
  const Single shown_seconds = a.floor_hundredths(SECONDS_A);
  EXPECT_EQ(a.take_fault(), Fault::none);
  return Printed{console::number_text(DEGREES), console::number_text(MINUTES_A),
                 console::number_text(shown_seconds), SECONDS_A};
}

struct Row {
  std::string_view hours, minutes, seconds;
  std::optional<Printed> want;  // nothing: Overflow in the first product
  bool check_stored;
  const char* why;
};

Printed texts(std::string d, std::string m, std::string s) {
  return {std::move(d), std::move(m), std::move(s), 0};
}
Printed texts(std::string d, std::string m, std::string s, Single stored) {
  return {std::move(d), std::move(m), std::move(s), stored};
}

const Row kRows[] = {
    {"1.5", "0", "0", texts(" 22.5", " 0", " 0"), false, "fraction of an hour not carried down"},
    {"5", "30", "0", texts(" 82", " 30", " 0"), false, "minutes carry runs 7 passes"},
    {"0", "0", "4", texts(" 0", " 1", " 0"), false, "exactly 60 arcseconds are carried"},
    {"0", "4", "0", texts(" 1", " 0", " 0"), false, "exactly 60 arcminutes are carried"},
    {"0", "75", "0", texts(" 18", " 45", " 0"), false, "18 passes of the minutes carry"},
    {"1", "0", "240", texts(" 16", " 0", " 0"), false, "60 passes, then 1 of the minutes"},
    {"25", "0", "0", texts(" 375", " 0", " 0"), false, "no reduction modulo 360"},
    {"23", "59", "59.99", texts(" 359", " 59", " 59.85", 59.85003662109375f), true,
     "stored 59.85003662109375"},
    {"12", "34", "56.78", texts(" 188", " 44", " 11.69", 11.699951171875f), true,
     "851.7 is not exact in single precision"},
    {"0", "0", "0.02", texts(" 0", " 0", " .29", 0.29999998211860657f), true,
     "stored 0.29999998211860657"},
    {"0", "0", "3.99999", texts(" 0", " 0", " 59.99", 59.99985122680664f), true,
     "below 60, not carried"},
    {"0", "0", "3.9999999", texts(" 0", " 1", " 0"), false, "the entry rounds to 4"},
    {"-1.5", "0", "0", texts("-22.5", " 0", " 0"), false, "negative degrees as computed"},
    {"0", "0", "-4.1", texts(" 0", " 0", "-61.5"), false, "negative seconds are not carried"},
    {"0", "0", "-0.0082", texts(" 0", " 0", "-.13"), false, "floor goes away from zero"},
    {"0", "0", "-1E-30", texts(" 0", " 0", "-.01"), false, "floored to -1 hundredth"},
    {"0", "0", "1E-30", texts(" 0", " 0", " 0"), false, "cut to 0"},
    {"0", "0", "5000000", texts(" 20696", " 20", " 4"), false, "1,241,780 passes, not 1,250,000"},
    // 1073741824 arcseconds take more than 2^24 passes, so the arcminutes
    // stop at 16777216; that is 279620 passes of 60 with 16 left.
    {"0", "0", "71582792", texts(" 279620", " 16", " 4"), false,
     "the worst entry that carries down"},
    // 1073741952 arcseconds: adding -60 rounds back, so one pass ends the loop.
    {"0", "0", "71582800", texts(" 0", " 1", " 1.073742E+09", 1073741952.0f), true,
     "the first entry whose arcseconds stick"},
    {"3E37", "0", "0", std::nullopt, false, "Overflow in the first product"},
};

TEST(ConversionChain, EdgeCasesPrintTheirTexts) {
  for (auto& backend : test::available_arithmetics()) {
    for (const Row& row : kRows) {
      SCOPED_TRACE(backend.name + ": " + std::string(row.hours) + ", " + std::string(row.minutes) +
                   ", " + std::string(row.seconds) + " (" + row.why + ")");
      const std::optional<Printed> got =
          convert(*backend.arithmetic, row.hours, row.minutes, row.seconds);
      ASSERT_EQ(got.has_value(), row.want.has_value());
      if (!got) continue;
      EXPECT_EQ(got->degrees, row.want->degrees);
      EXPECT_EQ(got->arcminutes, row.want->arcminutes);
      EXPECT_EQ(got->arcseconds, row.want->arcseconds);
      if (row.check_stored) {
        EXPECT_EQ(runtime::bits_of(got->stored_arcseconds),
                  runtime::bits_of(row.want->stored_arcseconds))
            << Shown{got->stored_arcseconds};
      }
    }
  }
}

// Nothing after the overflowing product runs, so the fault is the first
// product's: the largest entry whose product is finite, and the next one up.
TEST(ConversionChain, OverflowIsRaisedByTheProductThatLeavesTheRange) {
  for (auto& backend : test::available_arithmetics()) {
    Arithmetic& a = *backend.arithmetic;
    const Single largest_finite = 2.2685489775901924e37f;
    const Single first_overflowing = std::nextafter(largest_finite, 3.4e38f);
    EXPECT_TRUE(std::isfinite(a.multiply(largest_finite, 15))) << backend.name;
    EXPECT_EQ(a.take_fault(), Fault::none) << backend.name;
    a.multiply(first_overflowing, 15);
    EXPECT_EQ(a.take_fault(), Fault::overflow) << backend.name;
    a.multiply(-first_overflowing, 15);
    EXPECT_EQ(a.take_fault(), Fault::overflow) << backend.name;
    EXPECT_FALSE(convert(a, "3E37", "0", "0").has_value()) << backend.name;
  }
}

// The numbers of the result lines for 23, 59, 59.99 and for -1.5, 0, 0: the
// sign position comes first, a blank for a value that is not negative.
TEST(ConversionChain, ResultLineNumbersCarryTheirSignPosition) {
  for (auto& backend : test::available_arithmetics()) {
    const std::optional<Printed> late = convert(*backend.arithmetic, "23", "59", "59.99");
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->degrees, " 359");
    EXPECT_EQ(late->arcminutes, " 59");
    EXPECT_EQ(late->arcseconds, " 59.85");
    const std::optional<Printed> west = convert(*backend.arithmetic, "-1.5", "0", "0");
    ASSERT_TRUE(west.has_value());
    EXPECT_EQ(west->degrees, "-22.5");
  }
}

// The worst entries below the sticking bound, carried through the whole chain
// against the literal loops.
TEST(ConversionChain, LargestSecondsOfTimeThatStillCarryDown) {
  for (auto& backend : test::available_arithmetics()) {
    Arithmetic& a = *backend.arithmetic;
    const Single seconds = a.multiply(71582792, 15);
    ASSERT_EQ(a.take_fault(), Fault::none);
    EXPECT_LT(seconds, 1073741952.0f) << Shown{seconds};
    const test::Carried first = test::literal_carry(a, seconds, 0);
    const test::Carried second = test::literal_carry(a, first.larger, 0);
    const std::optional<Printed> got = convert(a, "0", "0", "71582792");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->degrees, console::number_text(second.larger));
    EXPECT_EQ(got->arcminutes, console::number_text(second.smaller));
    EXPECT_EQ(got->arcseconds, console::number_text(a.floor_hundredths(first.smaller)));
  }
}

}  // namespace
}  // namespace loncalc::dialogue
