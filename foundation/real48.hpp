// The two number types of the suite.
//
// Real48 is the 6-byte storage type of every real variable: exponent byte
// (bias 129, 0 means zero), 39-bit fraction with a hidden leading 1, sign in
// the top bit of the last byte.  Extended80 is the 80-bit type in which every
// calculation is done, one rounding per operation, to nearest, ties to even.
//
// All arithmetic goes through Extended80 so that its representation can
// change in one place.  Today it is g++'s long double, which on x86-64 is the
// x87 double-extended format.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "foundation/runtime_error.hpp"

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "Extended80 needs long double to be the x87 80-bit format");

struct Extended80 {
  long double value = 0.0L;
};

struct Real48 {
  std::uint8_t bytes[6] = {0, 0, 0, 0, 0, 0};
};

// The bit fields of an Extended80: 64-bit significand with explicit integer
// bit, and the sign-and-exponent word (bias 16383).
struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};

inline ExtendedBits extended_bits(Extended80 x) {
  unsigned char raw[sizeof(long double)];
  std::memcpy(raw, &x.value, sizeof raw);
  ExtendedBits bits;
  std::memcpy(&bits.significand, raw, 8);
  std::memcpy(&bits.sign_exponent, raw + 8, 2);
  return bits;
}

inline Extended80 extended_from_bits(std::uint64_t significand, std::uint16_t sign_exponent) {
  unsigned char raw[sizeof(long double)] = {};
  std::memcpy(raw, &significand, 8);
  std::memcpy(raw + 8, &sign_exponent, 2);
  Extended80 x;
  std::memcpy(&x.value, raw, sizeof raw);
  return x;
}

// The Extended80 nearest to pi: significand C90FDAA22168C235, exponent 0x4000.
inline constexpr Extended80 pi_extended{0xC90FDAA22168C235p-62L};

// Exact widening.
inline Extended80 real48_to_extended(Real48 r) {
  if (r.bytes[0] == 0) return Extended80{};
  std::uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | r.bytes[i];
  fraction &= (std::uint64_t{1} << 39) - 1;
  std::uint64_t significand = (std::uint64_t{1} << 63) | (fraction << 24);
  std::uint16_t sign_exponent = static_cast<std::uint16_t>(r.bytes[0] + 16254);
  if (r.bytes[5] & 0x80) sign_exponent |= 0x8000;
  return extended_from_bits(significand, sign_exponent);
}

// Rounds to 40 significant bits, ties away from zero, by integer operations
// on the bits.  Below 2^-128 the result is zero; at 2^127 the program stops
// with run-time error 205.
inline Real48 extended_to_real48(Extended80 x) {
  ExtendedBits bits = extended_bits(x);
  int t = (bits.sign_exponent & 0x7FFF) - 16254;
  if (t <= 0) return Real48{};
  if (t >= 256) raise_runtime_error(205);
  std::uint64_t kept = bits.significand >> 24;
  if (bits.significand & (std::uint64_t{1} << 23)) kept += 1;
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
  if (bits.sign_exponent & 0x8000) r.bytes[5] |= 0x80;
  return r;
}

inline bool operator==(Real48 a, Real48 b) { return std::memcmp(a.bytes, b.bytes, 6) == 0; }

// Integers widen exactly.
inline Extended80 to_extended(std::int32_t n) { return Extended80{static_cast<long double>(n)}; }
inline Extended80 to_extended(std::int64_t n) { return Extended80{static_cast<long double>(n)}; }

// The three arithmetic faults stop the program at the faulting operation:
// invalid operation 207, division by zero 200, overflow 205.  The operands
// are always finite (a fault would have stopped the program before), so a
// non-finite result tells the fault exactly.
[[noreturn, gnu::cold]] void arithmetic_fault(long double result);

inline Extended80 checked(long double result) {
  if (__builtin_expect(!__builtin_isfinite(result), 0)) arithmetic_fault(result);
  return Extended80{result};
}

inline Extended80 operator+(Extended80 a, Extended80 b) { return checked(a.value + b.value); }
inline Extended80 operator-(Extended80 a, Extended80 b) { return checked(a.value - b.value); }
inline Extended80 operator*(Extended80 a, Extended80 b) { return checked(a.value * b.value); }
inline Extended80 operator-(Extended80 a) { return Extended80{-a.value}; }

inline Extended80 operator/(Extended80 a, Extended80 b) {
  if (__builtin_expect(b.value == 0.0L, 0)) raise_runtime_error(a.value == 0.0L ? 207 : 200);
  return checked(a.value / b.value);
}

inline Extended80 square_root(Extended80 a) {
  if (__builtin_expect(a.value < 0.0L, 0)) raise_runtime_error(207);
  return Extended80{__builtin_sqrtl(a.value)};
}

inline Extended80 absolute(Extended80 a) { return Extended80{__builtin_fabsl(a.value)}; }

inline bool operator==(Extended80 a, Extended80 b) { return a.value == b.value; }
inline bool operator<(Extended80 a, Extended80 b) { return a.value < b.value; }
inline bool operator>(Extended80 a, Extended80 b) { return a.value > b.value; }
inline bool operator<=(Extended80 a, Extended80 b) { return a.value <= b.value; }
inline bool operator>=(Extended80 a, Extended80 b) { return a.value >= b.value; }

// True when the processor has a floating-point unit (always on x86-64).
bool has_floating_point_unit();

// The floating-point settings of the whole run: 64-bit precision, round to
// nearest even.  Faults are found by testing each result (above), so the
// unit's own traps stay masked.
void set_floating_point_settings();

// Switches every fault off while a formatter runs; restores the settings and
// clears the pending flags when it goes out of scope.
class QuietFloatingPoint {
 public:
  QuietFloatingPoint();
  ~QuietFloatingPoint();
  QuietFloatingPoint(const QuietFloatingPoint&) = delete;
  QuietFloatingPoint& operator=(const QuietFloatingPoint&) = delete;

 private:
  std::uint16_t saved_control_word_;
};
