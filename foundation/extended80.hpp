// Extended80: the 80-bit extended real in which every calculation is done.
//
// The layout is the x87 double-extended format: a 64-bit significand with an
// explicit integer bit (bit 63), then a 16-bit word with the sign in bit 15
// and the exponent, bias 16383, in bits 0-14.  The arithmetic is done here in
// integers, so that every processor gives the same bits: each result is the
// exact result rounded once to 64 significant bits, to nearest, ties to even,
// over the whole 15-bit exponent range, with subnormal results below 2^-16382
// (the smallest is 2^-16445), infinity on overflow and the x87's quiet NaNs.
//
// Each operation reports the faults it raised as bits of a word (the same bits
// as the x87 status word).  The operators the programs use turn a fault into
// the run-time error; the formatter calls the operations itself and ignores
// the faults.
//
// The record itself and the names of its bit fields are in
// foundation/extended80_core.hpp, with the inner steps of the operations.
#pragma once

#include <cstdint>

#include "foundation/extended80_core.hpp"

constexpr Extended80 extended_from_bits(std::uint64_t significand, std::uint16_t sign_exponent) {
  return Extended80{significand, sign_exponent};
}

// The biased exponent, 0 for zeros and subnormals, 0x7FFF for infinities
// and NaNs.
constexpr int biased_exponent(Extended80 x) { return extended80_core::biased_exponent(x.sign_exponent); }
constexpr bool is_negative(Extended80 x) { return extended80_core::negative(x.sign_exponent); }

// Integers widen exactly.
constexpr Extended80 to_extended(std::int64_t n) {
  using namespace extended80_core;
  if (n == 0) return Extended80{};
  const bool negative = n < 0;
  return integer_value(negative, negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
}
constexpr Extended80 to_extended(std::int32_t n) { return to_extended(std::int64_t{n}); }
constexpr Extended80 to_extended(std::int16_t n) { return to_extended(std::int64_t{n}); }

// The operations, each rounded once; `faults` collects what they raise.
// Normal operands take the inline path; zeros, subnormals, infinities and
// NaNs the functions named *_special.
Extended80 extended_add_special(Extended80 a, Extended80 b, bool subtract, unsigned& faults);
Extended80 extended_multiply_special(Extended80 a, Extended80 b, unsigned& faults);
Extended80 extended_divide_special(Extended80 a, Extended80 b, unsigned& faults);

namespace extended80_core {
constexpr bool both_normal(Extended80 a, Extended80 b) { return is_normal(a) && is_normal(b); }
}  // namespace extended80_core

inline Extended80 extended_add(Extended80 a, Extended80 b, unsigned& faults) {
  using namespace extended80_core;
  if (!both_normal(a, b)) [[unlikely]] return extended_add_special(a, b, false, faults);
  return add_finite(unpack_normal(a), unpack_normal(b), faults);
}

inline Extended80 extended_subtract(Extended80 a, Extended80 b, unsigned& faults) {
  using namespace extended80_core;
  if (!both_normal(a, b)) [[unlikely]] return extended_add_special(a, b, true, faults);
  Finite minus_b = unpack_normal(b);
  minus_b.negative = !minus_b.negative;
  return add_finite(unpack_normal(a), minus_b, faults);
}

inline Extended80 extended_multiply(Extended80 a, Extended80 b, unsigned& faults) {
  using namespace extended80_core;
  if (!both_normal(a, b)) [[unlikely]] return extended_multiply_special(a, b, faults);
  return multiply_finite(unpack_normal(a), unpack_normal(b), faults);
}

inline Extended80 extended_divide(Extended80 a, Extended80 b, unsigned& faults) {
  using namespace extended80_core;
  if (!both_normal(a, b)) [[unlikely]] return extended_divide_special(a, b, faults);
  return divide_finite(unpack_normal(a), unpack_normal(b), faults);
}

Extended80 extended_square_root(Extended80 a, unsigned& faults);
// To the nearest integer, ties to even, in the Extended80 format.
Extended80 extended_round_to_integer(Extended80 a, unsigned& faults);

// Stops the program with the run-time error of the first fault in the order
// invalid (207), division by zero (200), overflow (205); the place is the
// caller's.
[[noreturn, gnu::cold, gnu::noinline]] void arithmetic_fault(unsigned faults);

// Always inline, in every build, so that the place of a fault is the place
// of the operation in the program.
[[gnu::always_inline]] inline Extended80 checked(Extended80 result, unsigned faults) {
  if (faults != 0) [[unlikely]] arithmetic_fault(faults);
  return result;
}

// The operators of the programs: a fault stops the program.
[[gnu::always_inline]] inline Extended80 operator+(Extended80 a, Extended80 b) {
  unsigned faults = 0;
  const Extended80 r = extended_add(a, b, faults);
  return checked(r, faults);
}
[[gnu::always_inline]] inline Extended80 operator-(Extended80 a, Extended80 b) {
  unsigned faults = 0;
  const Extended80 r = extended_subtract(a, b, faults);
  return checked(r, faults);
}
[[gnu::always_inline]] inline Extended80 operator*(Extended80 a, Extended80 b) {
  unsigned faults = 0;
  const Extended80 r = extended_multiply(a, b, faults);
  return checked(r, faults);
}
[[gnu::always_inline]] inline Extended80 operator/(Extended80 a, Extended80 b) {
  unsigned faults = 0;
  const Extended80 r = extended_divide(a, b, faults);
  return checked(r, faults);
}
[[gnu::always_inline]] inline Extended80 square_root(Extended80 a) {
  unsigned faults = 0;
  const Extended80 r = extended_square_root(a, faults);
  return checked(r, faults);
}

// Exact: only the sign changes (a NaN's too).
constexpr Extended80 operator-(Extended80 a) {
  return Extended80{a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ extended80_core::sign_bit)};
}
constexpr Extended80 absolute(Extended80 a) {
  return Extended80{a.significand, static_cast<std::uint16_t>(a.sign_exponent & extended80_core::exponent_mask)};
}

