// Unsigned 128-bit integers as two 64-bit halves, and the few operations the
// Extended80 arithmetic needs of them: the full product of two 64-bit
// integers, the quotient of a 128-bit integer by a 64-bit one, shifts (one of
// them keeping what it shifts out as a sticky bit), sums, differences and
// comparisons.  Only 64-bit integers and the standard library, so that a
// processor and compiler without a 128-bit type give the same bits.
#pragma once

#include <bit>
#include <cstdint>

namespace wide_integer {

struct U128 {
  std::uint64_t high;
  std::uint64_t low;
};

constexpr U128 widened(std::uint64_t low) { return {0, low}; }

constexpr bool operator==(U128 a, U128 b) { return a.high == b.high && a.low == b.low; }

// Without a branch: the two orders are often equally likely.
constexpr bool less(U128 a, U128 b) { return (a.high < b.high) | ((a.high == b.high) & (a.low < b.low)); }

constexpr bool is_zero(U128 a) { return (a.high | a.low) == 0; }

constexpr U128 sum(U128 a, U128 b) {
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low), low};
}

// a - b modulo 2^128.
constexpr U128 difference(U128 a, U128 b) { return {a.high - b.high - (a.low < b.low), a.low - b.low}; }

// The 128-bit product a * b, from four products of 32-bit halves.
constexpr U128 product(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t half_mask = 0xFFFFFFFF;
  const std::uint64_t a_high = a >> 32, a_low = a & half_mask;
  const std::uint64_t b_high = b >> 32, b_low = b & half_mask;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_high = a_high * b_high;
  // The middle column: neither sum can exceed 64 bits.
  const std::uint64_t middle = (low_low >> 32) + (high_low & half_mask) + low_high;
  return {high_high + (high_low >> 32) + (middle >> 32), (middle << 32) | (low_low & half_mask)};
}

// a << n for n = 0..127.
constexpr U128 shifted_left(U128 a, int n) {
  if (n >= 64) return {a.low << (n - 64), 0};
  // (x >> 1) >> (63 - n) is x >> (64 - n), and 0 for n = 0.
  return {(a.high << n) | ((a.low >> 1) >> (63 - n)), a.low << n};
}

// a >> n for n = 0..127.
constexpr U128 shifted_right(U128 a, int n) {
  if (n >= 64) return {0, a.high >> (n - 64)};
  return {a.high >> n, (a.low >> n) | ((a.high << 1) << (63 - n))};
}

// a >> n for any n >= 0, with bit 0 of the result set when a bit that is
// shifted out is set: a sticky bit, so that rounding later can tell an exact
// value from one just above it.
constexpr U128 shifted_right_sticky(U128 a, int n) {
  if (n >= 128) return {0, static_cast<std::uint64_t>(!is_zero(a))};
  const U128 kept = shifted_right(a, n);
  // The bits that fall out, at the top of a 128-bit value; none for n = 0.
  const U128 lost = n == 0 ? U128{0, 0} : shifted_left(a, 128 - n);
  return {kept.high, kept.low | static_cast<std::uint64_t>(!is_zero(lost))};
}

constexpr int leading_zeros(U128 a) {
  return a.high != 0 ? std::countl_zero(a.high) : 64 + std::countl_zero(a.low);
}

struct Division {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// n / d and n % d for n.high < d, so that the quotient has 64 bits: long
// division in base 2^32 with a normalized divisor, each quotient digit
// estimated from the top digits and corrected at most twice (Knuth's
// algorithm D, as in Hacker's Delight's divlu).
constexpr Division divided(U128 n, std::uint64_t d) {
  constexpr std::uint64_t base = std::uint64_t{1} << 32;
  constexpr std::uint64_t digit_mask = base - 1;
  // The divisor's top bit set, the dividend shifted with it.
  const int s = std::countl_zero(d);
  d <<= s;
  const U128 u = shifted_left(n, s);
  const std::uint64_t d1 = d >> 32, d0 = d & digit_mask;
  const std::uint64_t u1 = u.low >> 32, u0 = u.low & digit_mask;
  // One quotient digit of (top * base + next) / d, where top < d; returns
  // the digit and leaves the remainder in top.
  const auto digit = [&](std::uint64_t& top, std::uint64_t next) {
    std::uint64_t q = top / d1;
    std::uint64_t r = top - q * d1;
    while (q >= base || q * d0 > ((r << 32) | next)) {
      q -= 1;
      r += d1;
      if (r >= base) break;
    }
    top = (top << 32) + next - q * d;  // modulo 2^64: the true remainder is below d
    return q;
  };
  std::uint64_t top = u.high;
  const std::uint64_t q1 = digit(top, u1);
  const std::uint64_t q0 = digit(top, u0);
  return {(q1 << 32) | q0, top >> s};
}

}  // namespace wide_integer
