/*
 * Pins the digits of the lower and upper bounds of pi in variants A, B and C, mostly as formatted
 * text, so that a change in rounding shows up as a failure. at_step replays a variant from its
 * start to a given step, while the tests that scan many steps advance the states themselves,
 * evaluating each before moving on. The remaining tests cover the header lines, the width of the
 * help text and the status codes for failed printer writes.
 */
#include <gtest/gtest.h>

#include <string>

#include "bounds/bounds.hpp"
#include "bounds/printer.hpp"
#include "bounds/screen.hpp"
#include "extended_values.hpp"
#include "foundation/number_text.hpp"

namespace {

// The state and row of step k of a variant.
struct Step {
  BoundsState state;
  BoundsRow row;
};

// Advances k - 1 times, so k = 1 gives the starting state. The returned state is the one the row
// was evaluated from, as bounds_row_text needs the two together.
Step at_step(char variant, int k) {
  BoundsState state = start_bounds(variant);
  for (int i = 1; i < k; ++i) advance_bounds(state);
  return {state, evaluate_bounds(state)};
}

// Width 23 shows 15 significant digits and width 10 shows two. The first column holds the sign,
// hence the leading space in the expected positive values.
std::string bound(Extended80 x) { return real_field(x, 23); }
std::string difference(Real48 x) { return real_field(real48_to_extended(x), 10); }
Extended80 value(Real48 x) { return real48_to_extended(x); }

TEST(Bounds, TheFirstTwoStepsInEveryVariant) {
  for (char variant : {'A', 'B', 'C'}) {
    const Step one = at_step(variant, 1), two = at_step(variant, 2);
    const BoundsRowText first = bounds_row_text(one.state, one.row);
    // The second line holds each bound minus pi: 2.828 - 3.142 = -0.31 and 4 - 3.142 = 0.86. The
    // last field here is the gap between the bounds, 4 - 2.828 = 1.2.
    EXPECT_EQ(first.first, "  1           4   2.82842712474619E+0000   4.00000000000000E+0000  1.2E+0000");
    EXPECT_EQ(first.second, "                 -3.1E-0001                8.6E-0001");
    EXPECT_EQ(one.row.upper_bound, to_extended(4));
    const BoundsRowText second = bounds_row_text(two.state, two.row);
    // With 8 sides the half angle is 22.5 degrees: 8 * sin = 3.0615 and 8 * tan = 3.3137.
    EXPECT_EQ(second.first, "  2           8   3.06146745892072E+0000   3.31370849898476E+0000  2.5E-0001");
    EXPECT_EQ(second.second, "                 -8.0E-0002                1.7E-0001");
  }
}

// The lower bound is still under pi at step 16 and over it at step 17, an effect of rounding, as
// an exact one would stay below.
TEST(Bounds, VariantCCrossesPiAndItsBoundsMeet) {
  EXPECT_EQ(difference(at_step('C', 16).row.lower_error), "-2.6E-0010");
  const Step seventeen = at_step('C', 17);
  EXPECT_EQ(bound(seventeen.row.lower_bound), " 3.14159265362179E+0000");
  EXPECT_EQ(difference(seventeen.row.lower_error), " 3.2E-0011");
  const Step twenty_five = at_step('C', 25);
  EXPECT_EQ(bound(twenty_five.row.lower_bound), " 3.14159655370482E+0000");
  EXPECT_EQ(bound(twenty_five.row.upper_bound), " 3.14159655370482E+0000");
  // The bounds print alike at this step, yet their gap is not zero: 3.4E-15 is less than one unit
  // of the last printed digit, 1E-14.
  EXPECT_EQ(difference(twenty_five.row.bound_gap), " 3.4E-0015");
}

// In A the upper bound is already below pi here, while in B the lower bound is already above it,
// so at this step neither pair encloses pi.
TEST(Bounds, VariantsAAndBAtStep17) {
  const Step a = at_step('A', 17), b = at_step('B', 17);
  EXPECT_EQ(bound(a.row.lower_bound), " 3.14159265332534E+0000");
  EXPECT_EQ(bound(a.row.upper_bound), " 3.14159265355094E+0000");
  EXPECT_EQ(difference(a.row.upper_error), "-3.9E-0011");
  EXPECT_EQ(bound(b.row.lower_bound), " 3.14159265362179E+0000");
  EXPECT_EQ(bound(b.row.upper_bound), " 3.14159265384739E+0000");
}

TEST(Bounds, WhereTheErrorsFirstChangeSign) {
  struct Case {
    char variant;
    // Step numbers, counted from 1. The search uses 0 for a crossing not yet found, so a crossing
    // that never happens fails the comparison.
    int lower_at_or_above_pi, upper_below_pi;
  };
  for (const Case& c : {Case{'A', 18, 17}, Case{'B', 17, 22}, Case{'C', 17, 21}}) {
    int first_lower = 0, first_upper = 0;
    BoundsState state = start_bounds(c.variant);
    for (int k = 1; k <= 29; ++k) {
      const BoundsRow row = evaluate_bounds(state);
      if (first_lower == 0 && value(row.lower_error) >= to_extended(0)) first_lower = k;
      if (first_upper == 0 && value(row.upper_error) < to_extended(0)) first_upper = k;
      // Last in the loop, so that k is still the number of the row just evaluated.
      advance_bounds(state);
    }
    EXPECT_EQ(first_lower, c.lower_at_or_above_pi) << c.variant;
    EXPECT_EQ(first_upper, c.upper_below_pi) << c.variant;
  }
}

TEST(Bounds, AAndBPrintTheSameRowsExceptAtStep17AndCDiffersFirstAtStep9) {
  BoundsState a = start_bounds('A'), b = start_bounds('B'), c = start_bounds('C');
  int first_c_difference = 0;
  for (int k = 1; k <= 29; ++k) {
    const BoundsRowText ta = bounds_row_text(a, evaluate_bounds(a));
    const BoundsRowText tb = bounds_row_text(b, evaluate_bounds(b));
    const BoundsRowText tc = bounds_row_text(c, evaluate_bounds(c));
    // Both lines must agree, so a difference in the errors alone also counts.
    const bool a_equals_b = ta.first == tb.first && ta.second == tb.second;
    EXPECT_EQ(a_equals_b, k != 17) << k;
    // Takes the first step where C's upper line differs from both A's and B's; the errors on the
    // second line are not compared.
    if (first_c_difference == 0 && tc.first != ta.first && tc.first != tb.first) first_c_difference = k;
    advance_bounds(a);
    advance_bounds(b);
    advance_bounds(c);
  }
  EXPECT_EQ(first_c_difference, 9);
}

TEST(Bounds, Step29HasTheLargest32BitCountAndTheCountGoesOnIn64Bits) {
  const Step s29 = at_step('C', 29);
  // The count is 2 to the power k + 1, here 2^30. Step 30 would need 2^31 = 2147483648, one more
  // than a signed 32-bit integer holds.
  EXPECT_EQ(s29.state.side_count, 1073741824);
  EXPECT_EQ(bounds_row_text(s29.state, s29.row).first.substr(0, 15), " 29  1073741824");
  const Step s35 = at_step('C', 35);
  EXPECT_EQ(s35.state.side_count, 68719476736);
  // As long as the row of step 1: the 11 digits of the count still fit its column of 12.
  EXPECT_EQ(bounds_row_text(s35.state, s35.row).first.size(), 76u);
}

// With sin and cos unchanged only the side count grows. Three advances from step 1 to step 4
// double it three times, so both bounds are multiplied by 8 and the upper one goes from 4 to 32.
TEST(Bounds, AnotherLetterKeepsSinAndCosSoTheBoundsDouble) {
  const Step one = at_step('X', 1), four = at_step('X', 4);
  EXPECT_EQ(four.state.half_angle_sin, one.state.half_angle_sin);
  EXPECT_EQ(four.row.lower_bound, to_extended(8) * one.row.lower_bound);
  EXPECT_EQ(four.row.upper_bound, to_extended(32));
}

TEST(BoundsScreen, TheHeaderOnTheScreenAndOnPaper) {
  EXPECT_EQ(bounds_header_line('C', 1, false), "   Wariant = C");
  EXPECT_EQ(bounds_header_line('C', 2, false).size(), 62u);
  EXPECT_EQ(bounds_header_line('C', 3, false), "");
  EXPECT_EQ(bounds_header_line('C', 4, false).size(), 72u);
  EXPECT_EQ(bounds_header_line('C', 5, false), "                     d-\xE3                      g-\xE3  ");
  EXPECT_EQ(bounds_header_line('A', 1, true), "   Wariant = A");
  EXPECT_EQ(bounds_header_line('A', 2, true), "");
  EXPECT_EQ(bounds_header_line('A', 4, true), bounds_header_line('A', 5, false));
  // Strictly less than 80, so a help line never fills the whole width of an 80-column screen.
  for (const char* line : help_text) EXPECT_LT(std::string(line).size(), 80u) << line;
}

// Each kind of failed write has a status of its own, and the numbers themselves are fixed here.
TEST(BoundsPrinter, FailedWritesBecomePrinterStatusCodes) {
  EXPECT_EQ(printer_status_code(write_not_ready), 2);
  EXPECT_EQ(printer_status_code(write_no_room), 9);
  EXPECT_EQ(printer_status_code(write_device_fault), 10);
  EXPECT_EQ(printer_status_code(write_failed), 12);
}

}  // namespace
