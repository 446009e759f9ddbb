// The two number types of the suite.
//
// Real48 is the 6-byte storage type of every real variable: exponent byte
// (bias 129, 0 means zero), 39-bit fraction with a hidden leading 1, sign in
// the top bit of the last byte.  Extended80 (foundation/extended80.hpp) is the
// 80-bit type in which every calculation is done, one rounding per operation,
// to nearest, ties to even.  Both conversions work on the bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/extended80.hpp"
#include "foundation/runtime_error.hpp"

struct Real48 {
  std::uint8_t bytes[6] = {0, 0, 0, 0, 0, 0};
};

// The Extended80 nearest to pi: significand C90FDAA22168C235, exponent 0x4000.
inline constexpr Extended80 pi_extended = extended_from_bits(0xC90FDAA22168C235, 0x4000);

// Exact widening.
inline Extended80 real48_to_extended(Real48 r) {
  if (r.bytes[0] == 0) return Extended80{};
  std::uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | r.bytes[i];
  fraction &= (std::uint64_t{1} << 39) - 1;
  std::uint64_t significand = (std::uint64_t{1} << 63) | (fraction << 24);
  std::uint16_t sign_exponent = static_cast<std::uint16_t>(r.bytes[0] + 16254);
  if (r.bytes[5] & 0x80) sign_exponent |= extended80_core::sign_bit;
  return extended_from_bits(significand, sign_exponent);
}

// Rounds to 40 significant bits, ties away from zero, by integer operations
// on the bits.  Below 2^-128 the result is zero; at 2^127 the program stops
// with run-time error 205.
inline Real48 extended_to_real48(Extended80 x) {
  int t = biased_exponent(x) - 16254;
  if (t <= 0) return Real48{};
  if (t >= 256) raise_runtime_error(205);
  std::uint64_t kept = x.significand >> 24;
  if (x.significand & (std::uint64_t{1} << 23)) kept += 1;
  if (kept >> 40) {
    kept >>= 1;
    t += 1;
    if (t == 256) raise_runtime_error(205);
  }
  Real48 r;
  r.bytes[0] = static_cast<std::uint8_t>(t);
  for (int i = 1; i <= 5; ++i) {
    r.bytes[i] = static_cast<std::uint8_t>(kept & 0xFF);
    kept >>= 8;
  }
  r.bytes[5] &= 0x7F;
  if (is_negative(x)) r.bytes[5] |= 0x80;
  return r;
}

inline bool operator==(Real48 a, Real48 b) { return std::memcmp(a.bytes, b.bytes, 6) == 0; }

// True when the processor has a floating-point unit.  The arithmetic is done
// in integers, so it always has one; pi_bounds still checks, and its tests
// replace this function to see what it does without.
bool has_floating_point_unit();
