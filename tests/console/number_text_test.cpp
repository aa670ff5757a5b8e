#include "console/number_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace loncalc::console {
namespace {

float from_bits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}

// A number as written, the single value nearest to it (as bits, so that the
// row says which value is printed) and its number text, sign position first.
struct Row {
  const char* written;
  std::uint32_t bits;
  const char* text;
};

void expect_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(number_text(from_bits(row.bits)), row.text)
        << row.written << " (bits " << std::hex << row.bits << ")";
  }
}

// The rows must name the single values they claim to: each written number
// reads back as the value whose bits the row gives.
void expect_rows_consistent(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(row.written, nullptr)), row.bits)
        << row.written;
  }
}

const std::vector<Row> kWorkedExamples = {
    {"22.5", 0x41B40000, " 22.5"},
    {"15", 0x41700000, " 15"},
    {"0", 0x00000000, " 0"},
    {"-0", 0x80000000, " 0"},
    {"-7.25", 0xC0E80000, "-7.25"},
    {"0.28", 0x3E8F5C29, " .28"},
    {"0.5", 0x3F000000, " .5"},
    {"0.3", 0x3E99999A, " .3"},
    {"1.1", 0x3F8CCCCD, " 1.1"},
    {"59.85", 0x426F6666, " 59.85"},
    {"-0.13", 0xBE051EB8, "-.13"},
    {"1000000", 0x49742400, " 1000000"},
    {"9999999", 0x4B18967F, " 9999999"},
    {"1234567", 0x4996B438, " 1234567"},
    {"1234567.5", 0x4996B43C, " 1234568"},
    {"-1234567.5", 0xC996B43C, "-1234568"},
    {"10000000", 0x4B189680, " 1E+07"},
    {"12345678", 0x4B3C614E, " 1.234568E+07"},
    {"100000000", 0x4CBEBC20, " 1E+08"},
    {"123.45675", 0x42F6E9DB, " 123.4567"},
    {"1.9999999", 0x3FFFFFFF, " 2"},
    {"0.001", 0x3A83126F, " .001"},
    {"0.0000001", 0x33D6BF95, " .0000001"},
    {"0.00000015", 0x34210FB0, " 1.5E-07"},
    {"0.00000001", 0x322BCC77, " 1E-08"},
    {"0.09999999", 0x3DCCCCCB, " 9.999999E-02"},
    {"0.0012345675", 0x3AA1D136, " 1.234567E-03"},
    {"9.9999995E-17", 0x24E69594, " 1E-16"},
    {"3.4E38", 0x7F7FC99E, " 3.4E+38"},
    {"0x1p-126", 0x00800000, " 1.175494E-38"},
    {"-1E-20", 0x9E3CE508, "-1E-20"},
};

TEST(NumberText, WorkedExamples) {
  expect_rows_consistent(kWorkedExamples);
  expect_rows(kWorkedExamples);
}

// The sign position: a minus only for a negative value that is not zero, and
// rounding acts on the magnitude (a negative tie goes away from zero).
TEST(NumberText, SignPosition) {
  const std::vector<Row> rows = {
      {"-0", 0x80000000, " 0"},
      {"1", 0x3F800000, " 1"},
      {"-1", 0xBF800000, "-1"},
      {"-0.0000001", 0xB3D6BF95, "-.0000001"},
      {"-12345675", 0xCB3C614B, "-1.234568E+07"},
      {"-smallest subnormal", 0x80000001, "-1.401298E-45"},
      {"-largest single", 0xFF7FFFFF, "-3.402823E+38"},
  };
  expect_rows(rows);
}

// A half at the 8th digit goes up, in both notations; anything below stays.
TEST(NumberText, EighthDigitTies) {
  const std::vector<Row> rows = {
      {"1234567.25", 0x4996B43A, " 1234567"},
      {"1234567.5", 0x4996B43C, " 1234568"},
      {"12345675", 0x4B3C614B, " 1.234568E+07"},
      {"12345678", 0x4B3C614E, " 1.234568E+07"},
      {"12345680", 0x4B3C6150, " 1.234568E+07"},
      {"0.0012345675", 0x3AA1D136, " 1.234567E-03"},
      {"0.125", 0x3E000000, " .125"},
      {"0.1234567835927", 0x3DFCD6E9, " .1234568"},
  };
  expect_rows(rows);
}

