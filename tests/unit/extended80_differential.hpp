// The software Extended80 against two references, bit for bit, results and
// faults alike: the x87 unit (x86-64 only, at 64-bit precision, round to
// nearest, every fault masked) and MPFR at 64-bit precision with the
// exponent range and the subnormals of the format (where the build has it:
// PI_WITH_MPFR).  Shared by the quick test in the ordinary run, the long run
// (extended80_long_test) and the outcomes that builds for other processors
// compare (tests/cross/extended80_outcomes.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#if PI_WITH_MPFR
// The functions on intmax_t (64 bits everywhere) rather than long (32 bits
// on a 32-bit processor).
#define MPFR_USE_INTMAX_T 1
#include <mpfr.h>
#endif

#include "foundation/extended80.hpp"

namespace differential {

enum class Operation { add, subtract, multiply, divide, square_root, round_to_integer, compare, widen };

inline const char* name(Operation op) {
  switch (op) {
    case Operation::add: return "add";
    case Operation::subtract: return "subtract";
    case Operation::multiply: return "multiply";
    case Operation::divide: return "divide";
    case Operation::square_root: return "square_root";
    case Operation::round_to_integer: return "round_to_integer";
    case Operation::compare: return "compare";
    case Operation::widen: return "widen";
  }
  return "?";
}

constexpr Operation all_operations[] = {Operation::add,         Operation::subtract,         Operation::multiply,
                                        Operation::divide,      Operation::square_root,      Operation::round_to_integer,
                                        Operation::compare,     Operation::widen};

// The faults the references can tell apart and the programs stop on.
constexpr unsigned compared_faults = fault::invalid | fault::divide_by_zero | fault::overflow;

// What an operation gave: the result's bits, or for comparisons the five
// answers (==, <, <=, >, >=) as bits of the significand.
struct Outcome {
  Extended80 result;
  unsigned faults;
};

inline bool same(const Outcome& x, const Outcome& y) {
  return x.result.significand == y.result.significand && x.result.sign_exponent == y.result.sign_exponent &&
         x.faults == y.faults;
}

inline std::string text(Extended80 x) {
  char t[32];
  std::snprintf(t, sizeof t, "%04X:%016llX", x.sign_exponent, static_cast<unsigned long long>(x.significand));
  return t;
}

inline std::string text(const Outcome& o) { return text(o.result) + " faults " + std::to_string(o.faults); }

inline bool is_nan_bits(Extended80 x) { return (x.sign_exponent & 0x7FFF) == 0x7FFF && (x.significand << 1) != 0; }

// ---- The operands -------------------------------------------------------

struct Operands {
  Extended80 a, b;
  std::int64_t integer = 0;  // for widen
};

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  unsigned below(unsigned n) { return static_cast<unsigned>(random_() % n); }
  bool coin() { return random_() & 1; }
  std::uint16_t sign() { return coin() ? 0x8000 : 0; }

  // A normal significand, sometimes with long runs of zeros or ones, which
  // make exact results and ties.
  std::uint64_t significand() {
    std::uint64_t m = bits();
    switch (below(8)) {
      case 6: m = ~std::uint64_t{0} - below(3); break;  // all ones: the rounding carries
      case 7: m = std::uint64_t{1} << 63 | below(3); break;  // a power of two and its neighbours
      case 0: m &= ~std::uint64_t{0} << below(64); break;  // few significant bits
      case 1: m |= (std::uint64_t{1} << below(64)) - 1; break;  // a run of ones at the bottom
      case 2: m = std::uint64_t{1} << below(64); m |= bits() >> below(64) >> 1; break;
      default: break;
    }
    return m | (std::uint64_t{1} << 63);
  }

  // Any finite value or special, weighted towards the hard places.
  Extended80 value() {
    const std::uint16_t s = sign();
    switch (below(20)) {
      case 0: return extended_from_bits(0, s);  // a zero
      case 1: return extended_from_bits(bits() >> below(64), s);  // subnormal (or zero)
      case 2: return normal(s, 1 + below(70));  // near the bottom
      case 3: return normal(s, 0x7FFE - below(70));  // near the top
      case 4: return special(s);
      case 5: case 6: case 7: case 8:
        return normal(s, 1 + below(0x7FFE));  // anywhere
      default:
        return normal(s, 16383 - 40 + below(80));  // near 1
    }
  }

