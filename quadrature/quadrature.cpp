/*
 * Integrates the quarter circle in a single pass that feeds six quadrature sums at once.
 * compute_estimates walks the steps and evaluates the integrand at the ends, thirds and middle of
 * each; add_step gives these values their weights for each rule, and add_term does the addition,
 * gathering its rounding error if asked. Expressions are worked out in Extended80 and rounded to
 * Real48 wherever store is called, so moving a store can change the printed digits. The sums
 * become estimates of pi only after the corrections and the scaling at the end.
 */
#include "quadrature/quadrature.hpp"

namespace {

Extended80 widen(Real48 r) { return real48_to_extended(r); }
Real48 store(Extended80 x) { return extended_to_real48(x); }
Extended80 constant(int n) { return to_extended(n); }

}  // namespace

Real48 integrand(Real48 x) {
  const Extended80 v = widen(x);
  return store(square_root(constant(1) - v * v));
}

void add_term(Quadrature& q, int rule, Real48 value, bool use_moeller) {
  Real48& sum = q.rule_sums[rule];
  if (!use_moeller) {
    sum = store(widen(sum) + widen(value));
    return;
  }
  // A copy, because sum is a reference that the next line overwrites. With three decimal digits,
  // 100 + 0.26 is stored as 100 and the excess is -0.26; after four such terms the correction is
  // -1.04, and subtracting it at the end gives 101.
  const Real48 old_sum = sum;
  sum = store(widen(old_sum) + widen(value));
  // How much the stored sum exceeds the exact sum of the two.
  const Extended80 excess = (widen(sum) - widen(old_sum)) - widen(value);
  q.rule_corrections[rule] = store(excess + widen(q.rule_corrections[rule]));
}

void add_step(Quadrature& q, int i, int n, Real48 y0, Real48 y1, Real48 y2, Real48 y3, Real48 y4, bool use_moeller) {
  // Assigns where later steps add, so step 1 must come first and the sums must start at zero.
  if (i == 1) {
    q.rule_sums[4] = store(widen(y0) / constant(2));
    q.rule_sums[5] = y0;
    q.rule_sums[6] = y0;
  } else {
    // This point also ended the previous step, which left it out of rules 5 and 6; the factor 2
    // counts it for both steps.
    add_term(q, 5, store(constant(2) * widen(y0)), use_moeller);
    add_term(q, 6, store(constant(2) * widen(y0)), use_moeller);
  }
  add_term(q, 1, y0, use_moeller);
  add_term(q, 2, y4, use_moeller);
  add_term(q, 3, y2, use_moeller);
  add_term(q, 5, store(constant(4) * widen(y2)), use_moeller);
  add_term(q, 6, store(constant(3) * (widen(y1) + widen(y3))), use_moeller);
  if (i == n) {
    add_term(q, 4, store(widen(y4) / constant(2)), use_moeller);
    add_term(q, 5, y4, use_moeller);
    add_term(q, 6, y4, use_moeller);
  } else {
    add_term(q, 4, y4, use_moeller);
  }
}

void compute_estimates(Quadrature& q, std::int16_t n, bool from_left, bool use_moeller) {
  q = Quadrature{};
  const Real48 a = store(constant(from_left ? 0 : 1));
  const Real48 b = store(constant(from_left ? 1 : 0));
  Real48 y4 = integrand(a);
  Real48 e = a;
  const Real48 h = store(widen(b) - widen(a));
  for (int i = 1; i <= n; ++i) {
    const Real48 y0 = y4;
    const Real48 s = e;
    // Computed afresh from i / n, not by adding a step length, so rounding does not pile up and
    // the last point is exactly b. From the right with n = 4, the first e is 1 + (1/4) * -1 =
    // 0.75.
    e = store(widen(a) + (constant(i) / constant(n)) * widen(h));
    y4 = integrand(e);
    const Real48 y2 = integrand(store((widen(e) + widen(s)) / constant(2)));
    const Real48 y3 = integrand(store((constant(2) * widen(e) + widen(s)) / constant(3)));
    const Real48 y1 = integrand(store((widen(e) + constant(2) * widen(s)) / constant(3)));
    add_step(q, i, n, y0, y1, y2, y3, y4, use_moeller);
  }
  // The corrections are in the units of the raw sums, so they must come off before the scaling.
  if (use_moeller) {
    for (int k = 1; k <= rule_count; ++k) q.rule_sums[k] = store(widen(q.rule_sums[k]) - widen(q.rule_corrections[k]));
  }
  for (int k = 1; k <= 4; ++k) q.rule_sums[k] = store((widen(q.rule_sums[k]) / constant(n)) * constant(4));
  // The divisor is the total of the weights: for n = 2 Simpson has 1+4+2+4+1 = 12 = 6 * 2, and
  // rule 6 has 1+3+3+2+3+3+1 = 16 = 8 * 2. The products are int, so a 16-bit n cannot overflow
  // them.
  q.rule_sums[5] = store((widen(q.rule_sums[5]) / constant(6 * n)) * constant(4));
  q.rule_sums[6] = store((widen(q.rule_sums[6]) / constant(8 * n)) * constant(4));
}
