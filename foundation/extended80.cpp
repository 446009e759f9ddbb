// The arithmetic of Extended80 in integers: the operations' special cases,
// the square root, the rounding to an integer, and the results beyond the
// normal range.  The common case of + - * / is inline in
// foundation/extended80_core.hpp.
#include "foundation/extended80.hpp"

#include <bit>

#include "foundation/runtime_error.hpp"

using namespace extended80_core;

namespace {

constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;
// The x87's default NaN ("indefinite"): the result of an invalid operation
// on operands that are not NaNs.
constexpr Extended80 default_nan{0xC000000000000000, 0xFFFF};

enum class Kind { zero, finite, infinity, nan, refused };

struct Unpacked {
  Kind kind;
  Finite value;  // for Kind::finite; the sign for every kind
};

Unpacked unpack(Extended80 x) {
  const bool negative = is_negative(x);
  const int e = biased_exponent(x);
  const std::uint64_t m = x.significand;
  if (e == max_biased_exponent) {
    if (!(m & integer_bit)) return {Kind::refused, {negative, e, m}};  // pseudo-infinity, pseudo-NaN
    return {(m << 1) == 0 ? Kind::infinity : Kind::nan, {negative, e, m}};
  }
  if (e == 0) {
    if (m == 0) return {Kind::zero, {negative, 0, 0}};
    // Subnormal, or pseudo-subnormal (integer bit set): both on the scale of
    // exponent 1.
    const int shift = std::countl_zero(m);
    return {Kind::finite, {negative, 1 - shift, m << shift}};
  }
  if (!(m & integer_bit)) return {Kind::refused, {negative, e, m}};  // unnormal
  return {Kind::finite, {negative, e, m}};
}

constexpr Extended80 infinity(bool negative) {
  return Extended80{integer_bit, sign_exponent_word(negative, max_biased_exponent)};
}
constexpr Extended80 zero(bool negative) { return Extended80{0, sign_exponent_word(negative, 0)}; }

Extended80 quieted(Extended80 nan) { return Extended80{nan.significand | quiet_bit, nan.sign_exponent}; }
bool signalling(Extended80 nan) { return !(nan.significand & quiet_bit); }

// A NaN operand gives a NaN result: the quiet NaN when one operand is quiet
// and the other signalling, otherwise the one with the larger significand,
// quieted.  A signalling NaN is an invalid operation, and so is an encoding
// the x87 refuses.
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

bool is_special(Unpacked u) { return u.kind >= Kind::nan; }

// The integer square root of v (2^126 <= v < 2^128) and its remainder.
struct Root {
  std::uint64_t root;
  U128 remainder;
};

// sqrt((t + 1/2) * 2^54) for t = 256..1023: the root of a 64-bit number
// whose upper 10 bits are t, to within 2^-10.
constexpr std::uint32_t root_estimate(std::uint64_t t) {
  const std::uint64_t v = (2 * t + 1) << 53;
  std::uint64_t r = 0;
  for (int bit = 31; bit >= 0; --bit) {
    const std::uint64_t candidate = r | (std::uint64_t{1} << bit);
    if (candidate * candidate <= v) r = candidate;
  }
  return static_cast<std::uint32_t>(r);
}

struct RootTable {
  std::uint32_t entries[768];
};

constexpr RootTable make_root_table() {
  RootTable table{};
  for (int t = 256; t < 1024; ++t) table.entries[t - 256] = root_estimate(static_cast<std::uint64_t>(t));
  return table;
}

constexpr RootTable root_table = make_root_table();

Root integer_square_root(U128 v) {
  using namespace wide_integer;
  // y, the root of the upper 64 bits, from the table and two steps of
  // Newton's iteration (2^-10, 2^-21, then 2^-43: the floor of the root or
  // one above), made the floor.  Then one step on all 128 bits, from
  // s = y * 2^32 below the root: s + (v - s^2) / (2s), in which v - s^2 is
  // (upper bits - y^2) * 2^64 + the lower bits and the division by 2s is one
  // 64-bit division by y.  That lands within a few units, mostly above the
  // root; the exact remainder settles it, the correction going down, and
  // then up only if the remainder says so.
  const std::uint64_t high = v.high;
  std::uint64_t y = root_table.entries[(high >> 54) - 256];
  y = (y + high / y) / 2;
  y = (y + high / y) / 2;
  if (y > 0xFFFFFFFF) y = 0xFFFFFFFF;  // 2^32, one above, would square beyond 64 bits
  while (y * y > high) --y;
  // high - y^2 <= 2y < 2^33: (v - s^2) / 2^33 has 64 bits.
  const std::uint64_t step = (((high - y * y) << 31) | (v.low >> 33)) / y;
  const std::uint64_t start = y << 32;
  std::uint64_t root = step > ~start ? ~std::uint64_t{0} : start + step;
  while (less(v, product(root, root))) --root;
  U128 remainder = difference(v, product(root, root));
  const auto twice = [](std::uint64_t x) { return U128{x >> 63, x << 1}; };
  while (less(twice(root), remainder)) {
    remainder = difference(remainder, sum(twice(root), widened(1)));
    ++root;
  }
  return {root, remainder};
}

// (value.high + value.low / 2^64) / 2^shift (shift >= 1) rounded to an
// integer, to nearest, ties to even: what falls out is kept as a sticky bit.  The rounding of the results
// below the normal range and of the rounding to an integer.
std::uint64_t rounded_shift(U128 value, int shift) {
  const U128 kept = wide_integer::shifted_right_sticky(value, shift);
  std::uint64_t high = kept.high;
  round_to_nearest_even(high, kept.low);
  return high;
}

}  // namespace