  // A normal value with the biased exponent `e`, drawn before its
  // significand.  The draws of one call's arguments would come in the order
  // the compiler chooses for the processor; here they come in one order on
  // every processor, so that every build compares the same operands.
  Extended80 normal(std::uint16_t s, unsigned e) {
    return extended_from_bits(significand(), static_cast<std::uint16_t>(s | e));
  }

  Extended80 special(std::uint16_t s) {
    switch (below(4)) {
      case 0: return extended_from_bits(std::uint64_t{1} << 63, s | 0x7FFF);  // infinity
      case 1: return extended_from_bits((bits() | (std::uint64_t{3} << 62)), s | 0x7FFF);  // quiet NaN
      case 2: {  // signalling NaN
        std::uint64_t m = (bits() & ~(std::uint64_t{1} << 62)) | (std::uint64_t{1} << 63);
        if ((m << 1) == 0) m |= 1;
        return extended_from_bits(m, s | 0x7FFF);
      }
      default: return extended_from_bits(0xC000000000000000, s | 0x7FFF);  // the default NaN
    }
  }

  // b near a in the ways that make additions and subtractions hard.
  Extended80 partner_for_sum(Extended80 a) {
    const int e = a.sign_exponent & 0x7FFF;
    const std::uint16_t s = sign();
    if (e == 0 || e == 0x7FFF) return value();
    switch (below(6)) {
      case 0: {  // one unit apart, or a few: massive cancellation
        std::uint64_t m = a.significand + (bits() % 5) - 2;
        if (!(m >> 63)) m = a.significand;
        return extended_from_bits(m, static_cast<std::uint16_t>(s | e));
      }
      case 1: {  // just at and around the last place and the bit below it
        const int be = e - 62 - static_cast<int>(below(5));
        if (be < 1) return value();
        return extended_from_bits(significand(), static_cast<std::uint16_t>(s | be));
      }
      case 2: {  // far below: only a sticky bit
        const int be = e - 64 - static_cast<int>(below(100));
        if (be < 1) return extended_from_bits(bits() >> below(64), s);
        return extended_from_bits(significand(), static_cast<std::uint16_t>(s | be));
      }
      case 3: return extended_from_bits(a.significand, static_cast<std::uint16_t>(s | e));  // equal magnitude
      default: {
        const int be = e - static_cast<int>(below(70)) + 3;
        if (be < 1 || be > 0x7FFE) return value();
        return extended_from_bits(significand(), static_cast<std::uint16_t>(s | be));
      }
    }
  }

  // Significands of few bits whose product has 64, 65 or 66 bits: exact
  // products and ties.  Exponents near the edges make the overflows and the
  // subnormal results.
  Operands product_case() {
    const int k = 1 + static_cast<int>(below(63));
    const std::uint64_t x = (bits() >> (64 - k)) | (std::uint64_t{1} << (k - 1)) | 1;
    const int l = 64 - k + static_cast<int>(below(3));
    const std::uint64_t y = l >= 64 ? (bits() | (std::uint64_t{1} << 63) | 1)
                                    : ((bits() >> (64 - l)) | (std::uint64_t{1} << (l - 1)) | 1);
    const int ea = static_cast<int>(below(0x7FFE)) + 1;
    if (below(4) == 0) return {value(), value()};
    if (below(4) == 0) {  // all ones times a power of two: carries into the next binade
      const std::uint64_t ones = ~std::uint64_t{0} - below(2);
      const int e = below(2) ? 0x7FFE + 16382 - ea : 16383 - ea - static_cast<int>(below(66));
      return {extended_from_bits(ones, static_cast<std::uint16_t>(sign() | ea)),
              extended_from_bits(std::uint64_t{1} << 63, static_cast<std::uint16_t>(sign() | (e < 1 ? 1 : e > 0x7FFE ? 0x7FFE : e)))};
    }
    int eb;
    switch (below(3)) {
      case 0: eb = 0x7FFE + 16382 - ea + static_cast<int>(below(8)) - 4; break;  // near the top
      case 1: eb = 16382 - ea - static_cast<int>(below(80)) + 10; break;  // near the bottom
      default: eb = 16383 + static_cast<int>(below(40)) - 20; break;
    }
    if (eb < 1) eb = 1;
    if (eb > 0x7FFE) eb = 0x7FFE;
    return {extended_from_bits(x << __builtin_clzll(x), static_cast<std::uint16_t>(sign() | ea)),
            extended_from_bits(y << __builtin_clzll(y), static_cast<std::uint16_t>(sign() | eb))};
  }

