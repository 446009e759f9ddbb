// Extended80 values for the tests, made the way the programs make theirs:
// from bit patterns, from integers and by single rounded operations, so that
// the tests read the same on every processor.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>

#include "foundation/extended80.hpp"

// m * 2^e exactly (m > 0 fits in 64 bits; the result must be a normal value).
inline Extended80 binary(std::uint64_t m, int e) {
  int shift = __builtin_clzll(m);
  return extended_from_bits(m << shift, static_cast<std::uint16_t>(16383 + 63 - shift + e));
}

// The Extended80 nearest to n / d: one rounded division of exact integers.
inline Extended80 quotient(std::int64_t n, std::int64_t d) { return to_extended(n) / to_extended(d); }

// 10^k for 0 <= k <= 18, exact.
inline std::int64_t ten_to(int k) {
  std::int64_t p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

// A double near the value, for comparisons within a tolerance.
inline double approximately(Extended80 x) {
  const int e = x.sign_exponent & 0x7FFF;
  const double magnitude = std::ldexp(static_cast<double>(x.significand), (e == 0 ? 1 : e) - 16383 - 63);
  return (x.sign_exponent & 0x8000) ? -magnitude : magnitude;
}

// What a failing check shows.
inline void PrintTo(const Extended80& x, std::ostream* out) {
  char text[64];
  std::snprintf(text, sizeof text, "%04X:%016llX (%.17g)", x.sign_exponent,
                static_cast<unsigned long long>(x.significand), approximately(x));
  *out << text;
}
