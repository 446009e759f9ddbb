/*
 * Computes six quadrature estimates of pi for chosen step counts, directions and summation modes,
 * and checks them against printed digits, against each other and against pi. The helpers
 * estimates, value and seven_digits turn one run into numbers or text that the tests can compare
 * directly. The later tests feed read_count and read_answer from prepared lines and switch the
 * translation, a setting that outlives the call and has to be put back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.hpp"
#include "extended_values.hpp"
#include "foundation/number_text.hpp"
#include "foundation/translation.hpp"
#include "quadrature/dialog.hpp"
#include "quadrature/quadrature.hpp"

namespace {

// The estimates to seven significant digits, as the scientific form writes them.
std::vector<std::string> seven_digits(const Quadrature& q) {
  std::vector<std::string> texts;
  // The sums are read from index 1 up to rule_count; slot 0 is not looked at. Width 15 holds a
  // sign place, six decimals and a four-digit exponent, as in " 4.000000E+0000".
  for (int k = 1; k <= rule_count; ++k) texts.push_back(real_field(real48_to_extended(q.rule_sums[k]), 15));
  return texts;
}

double value(const Quadrature& q, int k) { return approximately(real48_to_extended(q.rule_sums[k])); }

Quadrature estimates(int n, bool from_left, bool use_moeller) {
  Quadrature q{};
  // The count is narrowed to 16 bits, so 32767 is the largest n a test can ask for.
  compute_estimates(q, static_cast<std::int16_t>(n), from_left, use_moeller);
  return q;
}

TEST(Quadrature, OneStepFromEitherEnd) {
  // Worked for one step with f(0) = 1 and f(1) = 0: rows 1 and 2 are 4 and 0, and row 4 is their
  // mean. Row 3 is 4 * sqrt(0.75) = 3.464102, and row 5 is (2 * 3.464102 + 2) / 3 = 2.976068.
  const std::vector<std::string> left = {" 4.000000E+0000", " 0.000000E+0000", " 3.464102E+0000",
                                         " 2.000000E+0000", " 2.976068E+0000", " 3.032248E+0000"};
  for (bool moeller : {false, true}) {
    const Quadrature from_left = estimates(1, true, moeller);
    EXPECT_EQ(seven_digits(from_left), left);
    EXPECT_EQ(value(from_left, 1), 4.0);  // exact
    EXPECT_EQ(value(from_left, 2), 0.0);
    EXPECT_EQ(value(from_left, 4), 2.0);
    std::vector<std::string> right = left;
    std::swap(right[0], right[1]);
    EXPECT_EQ(seven_digits(estimates(1, false, moeller)), right);
  }
}

TEST(Quadrature, TenStepsFromTheLeft) {
  EXPECT_EQ(seven_digits(estimates(10, true, false)),
            (std::vector<std::string>{" 3.304518E+0000", " 2.904518E+0000", " 3.152411E+0000", " 3.104518E+0000",
                                      " 3.136447E+0000", " 3.138184E+0000"}));
}

TEST(Quadrature, TheRelationsBetweenTheRulesHoldToTheLastDigits) {
  for (int n : {3, 10, 97, 1000}) {
    const Quadrature left = estimates(n, true, false);
    const Quadrature right = estimates(n, false, false);
    const Quadrature moeller = estimates(n, true, true);
    // Both sums share their inner points and differ in one end term, 4 * (f(0) - f(1)) / n. With n
    // = 10 that is 3.304518 - 2.904518 = 0.4.
    EXPECT_NEAR(value(left, 1) - value(left, 2), 4.0 / n, 1e-10) << n;
    EXPECT_NEAR(value(right, 1), value(left, 2), 1e-10) << n;  // the first two rows exchange
    EXPECT_NEAR(value(right, 2), value(left, 1), 1e-10) << n;
    EXPECT_NEAR(value(left, 4), (value(left, 1) + value(left, 2)) / 2, 1e-10) << n;
    for (int k = 1; k <= rule_count; ++k) {
      EXPECT_NEAR(value(moeller, k), value(left, k), 1e-9) << n << " rule " << k;
      // Rules 1 and 2 trade places when the direction turns, so the same number can be compared
      // from rule 3 on.
      if (k >= 3) {
        EXPECT_NEAR(value(right, k), value(left, k), 1e-9) << n << " rule " << k;
      }
    }
  }
}

TEST(Quadrature, MoellerChangesOnlyTheLastDigitsAndOftenSomeOfThem) {
  const Quadrature plain = estimates(32767, true, false);
  const Quadrature moeller = estimates(32767, true, true);
  int changed = 0;
  // Compared without a tolerance, because the differences looked for sit in the last bits, where
  // EXPECT_NEAR would hide them.
  for (int k = 1; k <= rule_count; ++k) changed += !(plain.rule_sums[k] == moeller.rule_sums[k]);
  EXPECT_GT(changed, 0);
}

TEST(Quadrature, TheLargestCountIsCloseToPiForSimpsonAndThreeEighths) {
  for (bool from_left : {true, false}) {
    const Quadrature q = estimates(32767, from_left, true);
    // The integrand's slope is unbounded at x = 1, so the error shrinks only about as n^-1.5.
    // Simpson is off by 0.0051 at 10 steps; times (10 / 32767)^1.5 that leaves about 3e-8, inside
    // the tolerance.
    EXPECT_NEAR(value(q, 5), approximately(pi_extended), 1e-7);
    EXPECT_NEAR(value(q, 6), approximately(pi_extended), 1e-7);
    EXPECT_NEAR(value(q, 3), approximately(pi_extended), 1e-6);
  }
}

TEST(Quadrature, TheIntegrandIsExactAtTheEnds) {
  EXPECT_EQ(integrand(extended_to_real48(to_extended(1))), Real48{});
  EXPECT_EQ(integrand(Real48{}), extended_to_real48(to_extended(1)));
}

TEST(Quadrature, ANegativeCountGivesZerosAndZeroStopsWith207) {
  const Quadrature q = estimates(-16, true, true);
  for (int k = 1; k <= rule_count; ++k) EXPECT_EQ(q.rule_sums[k], Real48{}) << k;
  // A run-time error ends its process, so the zero count runs in a child and the test reads the
  // exit code and output afterwards.
  ChildResult zero = run_in_child([] {
    estimates(0, true, false);
  });
  EXPECT_EQ(zero.exit_code, 207);
  EXPECT_EQ(zero.output.substr(0, 18), "Runtime error 207 ");
}

TEST(Quadrature, TheRowsOfOneStepFromTheLeft) {
  const Quadrature q = estimates(1, true, false);
  EXPECT_EQ(table_row(1, q.rule_sums[1]),
            " nr 1   w.kw:  4.00000000000000E+0000   blad:  8.58407346410207E-0001  k.lewy");
  EXPECT_EQ(table_row(2, q.rule_sums[2]),
            " nr 2   w.kw:  0.00000000000000E+0000   blad: -3.14159265358979E+0000  k.prawy");
  EXPECT_EQ(table_row(4, q.rule_sums[4]),
            " nr 4   w.kw:  2.00000000000000E+0000   blad: -1.14159265358979E+0000  trapez");
  // Rows are not padded to a common width: rule 4 takes 77 characters and rule 5 takes 78.
  EXPECT_EQ(table_row(4, q.rule_sums[4]).size(), 77u);
  EXPECT_EQ(table_row(5, q.rule_sums[5]).size(), 78u);
}

// Lines as read_line would return them, one after another.
struct Lines {
  std::vector<std::string> lines;
  std::size_t next = 0;
  // Reading too far yields a text that is no number instead of an access outside the vector; next
  // then stays at lines.size().
  std::string operator()() { return next < lines.size() ? lines[next++] : std::string("<past the end>"); }
};

TEST(CountReader, TypedLinesGiveACountOrARuntimeError) {
  struct Case {
    std::vector<std::string> lines;
    int error;
    int count;
    std::size_t lines_read;
  };
  // A decimal that fits 32 bits but not 16 gives 201 (40000), one too long for 32 bits gives 106.
  // Hexadecimal fills the 32-bit pattern, so $FFFFFFFF is -1. In the last two rows the 7 is
  // character 32 and is kept, then character 33 and is cut off.
  const Case cases[] = {
      {{"  12  abc"}, 0, 12, 1},
      {{"12abc"}, 106, 0, 1},
      {{"$10"}, 0, 16, 1},
      {{"-$10"}, 0, -16, 1},
      {{"+7"}, 0, 7, 1},
      {{"$fF"}, 0, 255, 1},
      {{"40000"}, 201, 0, 1},
      {{"-32768"}, 0, -32768, 1},
      {{"32768"}, 201, 0, 1},
      {{"99999999999"}, 106, 0, 1},
      {{"2147483647"}, 201, 0, 1},
      {{"-2147483648"}, 106, 0, 1},
      {{"$FFFFFFFF"}, 0, -1, 1},
      {{"$100000000"}, 106, 0, 1},
      {{"-"}, 106, 0, 1},
      {{"$"}, 106, 0, 1},
      {{"1e3"}, 106, 0, 1},
      {{"", "   ", "\t", " 5"}, 0, 5, 4},
      // only the first 32 characters of a run count
      {{std::string(31, '0') + "7" + "junk"}, 0, 7, 1},
      {{std::string(32, '0') + "7"}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Lines lines{c.lines};
    // Passed by reference so that next advances in this object; with a copy, the check of
    // lines_read would see 0.
    const CountReading reading = read_count(std::ref(lines));
    EXPECT_EQ(reading.error, c.error) << c.lines.back();
    if (c.error == 0) {
      EXPECT_EQ(reading.count, c.count) << c.lines.back();
    }
    EXPECT_EQ(lines.next, c.lines_read) << c.lines.back();
  }
}

TEST(AnswerReader, TheFirstCharacterOfTheNextLine) {
  struct Case {
    std::vector<std::string> lines;
    bool yes;
    std::size_t lines_read;
  };
  const Case cases[] = {
      {{" t"}, false, 1}, {{"Tak"}, true, 1}, {{"t"}, true, 1}, {{"yes"}, false, 1},
      {{"n"}, false, 1},  {{"", "t"}, false, 2},  // an empty line means no and swallows the next
  };
  for (const Case& c : cases) {
    Lines lines{c.lines};
    EXPECT_EQ(means_yes(read_answer(std::ref(lines))), c.yes) << c.lines[0];
    EXPECT_EQ(lines.next, c.lines_read) << c.lines[0];
  }
}

// A catalog's letters of yes, as the English one has them.
const char* english_yes(const char* polish) { return std::string_view(polish) == "tT" ? "yY" : polish; }

TEST(AnswerReader, InAnotherLanguageItsOwnLettersAndTAndTMeanYes) {
  struct Case {
    char answer;
    bool polish, english;
  };
  const Case cases[] = {
      {'t', true, true},   {'T', true, true},   {'y', false, true}, {'Y', false, true},
      {'n', false, false}, {'N', false, false}, {' ', false, false}, {'\r', false, false}, {'\0', false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(means_yes(c.answer), c.polish) << int(c.answer);
  // From here on means_yes accepts the letters english_yes gives for "tT" as well as t and T
  // themselves, so 'y' turns from no to yes.
  set_translation(english_yes);
  for (const Case& c : cases) EXPECT_EQ(means_yes(c.answer), c.english) << int(c.answer);
  // Without this, tests that run later in the same process would still see the English letters.
  set_translation(untranslated);
}

}  // namespace