  // a = b * q exactly for a short q (exact quotients), or one unit off.
  Operands quotient_case() {
    const int k = 1 + static_cast<int>(below(32));
    const std::uint64_t q = (bits() >> (64 - k)) | (std::uint64_t{1} << (k - 1));
    const int l = 64 - k;
    const std::uint64_t d = (bits() >> (64 - l)) | (std::uint64_t{1} << (l - 1));
    std::uint64_t p = q * d;  // at most 64 bits
    const int shift = __builtin_clzll(p);
    p <<= shift;
    const int wobble = static_cast<int>(below(3)) - 1;
    if (p + wobble >= (std::uint64_t{1} << 63)) p += wobble;
    const int eb = static_cast<int>(below(0x7FFE)) + 1;
    int ea = eb + static_cast<int>(below(30)) - 15;
    if (below(4) == 0) ea = coin() ? eb + 16383 - static_cast<int>(below(4)) : eb - 16383 + static_cast<int>(below(70));
    if (ea < 1) ea = 1;
    if (ea > 0x7FFE) ea = 0x7FFE;
    return {extended_from_bits(p, static_cast<std::uint16_t>(sign() | ea)),
            extended_from_bits(d << __builtin_clzll(d), static_cast<std::uint16_t>(sign() | eb))};
  }

  // Squares of short roots, one unit off them, and values whose root lies
  // near the half-way point between two 64-bit significands.
  Extended80 root_case() {
    const int e = static_cast<int>(below(0x7FFE)) + 1;
    switch (below(3)) {
      case 0: {
        const int k = 1 + static_cast<int>(below(32));
        const std::uint64_t r = (bits() >> (64 - k)) | (std::uint64_t{1} << (k - 1));
        std::uint64_t m = r * r;
        m <<= __builtin_clzll(m);
        const int wobble = static_cast<int>(below(3)) - 1;
        if (m + wobble >= (std::uint64_t{1} << 63)) m += wobble;
        return extended_from_bits(m, static_cast<std::uint16_t>(e));
      }
      case 1: {
        // (m + 1/2)^2 = m^2 + m + 1/4 for a 64-bit m: its upper 64 bits.
        const std::uint64_t m = bits() | (std::uint64_t{1} << 63);
        const wide_integer::U128 square = wide_integer::sum(wide_integer::product(m, m), wide_integer::widened(m));
        const auto high = square.high + (bits() % 3) - 1;
        return extended_from_bits(high | (std::uint64_t{1} << 63), static_cast<std::uint16_t>(e));
      }
      default: return value();
    }
  }

  // Values near integers and half-integers, for the rounding to an integer.
  Extended80 integer_case() {
    const int e = 16383 + static_cast<int>(below(70)) - 3;
    std::uint64_t m = significand();
    const int fraction_bits = 16383 + 63 - e;
    if (fraction_bits > 0 && fraction_bits < 64 && coin()) {
      const std::uint64_t mask = (std::uint64_t{1} << fraction_bits) - 1;
      const std::uint64_t half = std::uint64_t{1} << (fraction_bits - 1);
      m = (m & ~mask) | (coin() ? half : half + (bits() % 3) - 1);
      m |= std::uint64_t{1} << 63;
    }
    return extended_from_bits(m, static_cast<std::uint16_t>(sign() | e));
  }

