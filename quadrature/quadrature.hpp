// Six quadrature rules of the quarter circle y = sqrt(1 - x^2) over [0, 1],
// in one pass over n equal steps, summed from either end, with or without
// Møller's compensated summation.  Four times the area is pi.
#pragma once

#include <cstdint>

#include "foundation/real48.hpp"
#include "foundation/translation.hpp"

constexpr int rule_count = 6;

// Indexed 1 to 6, in rule order.
inline constexpr const char* rule_names[rule_count + 1] = {
    "",
    polish_text("k.lewy"),
    polish_text("k.prawy"),
    polish_text("srodek"),
    polish_text("trapez"),
    polish_text("Simpson"),
    polish_text("wz. 3/8"),
};

// The running sums during the pass and the six estimates of pi after it,
// and the rounding errors gathered for each rule; index 0 is unused.
struct Quadrature {
  Real48 rule_sums[rule_count + 1];
  Real48 rule_corrections[rule_count + 1];
};

Real48 integrand(Real48 x);

// Adds one term to the sum of `rule`.
void add_term(Quadrature& q, int rule, Real48 value, bool use_moeller);

// Feeds step i of n, with the integrand at its five points, into all six sums.
void add_step(Quadrature& q, int i, int n, Real48 y0, Real48 y1, Real48 y2, Real48 y3, Real48 y4, bool use_moeller);

// The whole pass: leaves the six estimates of pi in rule_sums.  A count of
// zero stops the program with run-time error 207 (0 / 0).
void compute_estimates(Quadrature& q, std::int16_t n, bool from_left, bool use_moeller);
