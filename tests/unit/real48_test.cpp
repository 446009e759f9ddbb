/*
 * Checks the conversion between the six-byte Real48 and Extended80, the rounding of Extended80
 * arithmetic, and the faults that stop the program. Values are built from exact integers and
 * powers of two, and stored results are compared as hexadecimal text, so a failure shows the
 * bytes. The fault tests run each operation in a child process and read the report it leaves
 * behind.
 */
#include "foundation/real48.hpp"

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "child_process.hpp"
#include "extended_values.hpp"

namespace {

// b0 is the exponent with 0x81 standing for 2^0, b1 to b5 hold the fraction from its lowest byte
// up, and the top bit of b5 is the sign. So 82 00 00 00 00 40 is 2^1 * 1.5 = 3.
Real48 bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5) {
  return Real48{{b0, b1, b2, b3, b4, b5}};
}

std::string hex(Real48 r) {
  char text[20];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", r.bytes[0], r.bytes[1], r.bytes[2], r.bytes[3],
                r.bytes[4], r.bytes[5]);
  return text;
}

struct StoreCase {
  const char* what;
  Extended80 value;
  Real48 stored;
};

TEST(Real48, StoresAndWidensTheBytesOfTheExamples) {
  // binary(m, e) is m * 2^e. 1 + 2^-40 lies midway between 1 and the next Real48, 1 + 2^-39, and
  // goes to the latter. A value just below 2^-128 becomes zero although 2^-128 is its nearest
  // neighbour, so the range is tested before rounding.
  const StoreCase cases[] = {
      {"1.0", to_extended(1), bytes(0x81, 0, 0, 0, 0, 0)},
      {"-1.0", to_extended(-1), bytes(0x81, 0, 0, 0, 0, 0x80)},
      {"3.0", to_extended(3), bytes(0x82, 0, 0, 0, 0, 0x40)},
      {"pi_extended", pi_extended, bytes(0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49)},
      {"2^-128", binary(1, -128), bytes(0x01, 0, 0, 0, 0, 0)},
      {"(2 - 2^-39) * 2^126", binary(0xFFFFFFFFFF, 87), bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)},
      {"1 + 2^-40 ties away from zero", binary((std::uint64_t{1} << 40) + 1, -40), bytes(0x81, 0x01, 0, 0, 0, 0)},
      {"-(1 + 2^-40) ties away from zero", -binary((std::uint64_t{1} << 40) + 1, -40), bytes(0x81, 0x01, 0, 0, 0, 0x80)},
      {"1 + 2^-40 - 2^-63 rounds down", binary((std::uint64_t{1} << 63) + (std::uint64_t{1} << 23) - 1, -63), bytes(0x81, 0, 0, 0, 0, 0)},
      {"nearest to 0.1", quotient(1, 10), bytes(0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C)},
      {"2^-128 * (1 - 2^-64) is zero", binary(~std::uint64_t{0}, -192), bytes(0, 0, 0, 0, 0, 0)},
      {"negative zero", -to_extended(0), bytes(0, 0, 0, 0, 0, 0)},
      {"all ones round up into the exponent", binary(0x1ffffffffff, -40), bytes(0x82, 0, 0, 0, 0, 0)},
  };
  for (const StoreCase& c : cases) {
    EXPECT_EQ(hex(extended_to_real48(c.value)), hex(c.stored)) << c.what;
  }
  // Widening is exact, so every example but the rounded ones widens back to
  // its value.
  EXPECT_EQ(real48_to_extended(bytes(0x81, 0, 0, 0, 0, 0x80)), to_extended(-1));
  // Not pi_extended again: the store kept 40 significant bits, C90FDAA221, and the rest come back
  // as zeros.
  EXPECT_EQ(real48_to_extended(bytes(0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49)), binary(0xC90FDAA22100, -46));
  EXPECT_EQ(real48_to_extended(bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)), binary(0xFFFFFFFFFF, 87));
  EXPECT_EQ(real48_to_extended(bytes(0x01, 0, 0, 0, 0, 0)), binary(1, -128));
}

TEST(Real48, QuotientOfTheMonteCarloExampleStoresAsThreePointTwo) {
  Extended80 q = (to_extended(16) * to_extended(500)) / to_extended(2500);
  Real48 r = extended_to_real48(q);
  EXPECT_EQ(hex(r), "82 CD CC CC CC 4C");
  // 3.2 has the repeating significand CCCC..., and the part cut off after 40 bits is more than
  // half a unit, so the last digit goes up to D.
  EXPECT_EQ(real48_to_extended(r), binary(0xCCCCCCCCCD, -38));  // 3.20000000000072759576141834259033203125
}

TEST(Real48, AnyPatternWithExponentZeroWidensToPlusZero) {
  // The last byte, 0x9A, has the sign bit set, yet the sign is dropped along with the fraction.
  Extended80 z = real48_to_extended(bytes(0, 0x12, 0x34, 0x56, 0x78, 0x9A));
  EXPECT_EQ(z.significand, 0u);
  EXPECT_EQ(z.sign_exponent, 0u);
}