  Operands operands(Operation op) {
    switch (op) {
      case Operation::add:
      case Operation::subtract: {
        const Extended80 a = value();
        return below(4) == 0 ? Operands{a, value()} : Operands{a, partner_for_sum(a)};
      }
      case Operation::multiply: return below(2) == 0 ? product_case() : Operands{value(), value()};
      case Operation::divide: return below(2) == 0 ? quotient_case() : Operands{value(), value()};
      case Operation::square_root: {
        Extended80 a = below(4) == 0 ? value() : root_case();
        return {a, a};
      }
      case Operation::round_to_integer: {
        Extended80 a = below(4) == 0 ? value() : integer_case();
        return {a, a};
      }
      case Operation::compare: {
        const Extended80 a = value();
        return below(2) == 0 ? Operands{a, value()} : Operands{a, partner_for_sum(a)};
      }
      case Operation::widen: {
        Operands o{};
        o.integer = static_cast<std::int64_t>(bits() >> below(64));
        if (coin()) o.integer = -o.integer;
        if (below(64) == 0) o.integer = INT64_MIN;
        return o;
      }
    }
    return {};
  }

 private:
  std::mt19937_64 random_;
};

// ---- The software under test ---------------------------------------------

inline unsigned comparisons(Extended80 a, Extended80 b) {
  return (a == b) | (a < b) << 1 | (a <= b) << 2 | (a > b) << 3 | (a >= b) << 4;
}

inline Outcome software(Operation op, const Operands& o) {
  Outcome out{{}, 0};
  switch (op) {
    case Operation::add: out.result = extended_add(o.a, o.b, out.faults); break;
    case Operation::subtract: out.result = extended_subtract(o.a, o.b, out.faults); break;
    case Operation::multiply: out.result = extended_multiply(o.a, o.b, out.faults); break;
    case Operation::divide: out.result = extended_divide(o.a, o.b, out.faults); break;
    case Operation::square_root: out.result = extended_square_root(o.a, out.faults); break;
    case Operation::round_to_integer: out.result = extended_round_to_integer(o.a, out.faults); break;
    case Operation::compare: out.result = Extended80{comparisons(o.a, o.b), 0}; break;
    case Operation::widen: out.result = to_extended(o.integer); break;
  }
  return out;
}

// ---- The x87 unit ---------------------------------------------------------

#if defined(__x86_64__)
constexpr bool have_x87 = true;

// 64-bit precision, round to nearest, every fault masked.
inline void set_x87_control_word() {
  const std::uint16_t word = 0x037F;
  asm volatile("fldcw %0" : : "m"(word));
}

struct X87Value {
  unsigned char bytes[16];
};

inline X87Value to_x87(Extended80 x) {
  X87Value v{};
  std::memcpy(v.bytes, &x.significand, 8);
  std::memcpy(v.bytes + 8, &x.sign_exponent, 2);
  return v;
}

inline Extended80 from_x87(const X87Value& v) {
  Extended80 x;
  std::memcpy(&x.significand, v.bytes, 8);
  std::memcpy(&x.sign_exponent, v.bytes + 8, 2);
  return x;
}

