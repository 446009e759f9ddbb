/*
 * Checks how numbers, strings and characters become text fields, mostly against tables of exact
 * expected strings. Values are built as Extended80 from integer quotients or raw bits, then
 * formatted with a width and decimals, into a TextBuffer whose capacity limits the result, or by
 * real_to_text with a single digit parameter. The last test changes the processor's rounding mode,
 * state that later tests share, so it has to put the default back.
 */
#include "foundation/number_text.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>

#include "extended_values.hpp"

namespace {

// A blank is written as '_' in the tables, so that it can be counted.
std::string blanks_shown(std::string text) {
  for (char& c : text) {
    if (c == ' ') c = '_';
  }
  return text;
}

// Passed as decimals, where a negative number asks for scientific form; the width alone then sets
// the digits.
constexpr int scientific = -1;

struct FieldCase {
  const char* value_name;
  Extended80 value;
  int width, decimals;
  const char* text;
};

const Extended80 pi = pi_extended;

TEST(NumberText, WritesTheFieldsOfTheTable) {
  // Held in a named string because the table keeps only a pointer into it.
  const std::string ten_35 = "1" + std::string(35, '0') + ".00";
  // A scientific field spends nine characters on sign, first digit, point and exponent, so width
  // 23 leaves 14 decimals. The decimals stay between 1 and 17, and a width above 26 only adds
  // blanks on the left. In fixed form a minus sign survives rounding to -0.00, and 10^35 is still
  // written in full while 10^36 turns to scientific form.
  const FieldCase cases[] = {
      {"pi", pi, 23, scientific, "_3.14159265358979E+0000"},
      {"pi", pi, 20, scientific, "_3.14159265359E+0000"},
      {"pi", pi, 12, scientific, "_3.142E+0000"},
      {"pi", pi, 10, scientific, "_3.1E+0000"},
      {"pi", pi, 5, scientific, "_3.1E+0000"},
      {"pi", pi, 0, scientific, "_3.1E+0000"},
      {"pi", pi, 26, scientific, "_3.14159265358979324E+0000"},
      {"pi", pi, 30, scientific, "_____3.14159265358979324E+0000"},
      {"pi", pi, 0, 20, "3.141592653589793240"},
      {"pi", pi, 0, 2, "3.14"},
      {"pi", pi, 0, 0, "3"},
      {"pi", pi, 25, 16, "_______3.1415926535897932"},
      {"-2/3", quotient(-2, 3), 23, scientific, "-6.66666666666667E-0001"},
      {"2/3", quotient(2, 3), 12, scientific, "_6.667E-0001"},
      {"0", to_extended(0), 23, scientific, "_0.00000000000000E+0000"},
      {"0", to_extended(0), 0, 2, "0.00"},
      {"-0.0005", quotient(-5, 10000), 0, 2, "-0.00"},
      {"0.5", quotient(1, 2), 0, 0, "1"},
      {"0.4", quotient(2, 5), 0, 0, "0"},
      {"9.9999", quotient(99999, 10000), 10, scientific, "_1.0E+0001"},
      {"9.96", quotient(996, 100), 0, 1, "10.0"},
      {"0.000123", quotient(123, ten_to(6)), 0, 5, "0.00012"},
      {"123.456", quotient(123456, 1000), 12, scientific, "_1.235E+0002"},
      {"-123.456", quotient(-123456, 1000), 0, 1, "-123.5"},
      {"10^36", to_extended(ten_to(18)) * to_extended(ten_to(18)), 0, 2, "_1.00000000000000000E+0036"},
      {"10^35", to_extended(ten_to(18)) * to_extended(ten_to(17)), 0, 2, ten_35.c_str()},
      {"10^-10", quotient(1, ten_to(10)), 12, scientific, "_1.000E-0010"},
      {"-10^-7", quotient(-1, ten_to(7)), 12, scientific, "-1.000E-0007"},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(blanks_shown(real_field(c.value, c.width, c.decimals)), c.text)
        << c.value_name << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST(NumberText, FitsTextsIntoBuffersOfCapacityTwenty) {
  // The six-byte format cannot hold 3.2 exactly and is off by about 7.3E-13. That error shows in
  // the last row: an exact 3.2 would give 5.84073464102E-0002.
  const Extended80 three_point_two = real48_to_extended(Real48{{0x82, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}});
  // Capacity acts in two ways. Pi at width 23 loses its last three characters, so E+0000 ends as
  // E+0; at width 30 the padding is held back instead, so 3.14 still shows after 16 blanks.
  const FieldCase cases[] = {
      {"pi", pi, 20, 20, "3.141592653589793240"},
      {"pi", pi, 23, scientific, "_3.14159265358979E+0"},
      {"pi", pi, 30, 2, "________________3.14"},
      {"3.2 as stored", three_point_two, 20, 20, "3.200000000000727600"},
      {"|pi - 3.2|", absolute(three_point_two - pi), 20, scientific, "_5.84073464109E-0002"},
  };
  for (const FieldCase& c : cases) {
    TextBuffer<20> buffer;
    format_real(buffer, c.value, static_cast<std::int16_t>(c.width), static_cast<std::int16_t>(c.decimals));
    EXPECT_EQ(blanks_shown(std::string(buffer.view())), c.text) << c.value_name << " width " << c.width;
  }
  TextBuffer<20> count;
  format_integer(count, 2500, 20);
  EXPECT_EQ(blanks_shown(std::string(count.view())), "________________2500");
}

TEST(NumberText, WritesIntegersStringsAndCharacters) {
  EXPECT_EQ(blanks_shown(integer_field(42, 6)), "____42");
  EXPECT_EQ(blanks_shown(integer_field(-7, 3)), "_-7");
  EXPECT_EQ(integer_field(123456, 3), "123456");
  // Written as a subtraction because 2147483648 alone does not fit an int.
  EXPECT_EQ(integer_field(-2147483647 - 1, 0), "-2147483648");
  EXPECT_EQ(integer_field(0, 0), "0");
  EXPECT_EQ(blanks_shown(string_field("ab", 5)), "___ab");
  EXPECT_EQ(string_field("abc", -3), "abc");
  EXPECT_EQ(blanks_shown(char_field('x', 3)), "__x");
}

TEST(NumberText, ScientificTextsAreAsWideAsTheirFieldFromTenToTwentySix) {
  for (std::int16_t width = -5; width <= 40; ++width) {
    // The cast is reached only for widths 10 to 26, so a negative width cannot wrap to a huge
    // size.
    const std::size_t expected = width < 10 ? 10 : width > 26 ? 26 : static_cast<std::size_t>(width);
    EXPECT_EQ(real_to_text(pi, scientific_digit_parameter(width)).view().size(), expected) << width;
  }
}

TEST(NumberText, InfinityAndNotANumber) {
  // Exponent 0x7FFF marks both kinds: the top significand bit alone means infinity, a further bit
  // set means not a number.
  const Extended80 infinity = extended_from_bits(0x8000000000000000, 0x7FFF);
  EXPECT_EQ(real_to_text(infinity, -10).view(), "INF");
  EXPECT_EQ(real_to_text(-infinity, 2).view(), "-INF");
  EXPECT_EQ(real_to_text(extended_from_bits(0xC000000000000000, 0x7FFF), 2).view(), "NAN");
}

// The scaling of the smallest and the largest values overflows and
// underflows inside; formatting them never stops the program.
TEST(NumberText, TheExtremesOfTheRangeAreFormatted) {
  EXPECT_EQ(real_field(extended_from_bits(1, 0), 23), " 3.64519953188247E-4951");
  EXPECT_EQ(real_field(extended_from_bits(~std::uint64_t{0}, 0x7FFE), 23), " 1.18973149535723E+4932");
}

// The formatter computes in integers, never in the processor's floating
// point: under each of the processor's rounding modes the texts are the
// same, and no floating-point flag is raised (an inexact hardware operation
// anywhere would raise one).
TEST(NumberText, FormattingUsesNoHardwareFloatingPoint) {
  // The last quotient needs its 64-bit factor: 16 * 448626793 is 7178028688, too large for a
  // 32-bit int.
  const Extended80 values[] = {pi,
                               quotient(1, 3),
                               quotient(-2, 3),
                               extended_from_bits(1, 0),
                               extended_from_bits(~std::uint64_t{0}, 0x7FFE),
                               quotient(std::int64_t{16} * 448626793, 2284935601)};
  const auto texts = [&values] {
    std::string all;
    for (const Extended80& value : values) {
      for (int width : {23, 20, 10}) all += real_field(value, width) + "|" + real_field(value, width, 18) + "|";
    }
    return all;
  };
  const std::string nearest = texts();
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    // The flags are sticky, so they are cleared right before the run and read right after it.
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::string text = texts();
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    const int kept = std::fegetround();
    // The default returns before the checks, so neither a failure report nor a later test runs
    // under another rounding mode.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(text, nearest) << "rounding mode " << mode;
    EXPECT_EQ(raised, 0) << "rounding mode " << mode;
    EXPECT_EQ(kept, mode);
  }
}

}  // namespace