// The singles that come closest to a half at the 8th digit without being
// one (found by a search over every single value): digits 8 to 17 of
// 4999999989... and 5000000020... Any method that loses a digit of the 16 on
// the way, or cuts the digits too early, rounds them the wrong way.
TEST(NumberText, ClosestToAHalfAtTheEighthDigit) {
  const std::vector<Row> rows = {
      {"237395449999999893504", 0x614DE861, " 2.373954E+20"},
      {"0.0000052379104999999981", 0x36AFC14F, " 5.23791E-06"},
      {"47091884999999964053504", 0x651F8DB3, " 4.709188E+22"},
      {"5759143500000002048", 0x5E9FD92D, " 5.759144E+18"},
      {"2.5268305000000023566E-23", 0x19F4614B, " 2.526831E-23"},
      {"6.7471845000000030268E-08", 0x3390E50A, " 6.747185E-08"},
  };
  expect_rows(rows);
}

// Seven 9s raised become 1 with one more place, which can move the number
// across the boundary of the notations or into a new place before the point.
TEST(NumberText, CarryIntoNewPlace) {
  const std::vector<Row> rows = {
      {"1.9999999", 0x3FFFFFFF, " 2"},
      {"0.0099999998", 0x3C23D70A, " .01"},
      {"0.00000099999999747", 0x358637BD, " .000001"},
      {"0.0000099999997", 0x3727C5AC, " .00001"},
      {"9.9999999E-09", 0x322BCC77, " 1E-08"},
      {"9.9999997E-10", 0x3089705F, " 1E-09"},
      {"9.9999995E-17", 0x24E69594, " 1E-16"},
      {"0.99999994", 0x3F7FFFFF, " .9999999"},
      {"9999998", 0x4B18967E, " 9999998"},
  };
  expect_rows(rows);
}

// Fixed notation needs at most 7 places after the point and at most 7 digits
// before it; the choice follows the rounded digits, not the magnitude.
TEST(NumberText, NotationBoundaries) {
  const std::vector<Row> rows = {
      {"9999999", 0x4B18967F, " 9999999"},
      {"4000000", 0x4A742400, " 4000000"},
      {"10000000", 0x4B189680, " 1E+07"},
      {"15000000", 0x4B64E1C0, " 1.5E+07"},
      {"14388608", 0x4B5B8D80, " 1.438861E+07"},
      {"0.1234567", 0x3DFCD6DE, " .1234567"},
      {"0.01234567", 0x3C4A457E, " 1.234567E-02"},
      {"0.000012", 0x3749539C, " .000012"},
      {"0.0000001", 0x33D6BF95, " .0000001"},
      {"0.00000012", 0x3400D959, " 1.2E-07"},
      {"2^-23", 0x34000000, " 1.192093E-07"},
      {"0.049358718", 0x3D4A2C5E, " 4.935872E-02"},
      {"0.1", 0x3DCCCCCD, " .1"},
      {"0.09999999", 0x3DCCCCCB, " 9.999999E-02"},
  };
  expect_rows(rows);
}

// The ends of the range: the exponent keeps two digits, subnormals print like
// any other value.
TEST(NumberText, RangeEnds) {
  const std::vector<Row> rows = {
      {"largest single", 0x7F7FFFFF, " 3.402823E+38"},
      {"smallest subnormal", 0x00000001, " 1.401298E-45"},
      {"largest subnormal", 0x007FFFFF, " 1.175494E-38"},
      {"smallest normal", 0x00800000, " 1.175494E-38"},
      {"smallest normal + 1 ulp", 0x00800001, " 1.175494E-38"},
  };
  expect_rows(rows);
}

}  // namespace
}  // namespace loncalc::console