Extended80 extended80_core::round_and_pack_outside(bool negative, int exponent, U128 value, unsigned& faults) {
  if (exponent >= max_biased_exponent) {
    faults |= fault::overflow;
    return {integer_bit, sign_exponent_word(negative, max_biased_exponent)};
  }
  // Below the normal range: rounded on the scale of exponent 1.
  const std::uint64_t high = rounded_shift(value, 1 - exponent);
  // Rounded up to the smallest normal value, the integer bit is set and the
  // exponent is 1.
  return {high, sign_exponent_word(negative, (high & integer_bit) ? 1 : 0)};
}

Extended80 extended_add_special(Extended80 a, Extended80 b, bool subtract, unsigned& faults) {
  const Unpacked ua = unpack(a);
  Unpacked ub = unpack(b);
  if (is_special(ua) || is_special(ub)) return nan_result(a, ua, b, ub, faults);
  ub.value.negative ^= subtract;
  if (ua.kind == Kind::infinity || ub.kind == Kind::infinity) {
    if (ua.kind == Kind::infinity && ub.kind == Kind::infinity && ua.value.negative != ub.value.negative) {
      return invalid_result(faults);
    }
    return infinity(ua.kind == Kind::infinity ? ua.value.negative : ub.value.negative);
  }
  if (ua.kind == Kind::zero && ub.kind == Kind::zero) return zero(ua.value.negative && ub.value.negative);
  const auto alone = [&](Finite f) { return round_and_pack(f.negative, f.exponent, {f.significand, 0}, faults); };
  if (ub.kind == Kind::zero) return alone(ua.value);
  if (ua.kind == Kind::zero) return alone(ub.value);
  return add_finite(ua.value, ub.value, faults);
}

Extended80 extended_multiply_special(Extended80 a, Extended80 b, unsigned& faults) {
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (is_special(ua) || is_special(ub)) return nan_result(a, ua, b, ub, faults);
  const bool negative = ua.value.negative != ub.value.negative;
  if (ua.kind == Kind::infinity || ub.kind == Kind::infinity) {
    if (ua.kind == Kind::zero || ub.kind == Kind::zero) return invalid_result(faults);
    return infinity(negative);
  }
  if (ua.kind == Kind::zero || ub.kind == Kind::zero) return zero(negative);
  return multiply_finite(ua.value, ub.value, faults);
}

Extended80 extended_divide_special(Extended80 a, Extended80 b, unsigned& faults) {
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (is_special(ua) || is_special(ub)) return nan_result(a, ua, b, ub, faults);
  const bool negative = ua.value.negative != ub.value.negative;
  if (ua.kind == Kind::infinity) return ub.kind == Kind::infinity ? invalid_result(faults) : infinity(negative);
  if (ub.kind == Kind::infinity) return zero(negative);
  if (ub.kind == Kind::zero) {
    if (ua.kind == Kind::zero) return invalid_result(faults);
    faults |= fault::divide_by_zero;
    return infinity(negative);
  }
  if (ua.kind == Kind::zero) return zero(negative);
  return divide_finite(ua.value, ub.value, faults);
}

Extended80 extended_square_root(Extended80 a, unsigned& faults) {
  const Unpacked ua = unpack(a);
  if (is_special(ua)) return nan_result(a, ua, a, ua, faults);
  if (ua.kind == Kind::zero) return a;
  if (ua.value.negative) return invalid_result(faults);
  if (ua.kind == Kind::infinity) return a;
  // a = m * 2^(e - 16446); with m shifted by 63 or 64 places to make the
  // power of two even, the root of the 127- or 128-bit integer has 64 bits.
  const int power = ua.value.exponent - significand_scale;
  const int shift = (power - 63) % 2 == 0 ? 63 : 64;
  const Root r = integer_square_root(wide_integer::shifted_left(wide_integer::widened(ua.value.significand), shift));
  // The next bit is 1 when the remainder exceeds the root (root + 1/2 is
  // never the exact root); the sticky bit when anything remains.
  const bool above_half = wide_integer::less(wide_integer::widened(r.root), r.remainder);
  const std::uint64_t low =
      (static_cast<std::uint64_t>(above_half) << 63) | static_cast<std::uint64_t>(!wide_integer::is_zero(r.remainder));
  return round_and_pack(false, (power - shift) / 2 + significand_scale, {r.root, low}, faults);
}

Extended80 extended_round_to_integer(Extended80 a, unsigned& faults) {
  const Unpacked ua = unpack(a);
  if (is_special(ua)) return nan_result(a, ua, a, ua, faults);
  if (ua.kind != Kind::finite) return a;
  const Finite f = ua.value;
  const int fraction_bits = significand_scale - f.exponent;
  if (fraction_bits <= 0) return Extended80{f.significand, sign_exponent_word(f.negative, f.exponent)};
  const std::uint64_t integer = rounded_shift({f.significand, 0}, fraction_bits);
  return integer == 0 ? zero(f.negative) : integer_value(f.negative, integer);
}

void arithmetic_fault(unsigned faults) {
  const int code = (faults & fault::invalid) ? 207 : (faults & fault::divide_by_zero) ? 200 : 205;
  raise_runtime_error_at(code, __builtin_return_address(0));
}