TEST(Real48, WideningAndStoringAgainGivesTheSameBytes) {
  // The fixed seed makes every run test the same 2000 patterns.
  std::mt19937_64 random(48);
  for (int i = 0; i < 2000; ++i) {
    std::uint64_t bits = random();
    Real48 r;
    for (int b = 0; b < 6; ++b) r.bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b));
    // These patterns all widen to plus zero and store as six zero bytes, so their own bytes would
    // not come back.
    if (r.bytes[0] == 0) continue;
    ASSERT_EQ(hex(extended_to_real48(real48_to_extended(r))), hex(r));
  }
}

TEST(Real48, PiExtendedHasItsBits) {
  // The significand carries its leading 1 explicitly and 0x3FFF stands for 2^0, so 0x4000 means a
  // positive number with exponent 1.
  EXPECT_EQ(pi_extended.significand, 0xC90FDAA22168C235u);
  EXPECT_EQ(pi_extended.sign_exponent, 0x4000u);
}

TEST(Real48, ArithmeticIsRoundedOncePerOperationToNearestEven) {
  // 1 + 2^-64 is half-way between 1 and its successor: ties to even give 1.
  EXPECT_EQ(to_extended(1) + binary(1, -64), to_extended(1));
  // 1 + 3 * 2^-64 is half-way too, and rounds up to the even 1 + 2^-62.
  EXPECT_EQ(to_extended(1) + binary(3, -64), binary((std::uint64_t{1} << 62) + 1, -62));
  EXPECT_EQ(square_root(to_extended(2)), binary(0xB504F333F9DE6484, -63));
  EXPECT_EQ(absolute(quotient(-5, 2)), quotient(5, 2));
}

// The faults stop the program with the common report on standard output.
struct FaultCase {
  const char* what;
  int code;
  // A plain function pointer, so the operation runs when called in the child and not while the
  // table is built.
  Extended80 (*operation)();
};

// The largest finite value.
const Extended80 largest = extended_from_bits(~std::uint64_t{0}, 0x7FFE);

// The last row is 2^127 - 2^86. It lies below 2^127, but midway between the largest Real48 and
// 2^127, so rounding away from zero carries it out of range.
const FaultCase fault_cases[] = {
    {"square root of -1", 207, [] { return square_root(opaque(to_extended(-1))); }},
    {"0 / 0 is invalid, not a division by zero", 207, [] { return opaque(to_extended(0)) / opaque(to_extended(0)); }},
    {"1 / 0", 200, [] { return opaque(to_extended(1)) / opaque(to_extended(0)); }},
    {"overflow of a product", 205, [] { return opaque(binary(1, 16000)) * opaque(binary(1, 16000)); }},
    {"overflow of a sum", 205, [] { return opaque(largest) + opaque(largest); }},
    {"overflow of a quotient", 205, [] { return opaque(binary(1, 16000)) / opaque(binary(1, -16000)); }},
    {"a store at 2^127", 205, [] { return real48_to_extended(extended_to_real48(opaque(binary(1, 127)))); }},
    {"a store rounding up to 2^127", 205,
     [] { return real48_to_extended(extended_to_real48(opaque(binary(0x1FFFFFFFFFF, 86)))); }},
};

TEST(Real48, FaultsStopWithTheirRuntimeErrorAndTheCommonReport) {
  const std::regex report("Runtime error ([0-9]{3}) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  for (const FaultCase& c : fault_cases) {
    ChildResult result = run_in_child([&] {
      Extended80 r = c.operation();
      std::printf("not stopped: %g\n", approximately(r));
    });
    EXPECT_EQ(result.exit_code, c.code) << c.what;
    std::smatch match;
    // The whole output has to match, so a "not stopped" line fails here. ASSERT is needed because
    // match[1] is read next and is filled only by a successful match.
    ASSERT_TRUE(std::regex_match(result.output, match, report)) << c.what << ": " << result.output;
    EXPECT_EQ(std::stoi(match[1]), c.code) << c.what;
  }
}

TEST(Real48, TheSameFaultReportsTheSamePlaceAndAnotherFaultAnother) {
  auto divide = [] { (void)(opaque(to_extended(1)) / opaque(to_extended(0))); };
  auto root = [] { (void)square_root(opaque(to_extended(-1))); };
  std::string first = run_in_child(divide).output;
  EXPECT_EQ(run_in_child(divide).output, first);
  std::string other = run_in_child(root).output;
  // The first 17 characters are "Runtime error " and the code. They are cut off because 200 and
  // 207 differ anyway, and the places alone have to differ.
  EXPECT_NE(other.substr(17), first.substr(17));
}

TEST(Real48, UnderflowIsNoFault) {
  // The product is 2^-16400, below the smallest normal Extended80, 2^-16382, but still held as a
  // denormal. It is far below 2^-128, so the store gives zero.
  Extended80 tiny = opaque(binary(1, -16380)) * opaque(binary(1, -20));
  EXPECT_GT(tiny, to_extended(0));
  EXPECT_EQ(hex(extended_to_real48(tiny)), "00 00 00 00 00 00");
}

}  // namespace
