// The 128-bit integer of two words, which 32-bit builds (i386, armhf) use in
// place of the compiler's. Where the compiler has one, every operation is
// compared with it on random operands of every width; everywhere, a few
// values whose results are known exactly, and the identities that tie the
// division to the product.
#include "runtime/uint128.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace loncalc::runtime {
namespace {

using Pair = Uint128Pair;

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

TEST(Uint128Pair, KnownValues) {
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  const Pair square = Pair(kAllOnes) * Pair(kAllOnes);
  EXPECT_EQ(square, Pair(kAllOnes - 1, 1));
  // Carries and borrows across the words, and wrapping modulo 2^128.
  EXPECT_EQ(Pair(kAllOnes) + Pair(1), Pair(1, 0));
  EXPECT_EQ(Pair(1, 0) - Pair(1), Pair(kAllOnes));
  EXPECT_EQ(Pair(0) - Pair(1), Pair(kAllOnes, kAllOnes));
  EXPECT_EQ(Pair(kAllOnes, kAllOnes) + Pair(1), Pair(0));
  // Shifts across the word boundary and by the extremes.
  EXPECT_EQ(Pair(1) << 64, Pair(1, 0));
  EXPECT_EQ(Pair(1) << 127, Pair(std::uint64_t{1} << 63, 0));
  EXPECT_EQ(Pair(0x8000000000000001u) << 1, Pair(1, 2));
  EXPECT_EQ(Pair(1, 0) >> 1, Pair(std::uint64_t{1} << 63));
  EXPECT_EQ(Pair(std::uint64_t{1} << 63, 0) >> 127, Pair(1));
  EXPECT_EQ(Pair(3, 5) >> 0, Pair(3, 5));
  // 10^22 = 2^22 × 5^22, above 2^64.
  Pair ten_to_22(1);
  for (int i = 0; i < 22; ++i) ten_to_22 *= 10;
  EXPECT_EQ(ten_to_22, Pair(0x21Eu, 0x19E0C9BAB2400000u));
  EXPECT_EQ(ten_to_22 / Pair(10'000'000'000'000'000'000u), Pair(1000));
  EXPECT_EQ(ten_to_22 % Pair(7), Pair(4));  // 10^6 ≡ 1 (mod 7) and 22 = 3 × 6 + 4: 10^4 ≡ 4
  EXPECT_EQ(Pair(0).bit_length(), 0);
  EXPECT_EQ(Pair(1).bit_length(), 1);
  EXPECT_EQ(Pair(1, 0).bit_length(), 65);
  EXPECT_EQ(Pair(kAllOnes, 0).bit_length(), 128);
  EXPECT_LT(Pair(0, kAllOnes), Pair(1, 0));
  EXPECT_GT(Pair(2, 0), Pair(1, kAllOnes));
}

// Operands of every width from 1 to 128 bits, so that both words and the
// carries between them are exercised.
class RandomOperands {
 public:
  Pair next() {
    const int bits = static_cast<int>(random_() % 128) + 1;
    const Pair value(random_(), random_());
    return bits == 128 ? value : value & ((Pair(1) << bits) - Pair(1));
  }

 private:
  std::mt19937_64 random_{20261224};
};

TEST(Uint128Pair, DivisionIsUndoneByTheProduct) {
  RandomOperands operands;
  for (int i = 0; i < 20000; ++i) {
    const Pair a = operands.next();
    Pair b = operands.next();
    if (b == Pair(0)) b = Pair(1);
    const Pair q = a / b;
    const Pair r = a % b;
    EXPECT_LT(r, b);
    EXPECT_EQ(q * b + r, a);
  }
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Native;

Native native(Pair p) {
  return (static_cast<Native>(p.high()) << 64) | p.low();
}

TEST(Uint128Pair, AgreesWithTheCompilersOwn) {
  RandomOperands operands;
  for (int i = 0; i < 20000; ++i) {
    const Pair a = operands.next();
    const Pair b = operands.next();
    const int shift = static_cast<int>(native(b) % 128);
    SCOPED_TRACE(::testing::Message()
                 << std::hex << a.high() << ":" << a.low() << " " << b.high() << ":" << b.low());
    EXPECT_EQ(native(a + b), native(a) + native(b));
    EXPECT_EQ(native(a - b), native(a) - native(b));
    EXPECT_EQ(native(a * b), native(a) * native(b));
    EXPECT_EQ(native(a & b), native(a) & native(b));
    EXPECT_EQ(native(a | b), native(a) | native(b));
    EXPECT_EQ(native(~a), ~native(a));
    EXPECT_EQ(native(a << shift), native(a) << shift);
    EXPECT_EQ(native(a >> shift), native(a) >> shift);
    EXPECT_EQ(a < b, native(a) < native(b));
    EXPECT_EQ(a == b, native(a) == native(b));
    EXPECT_EQ(a.bit_length(), bit_length(native(a)));
    if (b != Pair(0)) {
      EXPECT_EQ(native(a / b), native(a) / native(b));
      EXPECT_EQ(native(a % b), native(a) % native(b));
    }
  }
}
#endif

}  // namespace
}  // namespace loncalc::runtime