// Each instruction between fnclex and fnstsw in one block, so that nothing
// else can touch the flags.
inline Outcome x87(Operation op, const Operands& o) {
  X87Value a = to_x87(o.a), b = to_x87(o.b), r{};
  std::uint16_t status = 0;
  switch (op) {
// The binary operations: st(0) = a, st(1) = b, then st(0) = a op b.
#define X87_BINARY(instruction)                                                                              \
  asm volatile("fnclex\n\tfldt %3\n\tfldt %2\n\t" instruction " %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)\n\tfnstsw %1" \
               : "=m"(r), "=m"(status)                                                                       \
               : "m"(a), "m"(b)                                                                              \
               : "st", "st(1)")
    case Operation::add: X87_BINARY("fadd"); break;
    case Operation::subtract: X87_BINARY("fsub"); break;
    case Operation::multiply: X87_BINARY("fmul"); break;
    case Operation::divide: X87_BINARY("fdiv"); break;
#undef X87_BINARY
    case Operation::square_root:
      asm volatile("fnclex\n\tfldt %2\n\tfsqrt\n\tfstpt %0\n\tfnstsw %1" : "=m"(r), "=m"(status) : "m"(a) : "st");
      break;
    case Operation::round_to_integer:
      asm volatile("fnclex\n\tfldt %2\n\tfrndint\n\tfstpt %0\n\tfnstsw %1" : "=m"(r), "=m"(status) : "m"(a) : "st");
      break;
    case Operation::compare: {
      long double x, y;
      std::memcpy(&x, a.bytes, sizeof x);
      std::memcpy(&y, b.bytes, sizeof y);
      const unsigned answers = (x == y) | (x < y) << 1 | (x <= y) << 2 | (x > y) << 3 | (x >= y) << 4;
      asm volatile("fnclex");
      return {Extended80{answers, 0}, 0};
    }
    case Operation::widen:
      asm volatile("fnclex\n\tfildll %2\n\tfstpt %0\n\tfnstsw %1" : "=m"(r), "=m"(status) : "m"(o.integer) : "st");
      break;
  }
  return {from_x87(r), status & compared_faults};
}
#else
constexpr bool have_x87 = false;
inline void set_x87_control_word() {}
inline Outcome x87(Operation, const Operands&) { return {}; }
#endif

// ---- MPFR -------------------------------------------------------------------

#if PI_WITH_MPFR
constexpr bool have_mpfr = true;

// 64-bit precision; the smallest subnormal 2^-16445 is 0.5 * 2^-16444 and the
// largest value lies below 2^16384 (MPFR counts exponents from 0.5).
inline void set_mpfr_range() {
  mpfr_set_emin(-16444);
  mpfr_set_emax(16384);
}

// An MPFR value of 64 bits within that range (subnormalized), in the
// Extended80 format; `scratch` is a 64-bit work variable.  A NaN becomes the
// default NaN.
inline Extended80 from_mpfr(mpfr_t x, mpfr_t scratch) {
  const std::uint16_t sign = mpfr_signbit(x) ? 0x8000 : 0;
  if (mpfr_nan_p(x)) return Extended80{0xC000000000000000, 0xFFFF};
  if (mpfr_inf_p(x)) return Extended80{std::uint64_t{1} << 63, static_cast<std::uint16_t>(sign | 0x7FFF)};
  if (mpfr_zero_p(x)) return Extended80{0, sign};
  const long e = mpfr_get_exp(x);
  mpfr_abs(scratch, x, MPFR_RNDN);
  mpfr_mul_2si(scratch, scratch, 64 - e, MPFR_RNDN);
  std::uint64_t m = mpfr_get_uj(scratch, MPFR_RNDN);
  long biased = e + 16382;
  if (biased <= 0) {
    m >>= 1 - biased;
    biased = 0;
  }
  return Extended80{m, static_cast<std::uint16_t>(sign | biased)};
}

