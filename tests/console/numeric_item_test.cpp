// Reading a typed number, through both arithmetic back-ends: each case gives
// the text, the stored single's bits or the conversion error, and where the
// read stopped with the character found there.
#include "console/numeric_item.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/backends.hpp"

namespace loncalc::console {
namespace {

using runtime::Arithmetic;
using Status = NumericItem::Status;

constexpr std::size_t kEnd = static_cast<std::size_t>(-1);  // next is the text's length

struct Expected {
  Status status = Status::ok;
  std::uint32_t bits = 0;
  std::size_t next = kEnd;
  std::uint8_t character = 0;
};

Expected value(std::uint32_t bits, std::size_t next = kEnd, char character = 0) {
  return Expected{Status::ok, bits, next, static_cast<std::uint8_t>(character)};
}
Expected value(float v, std::size_t next = kEnd, char character = 0) {
  return value(runtime::bits_of(v), next, character);
}
const Expected kOverflow{Status::overflow};
const Expected kTypeMismatch{Status::type_mismatch};

struct Case {
  std::vector<std::string> texts;  // every text reads the same way
  Expected expected;
};

std::vector<Case> cases() {
  return {
      // Plain decimal forms, blanks anywhere inside.
      {{"12", "  12  "}, value(12.0f)},
      {{"-3.5"}, value(-3.5f)},
      {{"+7"}, value(7.0f)},
      {{".5"}, value(0.5f)},
      {{"5."}, value(5.0f)},
      {{"1E3", "1e3", "1D3", "1e+3", "1 E 3", "1d 3", "1000"}, value(1000.0f)},
      {{"1d-2", "1 E - 2"}, value(0x3C23D70Au)},
      {{"0.1"}, value(0x3DCCCCCDu)},
      {{"0.3"}, value(0x3E99999Au)},
      {{"1 2 3"}, value(123.0f)},
      {{"4.5 6"}, value(4.56f)},
      {{"- 5"}, value(-5.0f)},
      {{"007"}, value(7.0f)},
      {{"00.05", ".05", "5E-2", "0.5E-1", "500000000000000000000E-22"}, value(0.05f)},
      // No nonzero digit: 0, whatever sign and exponent.
      {{"", "   ", "E5", ".", "..", "+", "-", "-0", "-0.000E7", "0E99999"}, value(0x00000000u)},
      {{"1E", "1E-", "1D+", "1 e"}, value(1.0f)},
      // Two roundings, and digits after the 18th ignored.
      {{"16777217", "16777217.0000000001"}, value(0x4B800000u)},
      {{"123456789012345678901234567890"}, value(0x6FC77488u)},
      {{"3.4028235E38", "3.40282356E38"}, value(0x7F7FFFFFu)},
      {{"3.40282357E38", "3.4028236E38", "-3.4028236E38", "1E39", "1.79E308"}, kOverflow},
      {{"1.8E308", "1E309", "1E400", "1E99999", "1E99999999999999999999999999", "-1E400", "1E400%"},
       kOverflow},
      {{"1E-38"}, value(0x006CE3EEu)},
      {{"1E-45", "1.5E-45"}, value(0x00000001u)},
      {{"2.5E-45"}, value(0x00000002u)},
      {{"1E-46", "7E-46", "1E-400", "1E-99999", "1E-99999999999999999999999"}, value(0x00000000u)},
      {{"-1E-46"}, value(0x80000000u)},  // an underflow keeps the typed sign
      // Radix forms.
      {{"&H10", " &H10", "&H10 ", "&h+10", "&O20", "&20"}, value(16.0f)},
      {{"&hff"}, value(255.0f)},
      {{"&H7FFF"}, value(32767.0f)},
      {{"&H8000"}, value(-32768.0f)},
      {{"&HFFFF", "&HFFFFFFFF", "&H-1", "&HFFFF%", "&H-1&", "&O177777"}, value(-1.0f)},
      {{"&HFFFF&"}, value(65535.0f)},
      {{"&H10000"}, value(65536.0f)},
      {{"&H80000000", "&H-80000000&", "-2147483648&"}, value(-2147483648.0f)},
      {{"&H7FFFFFFF", "2147483647&", "&H7FFFFFFF&", "&O17777777777"}, value(2147483648.0f)},
      {{"&H-10"}, value(-16.0f)},
      {{"&H-FFFF"}, value(-65535.0f)},
      {{"&H1F!", "&H1F#"}, value(31.0f)},
      {{"&H", "&", "&O", "&H-", "&o+"}, value(0x00000000u)},
      // Type suffixes.
      {{"12%", "12&", "12!", "12#", "12 !", "12 %", "0012&"}, value(12.0f)},
      {{"-32768%"}, value(-32768.0f)},
      {{"32767%"}, value(32767.0f)},
      {{"0%", "-0&", "&H0%", "&0&"}, value(0x00000000u)},
      {{"1E5!", "1E5#"}, value(100000.0f)},
      {{"1.5%",        "12.0%",       "12.%",         "40000%",
        "32768%",      "-32769%",     "1E5%",         "1E0&",
        "1.5&",        "2147483648&", "-2147483649&", "99999999999999999999&",
        "&HFFFFFFFF&", "&H10000%",    "&H80000000&",  "&H-80000001&",
        "%",           "-&H10",       "- &H10",       "+&",
        "&H%",         "&H&",         "&%",           "&&",
        ".%",          "E&"},
       kTypeMismatch},
      // Texts that are not a number: the item stops, the entry rejects the line.
      {{"abc"}, value(0x00000000u, 0, 'a')},
      {{"12abc"}, value(12.0f, 2, 'a')},
      {{"$12"}, value(0x00000000u, 0, '$')},
      {{"1+2"}, value(1.0f, 1, '+')},
      {{"1-"}, value(1.0f, 1, '-')},
      {{"1.2.3"}, value(1.2f, 3, '.')},
      {{"..."}, value(0x00000000u, 2, '.')},
      {{"5.."}, value(5.0f, 2, '.')},
      {{"12!x"}, value(12.0f, 3, 'x')},
      {{"5%%"}, value(5.0f, 2, '%')},
      {{"&H1 0"}, value(1.0f, 4, '0')},
      {{"&H 10"}, value(0x00000000u, 3, '1')},
      {{"&HG"}, value(0x00000000u, 2, 'G')},
      {{"&18"}, value(1.0f, 2, '8')},
      {{"&O9"}, value(0x00000000u, 2, '9')},
      {{"&H10 !"}, value(16.0f, 5, '!')},  // no blank before a radix form's suffix
      {{"\"12\""}, value(0x00000000u, 0, '"')},
      {{"1E2.5"}, value(100.0f, 3, '.')},
      {{"1E+-2"}, value(1.0f, 3, '-')},
      {{"\xFF"}, value(0x00000000u, 0, '\xFF')},
      // Commas: the character after the item.
      {{","}, value(0x00000000u, 0, ',')},
      {{" ,"}, value(0x00000000u, 1, ',')},
      {{"1,"}, value(1.0f, 1, ',')},
      // Digits that pass 32 bits: the digit that no longer fits is used up
      // and not added; what follows it is the character handed back.
      {{"&H100000000", "&H100000000 "}, value(268435456.0f)},
      {{"&H123456789A"}, value(305419896.0f, 11, 'A')},
      {{"&H100000000&"}, value(268435456.0f, 11, '&')},
      {{"&H100000000!"}, value(268435456.0f, 11, '!')},
      {{"&H100000000%"}, value(268435456.0f, 11, '%')},
      {{"&H100000000#"}, value(268435456.0f, 11, '#')},
      {{"&O40000000000&"}, value(536870912.0f, 13, '&')},
      {{"&HFFFFFFFF0"}, value(-1.0f)},
      {{"&O77777777777"}, value(1073741824.0f)},
      {{"&O37777777777"}, value(-1.0f)},
  };
}

class NumericItemTest : public ::testing::TestWithParam<test::Backend> {
 protected:
  void SetUp() override { arithmetic_ = test::make_backend(GetParam()); }
  NumericItem read(std::string_view text, std::size_t start = 0) {
    return read_numeric_item(text, start, *arithmetic_);
  }
  std::unique_ptr<Arithmetic> arithmetic_;
};

INSTANTIATE_TEST_SUITE_P(Backends, NumericItemTest, ::testing::ValuesIn(test::available_backends()),
                         test::BackendTestName());

void expect_item(const NumericItem& item, const std::string& text, const Expected& expected) {
  SCOPED_TRACE("typed \"" + text + "\"");
  ASSERT_EQ(item.status, expected.status);
  if (expected.status != Status::ok) return;
  EXPECT_EQ(runtime::bits_of(item.value), expected.bits)
      << std::hex << "0x" << runtime::bits_of(item.value) << " for 0x" << expected.bits;
  EXPECT_EQ(item.next, expected.next == kEnd ? text.size() : expected.next);
  EXPECT_EQ(item.character, expected.character);
}

TEST_P(NumericItemTest, EveryForm) {
  for (const auto& c : cases()) {
    for (const auto& text : c.texts) expect_item(read(text), text, c.expected);
  }
}

TEST_P(NumericItemTest, OctalPrefixes) {
  for (std::string text : {"&O17", "&o17", "&17"}) expect_item(read(text), text, value(15.0f));
  // The sign comes after the prefix; before the O it is the sign of a prefix
  // that is no letter, and the O is then the character after the form.
  expect_item(read("&-17"), "&-17", value(-15.0f));
  expect_item(read("&-O17"), "&-O17", value(0x00000000u, 2, 'O'));
}

TEST_P(NumericItemTest, CommaAfterTheItem) {
  for (std::string text : {"1,2", "1 ,2", "1 , 2"}) {
    NumericItem first = read(text);
    ASSERT_EQ(first.status, Status::ok);
    EXPECT_EQ(first.value, 1.0f);
    EXPECT_EQ(first.character, ',') << text;
    EXPECT_EQ(text[first.next], ',') << text;
    // The next item starts behind the comma.
    expect_item(read(text, first.next + 1), text, value(2.0f));
  }
}

TEST_P(NumericItemTest, StartIndexOutsideTheLine) {
  expect_item(read("12", 2), "", value(0x00000000u, 2, 0));
  NumericItem past = read("12", 7);
  EXPECT_EQ(past.status, Status::ok);
  EXPECT_EQ(past.next, 2u);
  EXPECT_EQ(past.character, 0);
}

TEST_P(NumericItemTest, ConversionErrorLeavesNoPendingFault) {
  ASSERT_EQ(read("1E39").status, Status::overflow);
  EXPECT_EQ(arithmetic_->take_fault(), runtime::Fault::none);
}

TEST_P(NumericItemTest, LongestLines) {
  // 255 characters of digits: the 18 first significant ones count.
  std::string digits(255, '9');
  expect_item(read(digits), digits, kOverflow);
  std::string small = "." + std::string(253, '0') + "1";
  expect_item(read(small), small, value(0x00000000u));
  std::string blanks_then_digit = std::string(254, ' ') + "7";
  expect_item(read(blanks_then_digit), blanks_then_digit, value(7.0f));
  std::string hundred_digit_integer = "1" + std::string(99, '0') + "E-99";
  expect_item(read(hundred_digit_integer), hundred_digit_integer, value(1.0f));
}

}  // namespace
}  // namespace loncalc::console
