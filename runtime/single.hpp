#pragma once
// The single value: IEEE 754 binary32, the type of every number of the
// dialogue, and its bit fields (1 sign bit, 8 exponent bits biased by 127, 23
// fraction bits; an exponent field of 0 marks zero and the subnormals, one of
// FFh the infinities and NaNs).
#include <bit>
#include <cstdint>

namespace loncalc::runtime {

using Single = float;
static_assert(sizeof(Single) == 4, "a single value is IEEE 754 binary32");

inline std::uint32_t bits_of(Single v) {
  return std::bit_cast<std::uint32_t>(v);
}
inline Single single_from_bits(std::uint32_t bits) {
  return std::bit_cast<Single>(bits);
}

namespace single {
inline constexpr std::uint32_t sign_bit = 0x80000000u;
inline constexpr std::uint32_t magnitude_mask = 0x7FFFFFFFu;
inline constexpr std::uint32_t fraction_mask = 0x007FFFFFu;
inline constexpr std::uint32_t hidden_bit = 0x00800000u;  // the normal values' leading 1
inline constexpr int fraction_bits = 23;
inline constexpr std::uint32_t max_exponent_field = 0xFF;
inline constexpr int exponent_bias = 127;
// The exponent of the last significand bit of a subnormal value (and of the
// smallest normal binade): 2^-149.
inline constexpr int lowest_exponent = -149;
inline constexpr std::uint32_t infinity = 0x7F800000u;
// The quiet NaN, the answer to an operand that is not a finite number.
inline constexpr std::uint32_t quiet_nan = 0x7FC00000u;
}  // namespace single

inline std::uint32_t exponent_field(std::uint32_t bits) {
  return (bits >> single::fraction_bits) & single::max_exponent_field;
}

inline bool is_finite(std::uint32_t bits) {
  return exponent_field(bits) != single::max_exponent_field;
}

// A finite value as (-1)^negative × significand × 2^exponent, with the
// significand below 2^24 (the hidden bit made explicit for a normal value).
struct SingleParts {
  bool negative;
  std::uint32_t significand;
  int exponent;
};

inline SingleParts parts_of(std::uint32_t bits) {
  const bool negative = (bits & single::sign_bit) != 0;
  const std::uint32_t field = exponent_field(bits);
  const std::uint32_t fraction = bits & single::fraction_mask;
  if (field == 0) return {negative, fraction, single::lowest_exponent};
  return {negative, fraction | single::hidden_bit,
          static_cast<int>(field) - single::exponent_bias - single::fraction_bits};
}

}  // namespace loncalc::runtime