constexpr bool is_infinite(Extended80 x) {
  using namespace extended80_core;
  return biased_exponent(x) == max_biased_exponent && x.significand == integer_bit;
}

namespace extended80_core {

// NaNs, and the encodings the x87 refuses (an exponent without its integer
// bit), compare unordered.
constexpr bool unordered(Extended80 x) {
  const int e = biased_exponent(x);
  if (e == max_biased_exponent) return x.significand != integer_bit;
  return e != 0 && !(x.significand & integer_bit);
}

// An unsigned 128-bit integer in the order of the values: 2^127 plus the
// magnitude for a positive value, minus it for a negative one.  Both zeros
// are 2^127, and the exponents 0 and 1 share their scale.
constexpr U128 order_key(Extended80 x) {
  constexpr U128 middle{std::uint64_t{1} << 63, 0};
  if (x.significand == 0) return middle;
  const int e = biased_exponent(x);
  const U128 magnitude{static_cast<std::uint64_t>(e == 0 ? 1 : e), x.significand};
  return is_negative(x) ? wide_integer::difference(middle, magnitude) : wide_integer::sum(middle, magnitude);
}

// order_key(a) < order_key(b): the upper halves of two keys lie within 2^16
// of each other, so that the sign of the upper half of their difference
// tells, as one comparison that needs no branch.
constexpr bool key_less(Extended80 a, Extended80 b) {
  const U128 ka = order_key(a), kb = order_key(b);
  return static_cast<std::int64_t>(ka.high - kb.high - (ka.low < kb.low)) < 0;
}

}  // namespace extended80_core

// Comparisons: a NaN is unordered (every comparison but != is false), and
// -0 equals +0.
constexpr bool operator==(Extended80 a, Extended80 b) {
  using namespace extended80_core;
  if (unordered(a) || unordered(b)) [[unlikely]] return false;
  return order_key(a) == order_key(b);
}
constexpr bool operator<(Extended80 a, Extended80 b) {
  using namespace extended80_core;
  if (unordered(a) || unordered(b)) [[unlikely]] return false;
  return key_less(a, b);
}
constexpr bool operator>(Extended80 a, Extended80 b) { return b < a; }
constexpr bool operator<=(Extended80 a, Extended80 b) {
  using namespace extended80_core;
  if (unordered(a) || unordered(b)) [[unlikely]] return false;
  return !key_less(b, a);
}
constexpr bool operator>=(Extended80 a, Extended80 b) { return b <= a; }

// True when the value is a NaN or an encoding the x87 refuses.
constexpr bool is_nan(Extended80 x) { return extended80_core::unordered(x); }