class Mpfr {
 public:
  Mpfr() {
    mpfr_inits2(64, a_, b_, r_, t_, static_cast<mpfr_ptr>(nullptr));
  }
  ~Mpfr() { mpfr_clears(a_, b_, r_, t_, static_cast<mpfr_ptr>(nullptr)); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;

  // False for NaN operands: MPFR has no signalling NaNs and no payloads.
  bool can_check(Operation op, const Operands& o) const {
    if (op == Operation::widen) return true;
    const bool unary = op == Operation::square_root || op == Operation::round_to_integer;
    return !is_nan_bits(o.a) && (unary || !is_nan_bits(o.b));
  }

  Outcome compute(Operation op, const Operands& o) {
    load(a_, o.a);
    load(b_, o.b);
    mpfr_clear_flags();
    int inexact = 0;
    switch (op) {
      case Operation::add: inexact = mpfr_add(r_, a_, b_, MPFR_RNDN); break;
      case Operation::subtract: inexact = mpfr_sub(r_, a_, b_, MPFR_RNDN); break;
      case Operation::multiply: inexact = mpfr_mul(r_, a_, b_, MPFR_RNDN); break;
      case Operation::divide: inexact = mpfr_div(r_, a_, b_, MPFR_RNDN); break;
      case Operation::square_root: inexact = mpfr_sqrt(r_, a_, MPFR_RNDN); break;
      case Operation::round_to_integer: inexact = mpfr_rint(r_, a_, MPFR_RNDN); break;
      case Operation::compare: {
        const unsigned answers = mpfr_equal_p(a_, b_) | mpfr_less_p(a_, b_) << 1 | mpfr_lessequal_p(a_, b_) << 2 |
                                 mpfr_greater_p(a_, b_) << 3 | mpfr_greaterequal_p(a_, b_) << 4;
        return {Extended80{answers, 0}, 0};
      }
      case Operation::widen: inexact = mpfr_set_sj(r_, o.integer, MPFR_RNDN); break;
    }
    mpfr_subnormalize(r_, inexact, MPFR_RNDN);
    unsigned faults = 0;
    if (mpfr_nanflag_p()) faults |= fault::invalid;
    if (mpfr_divby0_p()) faults |= fault::divide_by_zero;
    if (mpfr_overflow_p()) faults |= fault::overflow;
    return {from_mpfr(r_, t_), faults};
  }

 private:
  void load(mpfr_t x, Extended80 v) {
    const int e = v.sign_exponent & 0x7FFF;
    const bool negative = (v.sign_exponent & 0x8000) != 0;
    if (e == 0x7FFF) {
      if ((v.significand << 1) != 0) {
        mpfr_set_nan(x);
      } else {
        mpfr_set_inf(x, negative ? -1 : 1);
      }
      return;
    }
    mpfr_set_uj_2exp(x, v.significand, (e == 0 ? 1 : e) - 16446, MPFR_RNDN);  // exact
    if (negative) mpfr_neg(x, x, MPFR_RNDN);
    if (v.significand == 0) mpfr_setsign(x, x, negative, MPFR_RNDN);
  }

  mpfr_t a_, b_, r_, t_;
};
#else
constexpr bool have_mpfr = false;
inline void set_mpfr_range() {}

class Mpfr {
 public:
  bool can_check(Operation, const Operands&) const { return false; }
  Outcome compute(Operation, const Operands&) { return {}; }
};
#endif

// ---- The comparison loop ------------------------------------------------------

struct Tally {
  std::uint64_t operations = 0;
  std::uint64_t x87_checked = 0, x87_mismatches = 0;
  std::uint64_t mpfr_checked = 0, mpfr_mismatches = 0;
  std::string first_mismatch;
};

// MPFR's NaN is any NaN: only the kind of the result and the faults count.
inline bool same_as_mpfr(const Outcome& soft, const Outcome& reference) {
  if (is_nan_bits(reference.result)) return is_nan_bits(soft.result) && soft.faults == reference.faults;
  return same(soft, reference);
}

inline Tally run(Operation op, std::uint64_t count, std::uint64_t seed) {
  set_x87_control_word();
  set_mpfr_range();
  Generator generator(seed);
  Mpfr mpfr;
  Tally tally;
  for (std::uint64_t i = 0; i < count; ++i) {
    const Operands o = generator.operands(op);
    const Outcome soft = software(op, o);
    Outcome soft_masked = soft;
    soft_masked.faults &= compared_faults;
    ++tally.operations;
    auto note = [&](const char* reference, const Outcome& expected) {
      if (!tally.first_mismatch.empty()) return;
      tally.first_mismatch = std::string(name(op)) + " " + text(o.a) + " " + text(o.b) + " int " +
                             std::to_string(o.integer) + ": software " + text(soft) + ", " + reference + " " +
                             text(expected);
    };
    if (have_x87) {
      const Outcome expected = x87(op, o);
      ++tally.x87_checked;
      if (!same(soft_masked, expected)) {
        ++tally.x87_mismatches;
        note("x87", expected);
      }
    }
    if (mpfr.can_check(op, o)) {
      const Outcome expected = mpfr.compute(op, o);
      ++tally.mpfr_checked;
      if (!same_as_mpfr(soft_masked, expected)) {
        ++tally.mpfr_mismatches;
        note("mpfr", expected);
      }
    }
  }
  return tally;
}

}  // namespace differential
