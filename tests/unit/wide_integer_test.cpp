// The 128-bit steps of the Extended80 arithmetic: carries across the two
// halves, shifts at and around 0, 64 and 128 places, and the long division's
// quotient digit corrections.  The expected values were worked out apart
// from the code (by hand and with arbitrary-precision integers); where the
// compiler has a 128-bit type, random operands are checked against it too.
#include "foundation/wide_integer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <random>
#include <sstream>
#include <string>

namespace {

using wide_integer::U128;

constexpr std::uint64_t ones = ~std::uint64_t{0};
constexpr std::uint64_t top = std::uint64_t{1} << 63;

std::string text(U128 v) {
  std::ostringstream s;
  s << std::hex << "{0x" << v.high << ", 0x" << v.low << "}";
  return s.str();
}

#define EXPECT_U128(actual, expected) EXPECT_EQ(text(actual), text(expected))

TEST(WideInteger, ProductsCarryAcrossTheHalves) {
  const struct {
    std::uint64_t a, b;
    U128 product;
  } cases[] = {
      {0, ones, {0, 0}},
      {1, ones, {0, ones}},
      {std::uint64_t{1} << 32, std::uint64_t{1} << 32, {1, 0}},       // exactly into the upper half
      {0xFFFFFFFF, 0xFFFFFFFF, {0, 0xFFFFFFFE00000001}},               // one 32-bit product alone
      {0xFFFFFFFF, 0x100000001, {0, ones}},                            // the middle column without a carry
      {ones, std::uint64_t{1} << 32, {0xFFFFFFFF, 0xFFFFFFFF00000000}},
      {ones, ones, {ones - 1, 1}},                                     // every column carries
      {top, top, {std::uint64_t{1} << 62, 0}},
      {0xFFFFFFFF00000001, 0xFFFFFFFF00000001, {0xFFFFFFFE00000002, 0xFFFFFFFE00000001}},
      {0xC90FDAA22168C235, 0xC90FDAA22168C235, {0x9DE9E64DF22EF2D2, 0xB3EA3C0408645EF9}},
  };
  for (const auto& c : cases) {
    EXPECT_U128(wide_integer::product(c.a, c.b), c.product) << std::hex << c.a << " * " << c.b;
    EXPECT_U128(wide_integer::product(c.b, c.a), c.product) << std::hex << c.b << " * " << c.a;
  }
}

TEST(WideInteger, SumsAndDifferencesCarryAndBorrowAcrossTheHalves) {
  EXPECT_U128(wide_integer::sum({0, ones}, {0, 1}), (U128{1, 0}));
  EXPECT_U128(wide_integer::sum({5, ones}, {7, ones}), (U128{13, ones - 1}));
  EXPECT_U128(wide_integer::sum({ones, ones}, {0, 1}), (U128{0, 0}));  // modulo 2^128
  EXPECT_U128(wide_integer::difference({1, 0}, {0, 1}), (U128{0, ones}));
  EXPECT_U128(wide_integer::difference({7, 3}, {5, 9}), (U128{1, ones - 5}));
  EXPECT_U128(wide_integer::difference({0, 0}, {0, 1}), (U128{ones, ones}));
}

TEST(WideInteger, ComparisonsLookAtTheLowerHalfOnlyOnATie) {
  const struct {
    U128 a, b;
    bool less;
  } cases[] = {
      {{0, 0}, {0, 0}, false}, {{0, 1}, {0, 2}, true},   {{0, 2}, {0, 1}, false},
      {{1, 0}, {0, ones}, false}, {{0, ones}, {1, 0}, true}, {{3, ones}, {4, 0}, true},
      {{4, 0}, {3, ones}, false}, {{ones, ones}, {ones, ones}, false}, {{top, 0}, {top, 1}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wide_integer::less(c.a, c.b), c.less) << text(c.a) << " < " << text(c.b);
    EXPECT_EQ(c.a == c.b, !c.less && !wide_integer::less(c.b, c.a)) << text(c.a) << " == " << text(c.b);
  }
}

TEST(WideInteger, ShiftsByZeroAndAcrossTheHalves) {
  const U128 v{0x0123456789ABCDEF, 0xFEDCBA9876543210};
  const struct {
    int n;
    U128 left, right;
  } cases[] = {
      {0, v, v},
      {1, {0x02468ACF13579BDF, 0xFDB97530ECA86420}, {0x0091A2B3C4D5E6F7, 0xFF6E5D4C3B2A1908}},
      {4, {0x123456789ABCDEFF, 0xEDCBA98765432100}, {0x00123456789ABCDE, 0xFFEDCBA987654321}},
      {63, {0xFF6E5D4C3B2A1908, 0}, {0, 0x02468ACF13579BDF}},
      {64, {0xFEDCBA9876543210, 0}, {0, 0x0123456789ABCDEF}},
      {65, {0xFDB97530ECA86420, 0}, {0, 0x0091A2B3C4D5E6F7}},
      {127, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_U128(wide_integer::shifted_left(v, c.n), c.left) << "<< " << c.n;
    EXPECT_U128(wide_integer::shifted_right(v, c.n), c.right) << ">> " << c.n;
  }
  EXPECT_U128(wide_integer::shifted_left({0, 1}, 127), (U128{top, 0}));
  EXPECT_U128(wide_integer::shifted_right({top, 0}, 127), (U128{0, 1}));
}

// Bit 0 of the result tells whether anything set was shifted out, from
// either half, at every distance, also beyond 127.
TEST(WideInteger, TheStickyShiftKeepsWhatFallsOutAsItsLowestBit) {
  const struct {
    U128 v;
    int n;
    U128 result;
  } cases[] = {
      {{2, 1}, 0, {2, 1}},
      {{2, 1}, 1, {1, 1}},          // the bit lost from the lower half
      {{2, 0}, 1, {1, 0}},          // nothing lost
      {{0, top}, 63, {0, 1}},       // exact
      {{0, top}, 64, {0, 1}},       // only the sticky bit
      {{0, top + 1}, 62, {0, 3}},   // 2 and the sticky bit
      {{2, 1}, 64, {0, 3}},         // the whole lower half lost
      {{2, 0}, 64, {0, 2}},
      {{1, 0}, 65, {0, 1}},         // a bit of the upper half lost
      {{top, 0}, 127, {0, 1}},      // exact
      {{top, 0}, 126, {0, 2}},      // exact
      {{top, 1}, 126, {0, 3}},      // the lower half's bit lost
      {{top | 1, 0}, 126, {0, 3}},  // the upper half's bit lost
      {{top, 0}, 128, {0, 1}},      // everything shifted out: only the sticky bit
      {{0, 1}, 200, {0, 1}},
      {{0, 0}, 128, {0, 0}},
      {{0, 0}, 70, {0, 0}},
      {{ones, ones}, 126, {0, 3}},
  };
  for (const auto& c : cases) {
    EXPECT_U128(wide_integer::shifted_right_sticky(c.v, c.n), c.result) << text(c.v) << " >> " << c.n;
  }
}

TEST(WideInteger, LeadingZerosOfBothHalves) {
  EXPECT_EQ(wide_integer::leading_zeros({top, 0}), 0);
  EXPECT_EQ(wide_integer::leading_zeros({1, 0}), 63);
  EXPECT_EQ(wide_integer::leading_zeros({0, top}), 64);
  EXPECT_EQ(wide_integer::leading_zeros({0, 1}), 127);
  EXPECT_EQ(wide_integer::leading_zeros({0, 0}), 128);
}

// Divisors with their top bit set and without it, and dividends that need
// the estimated quotient digits corrected once or twice, in either digit
// (found by running the algorithm with arbitrary-precision integers).
TEST(WideInteger, DivisionGivesQuotientAndRemainder) {
  const struct {
    U128 n;
    std::uint64_t d, quotient, remainder;
  } cases[] = {
      {{0, 0}, 7, 0, 0},
      {{0, 7}, 7, 1, 0},
      {{0, ones}, 1, ones, 0},
      {{2, ones}, 3, ones, 2},
      {{ones - 1, ones}, ones, ones, ones - 1},  // the largest quotient with the largest divisor
      {{top - 1, ones}, top, ones, top - 1},
      {{0x78E510617311D8A3, 0x612E7696A6CECC1B}, 0x91B7584A2265B1F5, 0xD4648BED349E0C8C, 0x148F0AB479A3FE1F},
      {{0x12093D26, 0x0445D656DE3A5DB5}, 0x1084F3DD7, 0x1178143D9019E42D, 0xDB3A02EA},
      {{0x019B868EFEC8E80E, 0xEDE4D0030ED45AB2}, 0x80D14395FFFFFFF8, 0x0331D411E4F416C0, 0x6BB9DC12367510B2},
      {{0x29E821A4C74803E3, 0xD707107E855C3844}, 0xBCFBB050ACAB1A6B, 0x38C48542E3EB7CEC, 0x47ACD268559B09A0},
      {{0x722209778FEC0EE9, 0x0244D332947A398D}, 0x805872E3FFFFFFF9, 0xE3A6C3F261A4165B, 0x0473BFC73FF6D60A},
      {{0x45B1916CC, 0x6653C3B78FA09FA2}, 0x45B1916CD, 0xFFFFFFFFDCB86ABA, 0x16C9D2CB0},
      {{0xDBC799B0FFFFFFFE, 0x909FF4976A8A43EF}, 0xDBC799B0FFFFFFFF, ones, 0x6C678E486A8A43EE},
      {{0x7FD63116E1EA24C4, 0xF0DFB4A5D8A064DF}, 0x81F9C1F6FFFFFFF9, 0xFBC98398DB79F683, 0x5571B26ED8F62274},
      {{0x4ED1637E5ABC2C6C, 0x899675BE173C7BDB}, 0x92BE961CFFFFFFF9, 0x89800A3BE5502D35, 0x902E90605C6DB84E},
  };
  for (const auto& c : cases) {
    const wide_integer::Division r = wide_integer::divided(c.n, c.d);
    EXPECT_EQ(r.quotient, c.quotient) << text(c.n) << " / " << std::hex << c.d;
    EXPECT_EQ(r.remainder, c.remainder) << text(c.n) << " % " << std::hex << c.d;
  }
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Native;

Native native(U128 v) { return (static_cast<Native>(v.high) << 64) | v.low; }

// Operands weighted towards the hard places: runs of ones and zeros, a
// divisor's lower digit near all ones, a dividend just below the divisor.
class Operands {
 public:
  std::uint64_t word() {
    std::uint64_t w = random_();
    switch (random_() % 6) {
      case 0: return w >> (random_() % 64);
      case 1: return w | (ones << (random_() % 64));
      case 2: return (w | top | 0xFFFFFFFF) - (random_() % 8);
      default: return w;
    }
  }
  int distance() { return static_cast<int>(random_() % 140); }

 private:
  std::mt19937_64 random_{128};
};

TEST(WideInteger, RandomOperandsAgreeWithTheCompilersOwnType) {
  Operands o;
  for (int i = 0; i < 200000; ++i) {
    const U128 a{o.word(), o.word()}, b{o.word(), o.word()};
    const int n = o.distance();
    EXPECT_EQ(native(wide_integer::product(a.low, b.low)), static_cast<Native>(a.low) * b.low);
    EXPECT_EQ(native(wide_integer::sum(a, b)), native(a) + native(b));
    EXPECT_EQ(native(wide_integer::difference(a, b)), native(a) - native(b));
    EXPECT_EQ(wide_integer::less(a, b), native(a) < native(b));
    if (n < 128) {
      EXPECT_EQ(native(wide_integer::shifted_left(a, n)), native(a) << n);
      EXPECT_EQ(native(wide_integer::shifted_right(a, n)), native(a) >> n);
      const Native lost = n == 0 ? 0 : native(a) << (128 - n);
      EXPECT_EQ(native(wide_integer::shifted_right_sticky(a, n)), (native(a) >> n) | (lost != 0));
    } else {
      EXPECT_EQ(native(wide_integer::shifted_right_sticky(a, n)), static_cast<Native>(native(a) != 0));
    }
    std::uint64_t d = o.word();
    if (d == 0) d = 1;
    const U128 dividend{a.high % d, a.low};
    const wide_integer::Division r = wide_integer::divided(dividend, d);
    EXPECT_EQ(r.quotient, static_cast<std::uint64_t>(native(dividend) / d)) << text(dividend) << " / " << d;
    EXPECT_EQ(r.remainder, static_cast<std::uint64_t>(native(dividend) % d)) << text(dividend) << " % " << d;
    if (HasFailure()) break;
  }
}
#endif

}  // namespace
