// The arithmetic of Extended80 in integers.
//
// Every operation unpacks its operands, settles the special cases (NaNs,
// infinities, zeros), computes the exact result or enough of it (the 64 bits
// of the significand, then at least one more bit and a sticky bit that tells
// whether anything non-zero lies below), and hands it to round_and_pack, the
// one place where results are rounded.
#include "foundation/extended80.hpp"

#include "foundation/runtime_error.hpp"

namespace {

__extension__ typedef unsigned __int128 U128;

constexpr int max_biased_exponent = 0x7FFF;
constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;
// The x87's default NaN ("indefinite"): the result of an invalid operation
// on operands that are not NaNs.
constexpr Extended80 default_nan{0xC000000000000000, 0xFFFF};

enum class Kind { zero, finite, infinity, nan, refused };

// A finite non-zero value is significand * 2^(exponent - 16446) with bit 63
// of the significand set; the exponent is the biased one it would have in
// the format, and may lie below 1 for a subnormal.
struct Unpacked {
  Kind kind;
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Unpacked unpack(Extended80 x) {
  const bool negative = (x.sign_exponent & 0x8000) != 0;
  const int e = x.sign_exponent & 0x7FFF;
  const std::uint64_t m = x.significand;
  if (e == max_biased_exponent) {
    if (!(m & integer_bit)) return {Kind::refused, negative, e, m};  // pseudo-infinity, pseudo-NaN
    return {(m << 1) == 0 ? Kind::infinity : Kind::nan, negative, e, m};
  }
  if (e == 0) {
    if (m == 0) return {Kind::zero, negative, 0, 0};
    // Subnormal, or pseudo-subnormal (integer bit set): both on the scale of
    // exponent 1.
    const int shift = __builtin_clzll(m);
    return {Kind::finite, negative, 1 - shift, m << shift};
  }
  if (!(m & integer_bit)) return {Kind::refused, negative, e, m};  // unnormal
  return {Kind::finite, negative, e, m};
}

constexpr Extended80 pack(bool negative, int biased_exponent, std::uint64_t significand) {
  return Extended80{significand, static_cast<std::uint16_t>(biased_exponent | (negative ? 0x8000 : 0))};
}

constexpr Extended80 infinity(bool negative) { return pack(negative, max_biased_exponent, integer_bit); }
constexpr Extended80 zero(bool negative) { return pack(negative, 0, 0); }

Extended80 quieted(Extended80 nan) { return Extended80{nan.significand | quiet_bit, nan.sign_exponent}; }
bool signalling(Extended80 nan) { return !(nan.significand & quiet_bit); }

// A NaN operand gives a NaN result: the quiet NaN when one operand is quiet
// and the other signalling, otherwise the one with the larger significand,
// quieted.  A signalling NaN is an invalid operation.
Extended80 nan_result(Extended80 a, Unpacked ua, Extended80 b, Unpacked ub, unsigned& faults) {
  if (ua.kind == Kind::refused || ub.kind == Kind::refused) {
    faults |= fault::invalid;
    return default_nan;
  }
  const bool a_nan = ua.kind == Kind::nan, b_nan = ub.kind == Kind::nan;
  if ((a_nan && signalling(a)) || (b_nan && signalling(b))) faults |= fault::invalid;
  if (a_nan && b_nan) {
    if (signalling(a) != signalling(b)) return quieted(signalling(a) ? b : a);
    if (a.significand != b.significand) return quieted(a.significand > b.significand ? a : b);
    return quieted(a.sign_exponent < b.sign_exponent ? a : b);
  }
  return quieted(a_nan ? a : b);
}

Extended80 invalid_result(unsigned& faults) {
  faults |= fault::invalid;
  return default_nan;
}

// Adds one unit in the last place to `kept` when the bits below it, `rest`
// (the first of them worth half a unit), are more than half a unit, or
// exactly half and `kept` is odd.  Returns true on a carry out of 64 bits.
bool round_to_nearest_even(std::uint64_t& kept, std::uint64_t rest) {
  const bool up = (rest >> 63) && ((rest << 1) != 0 || (kept & 1));
  if (!up) return false;
  kept += 1;
  return kept == 0;
}

// The value (high + low / 2^64) * 2^(exponent - 16446), high with its bit 63
// set, rounded to the format: subnormal below exponent 1, infinity (and an
// overflow) at or beyond the top.  `low` holds the bits below the
// significand, the lowest of them a sticky bit for anything further down.
Extended80 round_and_pack(bool negative, int exponent, std::uint64_t high, std::uint64_t low, unsigned& faults) {
  if (exponent < 1) {
    const int shift = 1 - exponent;
    if (shift >= 128) {
      low = (high | low) != 0;
      high = 0;
    } else {
      const U128 value = (static_cast<U128>(high) << 64) | low;
      const U128 kept = value >> shift;
      const bool lost = (value << (128 - shift)) != 0;
      high = static_cast<std::uint64_t>(kept >> 64);
      low = static_cast<std::uint64_t>(kept) | lost;
    }
    exponent = 0;
    round_to_nearest_even(high, low);
    if (high & integer_bit) exponent = 1;  // rounded up to the smallest normal value
    return pack(negative, exponent, high);
  }
  if (round_to_nearest_even(high, low)) {
    high = integer_bit;
    exponent += 1;
  }
  if (exponent >= max_biased_exponent) {
    faults |= fault::overflow;
    return infinity(negative);
  }
  return pack(negative, exponent, high);
}

// A 128-bit value with its top bit set, rounded: the upper half is the
// significand, the lower half the bits below.
Extended80 round_and_pack(bool negative, int exponent, U128 value, unsigned& faults) {
  return round_and_pack(negative, exponent, static_cast<std::uint64_t>(value >> 64),
                        static_cast<std::uint64_t>(value), faults);
}

int leading_zeros(U128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? __builtin_clzll(high) : 64 + __builtin_clzll(static_cast<std::uint64_t>(v));
}

// |a| + |b| or |a| - |b| for finite non-zero a and b with |a| >= |b|, the
// sign being a's.
Extended80 add_magnitudes(Unpacked a, Unpacked b, bool subtract, unsigned& faults) {
  // Both significands with 63 guard bits below them; b's shifted bits that
  // fall out below the guard bits are kept as a sticky bit.
  const U128 big = static_cast<U128>(a.significand) << 63;
  U128 small = static_cast<U128>(b.significand) << 63;
  const int distance = a.exponent - b.exponent;
  if (distance >= 127) {
    small = 1;
  } else if (distance > 0) {
    const bool lost = (small << (128 - distance)) != 0;
    small = (small >> distance) | lost;
  }
  const U128 result = subtract ? big - small : big + small;
  if (result == 0) return zero(false);  // exact cancellation gives +0 when rounding to nearest
  const int shift = leading_zeros(result);
  return round_and_pack(a.negative, a.exponent + 1 - shift, result << shift, faults);
}

Extended80 add_signed(Extended80 a, Extended80 b, bool negate_b, unsigned& faults) {
  const Unpacked ua = unpack(a);
  Unpacked ub = unpack(b);
  if (ua.kind >= Kind::nan || ub.kind >= Kind::nan) return nan_result(a, ua, b, ub, faults);
  ub.negative ^= negate_b;
  if (ua.kind == Kind::infinity || ub.kind == Kind::infinity) {
    if (ua.kind == Kind::infinity && ub.kind == Kind::infinity && ua.negative != ub.negative) {
      return invalid_result(faults);
    }
    return infinity(ua.kind == Kind::infinity ? ua.negative : ub.negative);
  }
  if (ua.kind == Kind::zero && ub.kind == Kind::zero) return zero(ua.negative && ub.negative);
  if (ub.kind == Kind::zero) return round_and_pack(ua.negative, ua.exponent, ua.significand, 0, faults);
  if (ua.kind == Kind::zero) return round_and_pack(ub.negative, ub.exponent, ub.significand, 0, faults);
  const bool a_larger =
      ua.exponent > ub.exponent || (ua.exponent == ub.exponent && ua.significand >= ub.significand);
  const bool subtract = ua.negative != ub.negative;
  return a_larger ? add_magnitudes(ua, ub, subtract, faults) : add_magnitudes(ub, ua, subtract, faults);
}

// The integer square root of v (2^126 <= v < 2^128) and its remainder.
struct Root {
  std::uint64_t root;
  U128 remainder;
};

// Square roots of (t + 1) * 2^56 rounded up, for t = 64..255: a start from
// above for the iteration below, within 1 % of the root.
constexpr std::uint64_t root_estimate(std::uint64_t t) {
  if (t == 255) return std::uint64_t{1} << 32;
  const std::uint64_t v = (t + 1) << 56;
  std::uint64_t r = 0;
  for (int bit = 31; bit >= 0; --bit) {
    const std::uint64_t candidate = r | (std::uint64_t{1} << bit);
    if (candidate * candidate <= v) r = candidate;
  }
  return r * r == v ? r : r + 1;
}

struct RootTable {
  std::uint64_t entries[192];
};

constexpr RootTable make_root_table() {
  RootTable table{};
  for (int t = 64; t < 256; ++t) table.entries[t - 64] = root_estimate(static_cast<std::uint64_t>(t));
  return table;
}

constexpr RootTable root_table = make_root_table();

Root integer_square_root(U128 v) {
  // The root of the upper 64 bits by Newton's iteration from above, which
  // decreases to the floor of the root; then one step on all 128 bits, which
  // lands on the floor or one above it; then the exact remainder settles it.
  const auto high = static_cast<std::uint64_t>(v >> 64);
  std::uint64_t y = root_table.entries[(high >> 56) - 64];
  for (;;) {
    const std::uint64_t next = (y + high / y) / 2;
    if (next >= y) break;
    y = next;
  }
  const U128 start = static_cast<U128>(y) << 32;
  U128 r = (start + v / start) / 2;
  if (r > ~std::uint64_t{0}) r = ~std::uint64_t{0};
  auto root = static_cast<std::uint64_t>(r);
  while (static_cast<U128>(root) * root > v) --root;
  U128 remainder = v - static_cast<U128>(root) * root;
  while (remainder > 2 * static_cast<U128>(root)) {
    remainder -= 2 * static_cast<U128>(root) + 1;
    ++root;
  }
  return {root, remainder};
}

}  // namespace

Extended80 extended_add(Extended80 a, Extended80 b, unsigned& faults) { return add_signed(a, b, false, faults); }

Extended80 extended_subtract(Extended80 a, Extended80 b, unsigned& faults) {
  return add_signed(a, b, true, faults);
}

Extended80 extended_multiply(Extended80 a, Extended80 b, unsigned& faults) {
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (ua.kind >= Kind::nan || ub.kind >= Kind::nan) return nan_result(a, ua, b, ub, faults);
  const bool negative = ua.negative != ub.negative;
  if (ua.kind == Kind::infinity || ub.kind == Kind::infinity) {
    if (ua.kind == Kind::zero || ub.kind == Kind::zero) return invalid_result(faults);
    return infinity(negative);
  }
  if (ua.kind == Kind::zero || ub.kind == Kind::zero) return zero(negative);
  U128 product = static_cast<U128>(ua.significand) * ub.significand;
  int exponent = ua.exponent + ub.exponent - 16382;
  if (!(product >> 127)) {
    product <<= 1;
    exponent -= 1;
  }
  return round_and_pack(negative, exponent, product, faults);
}

Extended80 extended_divide(Extended80 a, Extended80 b, unsigned& faults) {
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (ua.kind >= Kind::nan || ub.kind >= Kind::nan) return nan_result(a, ua, b, ub, faults);
  const bool negative = ua.negative != ub.negative;
  if (ua.kind == Kind::infinity) return ub.kind == Kind::infinity ? invalid_result(faults) : infinity(negative);
  if (ub.kind == Kind::infinity) return zero(negative);
  if (ub.kind == Kind::zero) {
    if (ua.kind == Kind::zero) return invalid_result(faults);
    faults |= fault::divide_by_zero;
    return infinity(negative);
  }
  if (ua.kind == Kind::zero) return zero(negative);
  // A 64-bit quotient with its top bit set: the dividend is shifted by 63 or
  // 64 places, so that the upper half stays below the divisor.
  const int shift = ua.significand >= ub.significand ? 63 : 64;
  const U128 dividend = static_cast<U128>(ua.significand) << shift;
  const auto quotient = static_cast<std::uint64_t>(dividend / ub.significand);
  const U128 remainder = dividend - static_cast<U128>(quotient) * ub.significand;
  // One more bit of the quotient, and whether anything remains below it.
  U128 twice = remainder << 1;
  const bool half = twice >= ub.significand;
  if (half) twice -= ub.significand;
  const std::uint64_t low = (static_cast<std::uint64_t>(half) << 63) | (twice != 0);
  return round_and_pack(negative, ua.exponent - ub.exponent - shift + 16446, quotient, low, faults);
}

Extended80 extended_square_root(Extended80 a, unsigned& faults) {
  const Unpacked ua = unpack(a);
  if (ua.kind >= Kind::nan) return nan_result(a, ua, a, ua, faults);
  if (ua.kind == Kind::zero) return a;
  if (ua.negative) return invalid_result(faults);
  if (ua.kind == Kind::infinity) return a;
  // a = m * 2^(e - 16446); with m shifted by 63 or 64 places to make the
  // power of two even, the root of the 127- or 128-bit integer has 64 bits.
  const int power = ua.exponent - 16446;
  const int shift = (power - 63) % 2 == 0 ? 63 : 64;
  const Root r = integer_square_root(static_cast<U128>(ua.significand) << shift);
  // The next bit is 1 when the remainder exceeds the root (root + 1/2 is
  // never the exact root); the sticky bit when anything remains.
  const std::uint64_t low =
      (static_cast<std::uint64_t>(r.remainder > r.root) << 63) | static_cast<std::uint64_t>(r.remainder != 0);
  return round_and_pack(false, (power - shift) / 2 + 16446, r.root, low, faults);
}

Extended80 extended_round_to_integer(Extended80 a, unsigned& faults) {
  const Unpacked ua = unpack(a);
  if (ua.kind >= Kind::nan) return nan_result(a, ua, a, ua, faults);
  if (ua.kind != Kind::finite) return a;
  const int fraction_bits = 16383 + 63 - ua.exponent;
  if (fraction_bits <= 0) return pack(ua.negative, ua.exponent, ua.significand);
  std::uint64_t kept = 0, rest = 0;
  if (fraction_bits < 64) {
    kept = ua.significand >> fraction_bits;
    rest = ua.significand << (64 - fraction_bits);
  } else if (fraction_bits == 64) {
    rest = ua.significand;
  } else {
    rest = 1;  // below one half: only sticky
  }
  if (round_to_nearest_even(kept, rest)) return pack(ua.negative, 16383 + 64, integer_bit);
  if (kept == 0) return zero(ua.negative);
  const int shift = __builtin_clzll(kept);
  return pack(ua.negative, 16383 + 63 - shift, kept << shift);
}

void arithmetic_fault(unsigned faults) {
  const int code = (faults & fault::invalid) ? 207 : (faults & fault::divide_by_zero) ? 200 : 205;
  raise_runtime_error_at(code, __builtin_return_address(0));
}
