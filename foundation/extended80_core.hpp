// The inner steps of the Extended80 arithmetic, inline for the operations'
// common case (normal operands, normal result); foundation/extended80.cpp
// holds the rest.
//
// A finite non-zero value is unpacked as significand * 2^(exponent - 16446)
// with bit 63 of the significand set; the exponent is the biased one it
// would have in the format, and lies below 1 for a subnormal.  Each
// operation computes the 64 bits of the significand and the bits below them
// (at least one more bit and a sticky bit that tells whether anything
// non-zero lies further down) and hands them to round_and_pack, the one
// place where results are rounded.
#pragma once

#include <cstdint>

struct Extended80;

namespace extended80_core {

__extension__ typedef unsigned __int128 U128;

constexpr int max_biased_exponent = 0x7FFF;
constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;

struct Finite {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

// Biased exponent 1..0x7FFE with the integer bit set.
constexpr bool is_normal(std::uint16_t sign_exponent, std::uint64_t significand) {
  return static_cast<unsigned>((sign_exponent & 0x7FFF) - 1) < 0x7FFEu && (significand & integer_bit);
}

constexpr Finite unpack_normal(std::uint16_t sign_exponent, std::uint64_t significand) {
  return {(sign_exponent & 0x8000) != 0, sign_exponent & 0x7FFF, significand};
}

constexpr std::uint16_t sign_exponent_word(bool negative, int biased_exponent) {
  return static_cast<std::uint16_t>(biased_exponent | (negative ? 0x8000 : 0));
}

// Rounds `kept` to nearest, ties to even, given the bits below it in `rest`
// (its top bit worth half a unit).  Returns true on a carry out of 64 bits.
inline bool round_to_nearest_even(std::uint64_t& kept, std::uint64_t rest) {
  const bool up = (rest >> 63) && ((rest << 1) != 0 || (kept & 1));
  kept += up;
  return up && kept == 0;
}

struct Packed {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};

// The result beyond the normal range: subnormal or zero below it, infinity
// (and an overflow) above it.
Packed round_and_pack_outside(bool negative, int exponent, std::uint64_t high, std::uint64_t low,
                              unsigned& faults);

// (high + low / 2^64) * 2^(exponent - 16446), high with bit 63 set, rounded
// to the format.
inline Packed round_and_pack(bool negative, int exponent, std::uint64_t high, std::uint64_t low, unsigned& faults) {
  if (__builtin_expect(static_cast<unsigned>(exponent - 1) < 0x7FFEu, 1)) {
    if (round_to_nearest_even(high, low)) {
      high = integer_bit;
      exponent += 1;
      if (exponent == max_biased_exponent) return round_and_pack_outside(negative, exponent, high, 0, faults);
    }
    return {high, sign_exponent_word(negative, exponent)};
  }
  return round_and_pack_outside(negative, exponent, high, low, faults);
}

inline Packed round_and_pack(bool negative, int exponent, U128 value, unsigned& faults) {
  return round_and_pack(negative, exponent, static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value),
                        faults);
}

inline int leading_zeros(U128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? __builtin_clzll(high) : 64 + __builtin_clzll(static_cast<std::uint64_t>(v));
}

// a + b for finite non-zero operands of any signs.
inline Packed add_finite(Finite a, Finite b, unsigned& faults) {
  // The larger magnitude first, chosen without a branch: the two orders are
  // equally likely.
  const U128 key_a = (static_cast<U128>(static_cast<std::uint32_t>(a.exponent + 0x10000)) << 64) | a.significand;
  const U128 key_b = (static_cast<U128>(static_cast<std::uint32_t>(b.exponent + 0x10000)) << 64) | b.significand;
  const bool swap = key_b > key_a;
  const Finite large = swap ? b : a;
  const Finite little = swap ? a : b;
  // Both significands with 63 guard bits below them; what the smaller one
  // loses below the guard bits is kept as a sticky bit (all of it from a
  // distance of 127 on).
  const U128 big = static_cast<U128>(large.significand) << 63;
  const U128 small = static_cast<U128>(little.significand) << 63;
  const int distance = large.exponent - little.exponent < 127 ? large.exponent - little.exponent : 127;
  const bool lost = (small & ((static_cast<U128>(1) << distance) - 1)) != 0;
  const U128 aligned = (small >> distance) | lost;
  if (large.negative == little.negative) {
    // The sum's top bit is bit 126 or, on a carry, bit 127.
    const U128 sum = big + aligned;
    const int carry = static_cast<int>(sum >> 127);
    return round_and_pack(large.negative, large.exponent + carry, sum << (1 - carry), faults);
  }
  const U128 difference = big - aligned;
  if (difference == 0) return {0, 0};  // exact cancellation gives +0 when rounding to nearest
  const int shift = leading_zeros(difference);
  return round_and_pack(large.negative, large.exponent + 1 - shift, difference << shift, faults);
}

inline Packed multiply_finite(Finite a, Finite b, unsigned& faults) {
  U128 product = static_cast<U128>(a.significand) * b.significand;
  int exponent = a.exponent + b.exponent - 16382;
  if (!(product >> 127)) {
    product <<= 1;
    exponent -= 1;
  }
  return round_and_pack(a.negative != b.negative, exponent, product, faults);
}

inline Packed divide_finite(Finite a, Finite b, unsigned& faults) {
  // A 64-bit quotient with its top bit set: the dividend is shifted by 63 or
  // 64 places, so that its upper half stays below the divisor.
  const int shift = a.significand >= b.significand ? 63 : 64;
  const U128 dividend = static_cast<U128>(a.significand) << shift;
  const auto quotient = static_cast<std::uint64_t>(dividend / b.significand);
  const auto remainder = static_cast<std::uint64_t>(dividend - static_cast<U128>(quotient) * b.significand);
  // One more bit of the quotient (twice the remainder against the divisor),
  // and whether anything remains below it.
  const bool half = remainder >= b.significand - remainder;
  const std::uint64_t rest = half ? remainder - (b.significand - remainder) : 2 * remainder;
  const std::uint64_t low = (static_cast<std::uint64_t>(half) << 63) | (rest != 0);
  return round_and_pack(a.negative != b.negative, a.exponent - b.exponent - shift + 16446, quotient, low, faults);
}

}  // namespace extended80_core
