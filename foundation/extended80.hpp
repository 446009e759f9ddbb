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
#pragma once

#include <cstdint>

#include "foundation/extended80_core.hpp"

struct Extended80 {
  std::uint64_t significand = 0;    // bit 63 is the integer bit
  std::uint16_t sign_exponent = 0;  // sign in bit 15, biased exponent in bits 0-14
};

// The faults an operation can raise.
namespace fault {
constexpr unsigned invalid = 0x01;         // 0 / 0, inf - inf, 0 * inf, sqrt(-1), a signalling NaN
constexpr unsigned divide_by_zero = 0x04;  // a non-zero finite value divided by zero
constexpr unsigned overflow = 0x08;        // a rounded result beyond the largest finite value
}  // namespace fault

// The bit fields of an Extended80, as the formatter and the Real48
// conversions read them.
struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};

constexpr ExtendedBits extended_bits(Extended80 x) { return {x.significand, x.sign_exponent}; }

constexpr Extended80 extended_from_bits(std::uint64_t significand, std::uint16_t sign_exponent) {
  return Extended80{significand, sign_exponent};
}

// Integers widen exactly.
constexpr Extended80 to_extended(std::int64_t n) {
  if (n == 0) return Extended80{};
  const bool negative = n < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const int shift = __builtin_clzll(magnitude);
  const auto exponent = static_cast<std::uint16_t>(16383 + 63 - shift);
  return Extended80{magnitude << shift, static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0))};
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
inline bool both_normal(Extended80 a, Extended80 b) {
  return __builtin_expect(is_normal(a.sign_exponent, a.significand) && is_normal(b.sign_exponent, b.significand), 1);
}
inline Extended80 extended(Packed p) { return Extended80{p.significand, p.sign_exponent}; }
}  // namespace extended80_core

inline Extended80 extended_add(Extended80 a, Extended80 b, unsigned& faults) {
  using namespace extended80_core;
  if (!both_normal(a, b)) return extended_add_special(a, b, false, faults);
  return extended(add_finite(unpack_normal(a.sign_exponent, a.significand),
                             unpack_normal(b.sign_exponent, b.significand), faults));
}

inline Extended80 extended_subtract(Extended80 a, Extended80 b, unsigned& faults) {
  using namespace extended80_core;
  if (!both_normal(a, b)) return extended_add_special(a, b, true, faults);
  return extended(add_finite(unpack_normal(a.sign_exponent, a.significand),
                             unpack_normal(b.sign_exponent ^ 0x8000, b.significand), faults));
}

inline Extended80 extended_multiply(Extended80 a, Extended80 b, unsigned& faults) {
  using namespace extended80_core;
  if (!both_normal(a, b)) return extended_multiply_special(a, b, faults);
  return extended(multiply_finite(unpack_normal(a.sign_exponent, a.significand),
                                  unpack_normal(b.sign_exponent, b.significand), faults));
}

inline Extended80 extended_divide(Extended80 a, Extended80 b, unsigned& faults) {
  using namespace extended80_core;
  if (!both_normal(a, b)) return extended_divide_special(a, b, faults);
  return extended(divide_finite(unpack_normal(a.sign_exponent, a.significand),
                                unpack_normal(b.sign_exponent, b.significand), faults));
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
  if (__builtin_expect(faults != 0, 0)) arithmetic_fault(faults);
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
  return Extended80{a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ 0x8000)};
}
constexpr Extended80 absolute(Extended80 a) {
  return Extended80{a.significand, static_cast<std::uint16_t>(a.sign_exponent & 0x7FFF)};
}

namespace extended80_core {

__extension__ typedef __int128 Int128;

// NaNs, and the encodings the x87 refuses (an exponent without its integer
// bit), compare unordered.
constexpr bool unordered(Extended80 x) {
  const int e = x.sign_exponent & 0x7FFF;
  if (e == 0x7FFF) return x.significand != (std::uint64_t{1} << 63);
  return e != 0 && !(x.significand >> 63);
}

// A signed integer in the order of the values: both zeros are 0, and the
// exponents 0 and 1 share their scale.
constexpr Int128 order_key(Extended80 x) {
  if (x.significand == 0) return 0;
  const int e = x.sign_exponent & 0x7FFF;
  const Int128 magnitude = (static_cast<Int128>(e == 0 ? 1 : e) << 64) | x.significand;
  return (x.sign_exponent & 0x8000) ? -magnitude : magnitude;
}

}  // namespace extended80_core

// Comparisons: a NaN is unordered (every comparison but != is false), and
// -0 equals +0.
constexpr bool operator==(Extended80 a, Extended80 b) {
  using namespace extended80_core;
  return !unordered(a) && !unordered(b) && order_key(a) == order_key(b);
}
constexpr bool operator<(Extended80 a, Extended80 b) {
  using namespace extended80_core;
  return !unordered(a) && !unordered(b) && order_key(a) < order_key(b);
}
constexpr bool operator>(Extended80 a, Extended80 b) { return b < a; }
constexpr bool operator<=(Extended80 a, Extended80 b) {
  using namespace extended80_core;
  return !unordered(a) && !unordered(b) && order_key(a) <= order_key(b);
}
constexpr bool operator>=(Extended80 a, Extended80 b) { return b <= a; }

// True when the value is a NaN or an encoding the x87 refuses.
constexpr bool is_nan(Extended80 x) { return extended80_core::unordered(x); }
constexpr bool is_infinite(Extended80 x) {
  return (x.sign_exponent & 0x7FFF) == 0x7FFF && x.significand == (std::uint64_t{1} << 63);
}
constexpr bool is_negative(Extended80 x) { return (x.sign_exponent & 0x8000) != 0; }
