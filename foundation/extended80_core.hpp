// The Extended80 record and its bit fields, and the inner steps of its
// arithmetic, inline for the operations' common case (normal operands,
// normal result); foundation/extended80.cpp holds the rest.
//
// A finite non-zero value is unpacked as significand * 2^(exponent - 16446)
// with bit 63 of the significand set; the exponent is the biased one it
// would have in the format, and lies below 1 for a subnormal.  Each
// operation computes the 64 bits of the significand and the bits below them
// (at least one more bit and a sticky bit that tells whether anything
// non-zero lies further down) and hands them to round_and_pack, the one
// place where results are rounded.
#pragma once

#include <bit>
#include <cstdint>

#include "foundation/wide_integer.hpp"

// The x87 double-extended format: a 64-bit significand with an explicit
// integer bit, then a 16-bit word with the sign and the biased exponent.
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

namespace extended80_core {

using wide_integer::U128;

// The fields of sign_exponent.
constexpr std::uint16_t sign_bit = 0x8000;
constexpr std::uint16_t exponent_mask = 0x7FFF;
// The exponent of the infinities and NaNs; the finite values lie below it.
constexpr int max_biased_exponent = exponent_mask;
constexpr int exponent_bias = 16383;
// A significand read as an integer: the value is m * 2^(e - significand_scale).
constexpr int significand_scale = exponent_bias + 63;
constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;

constexpr int biased_exponent(std::uint16_t sign_exponent) { return sign_exponent & exponent_mask; }
constexpr bool negative(std::uint16_t sign_exponent) { return (sign_exponent & sign_bit) != 0; }

constexpr std::uint16_t sign_exponent_word(bool negative, int biased_exponent) {
  return static_cast<std::uint16_t>(biased_exponent | (negative ? sign_bit : 0));
}

// A non-zero integer of up to 64 bits, exactly: its magnitude normalized.
constexpr Extended80 integer_value(bool negative, std::uint64_t magnitude) {
  const int shift = std::countl_zero(magnitude);
  const auto exponent = static_cast<std::uint16_t>(significand_scale - shift);
  return {magnitude << shift, static_cast<std::uint16_t>(exponent | (negative ? sign_bit : 0))};
}

struct Finite {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

// Biased exponent 1 .. max_biased_exponent - 1 with the integer bit set.
constexpr bool is_normal(Extended80 x) {
  return static_cast<unsigned>(biased_exponent(x.sign_exponent) - 1) < unsigned{max_biased_exponent - 1} &&
         (x.significand & integer_bit);
}

constexpr Finite unpack_normal(Extended80 x) {
  return {negative(x.sign_exponent), biased_exponent(x.sign_exponent), x.significand};
}

// Rounds `kept` to nearest, ties to even, given the bits below it in `rest`
// (its top bit worth half a unit).  Returns true on a carry out of 64 bits.
inline bool round_to_nearest_even(std::uint64_t& kept, std::uint64_t rest) {
  const bool up = (rest >> 63) && ((rest << 1) != 0 || (kept & 1));
  kept += up;
  return up && kept == 0;
}

// The result beyond the normal range: subnormal or zero below it, infinity
// (and an overflow) above it.
Extended80 round_and_pack_outside(bool negative, int exponent, U128 value, unsigned& faults);

// (value.high + value.low / 2^64) * 2^(exponent - 16446), value.high with
// bit 63 set, rounded to the format.
inline Extended80 round_and_pack(bool negative, int exponent, U128 value, unsigned& faults) {
  if (static_cast<unsigned>(exponent - 1) < unsigned{max_biased_exponent - 1}) [[likely]] {
    std::uint64_t high = value.high;
    if (round_to_nearest_even(high, value.low)) {
      high = integer_bit;
      exponent += 1;
      if (exponent == max_biased_exponent) return round_and_pack_outside(negative, exponent, {high, 0}, faults);
    }
    return {high, sign_exponent_word(negative, exponent)};
  }
  return round_and_pack_outside(negative, exponent, value, faults);
}

// a + b for finite non-zero operands of any signs.
inline Extended80 add_finite(Finite a, Finite b, unsigned& faults) {
  using namespace wide_integer;
  // The larger magnitude first, chosen without a branch: the two orders are
  // equally likely.  The exponents of subnormals lie below 1, down to -62;
  // the offset keeps them in order as unsigned numbers.
  constexpr int offset = 0x10000;
  const bool swap = less({static_cast<std::uint64_t>(a.exponent + offset), a.significand},
                         {static_cast<std::uint64_t>(b.exponent + offset), b.significand});
  const Finite large = swap ? b : a;
  const Finite little = swap ? a : b;
  // Both significands with 63 guard bits below them; what the smaller one
  // loses below the guard bits is kept as a sticky bit (all of it from a
  // distance of 127 on).
  const U128 big = shifted_left(widened(large.significand), 63);
  const U128 small = shifted_left(widened(little.significand), 63);
  const int distance = large.exponent - little.exponent < 127 ? large.exponent - little.exponent : 127;
  const U128 aligned = shifted_right_sticky(small, distance);
  if (large.negative == little.negative) {
    // The sum's top bit is bit 126 or, on a carry, bit 127.
    const U128 total = sum(big, aligned);
    const int carry = static_cast<int>(total.high >> 63);
    return round_and_pack(large.negative, large.exponent + carry, shifted_left(total, 1 - carry), faults);
  }
  const U128 rest = difference(big, aligned);
  if (is_zero(rest)) return {0, 0};  // exact cancellation gives +0 when rounding to nearest
  const int shift = leading_zeros(rest);
  return round_and_pack(large.negative, large.exponent + 1 - shift, shifted_left(rest, shift), faults);
}

inline Extended80 multiply_finite(Finite a, Finite b, unsigned& faults) {
  U128 value = wide_integer::product(a.significand, b.significand);
  int exponent = a.exponent + b.exponent - (exponent_bias - 1);
  if (!(value.high & integer_bit)) {
    value = wide_integer::shifted_left(value, 1);
    exponent -= 1;
  }
  return round_and_pack(a.negative != b.negative, exponent, value, faults);
}

inline Extended80 divide_finite(Finite a, Finite b, unsigned& faults) {
  // A 64-bit quotient with its top bit set: the dividend is shifted by 63 or
  // 64 places, so that its upper half stays below the divisor.
  const int shift = a.significand >= b.significand ? 63 : 64;
  const U128 dividend = wide_integer::shifted_left(wide_integer::widened(a.significand), shift);
  const auto [quotient, remainder] = wide_integer::divided(dividend, b.significand);
  // One more bit of the quotient (twice the remainder against the divisor),
  // and whether anything remains below it.
  const bool half = remainder >= b.significand - remainder;
  const std::uint64_t rest = half ? remainder - (b.significand - remainder) : 2 * remainder;
  const std::uint64_t low = (static_cast<std::uint64_t>(half) << 63) | (rest != 0);
  return round_and_pack(a.negative != b.negative, a.exponent - b.exponent - shift + significand_scale,
                        {quotient, low}, faults);
}

}  // namespace extended80_core
