// The formatter against the same digit algorithm on the x87 unit, byte for
// byte, on random values over the whole range and on the values where its
// digits are hardest: near powers of ten, half-way digits, runs of nines.
// x86-64 only: elsewhere there is no x87 unit to compare with.
#if defined(__x86_64__)
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "extended80_differential.hpp"
#include "extended_values.hpp"
#include "foundation/number_text.hpp"
#include "foundation/real48.hpp"

namespace {

#ifdef NDEBUG
constexpr int value_count = 1000000;
#else
constexpr int value_count = 100000;
#endif

long double x87_value(Extended80 x) {
  long double v = 0;
  std::memcpy(&v, &x.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &x.sign_exponent, 2);
  return v;
}

// The Extended80 nearest to 10^(8 * 2^i), i = 0..9, as x87 values.
long double x87_power_of_ten(int i) {
  static const struct {
    std::uint64_t significand;
    std::uint16_t exponent;
  } table[10] = {
      {0xBEBC200000000000, 0x4019}, {0x8E1BC9BF04000000, 0x4034}, {0x9DC5ADA82B70B59E, 0x4069},
      {0xC2781F49FFCFA6D5, 0x40D3}, {0x93BA47C980E98CE0, 0x41A8}, {0xAA7EEBFB9DF9DE8E, 0x4351},
      {0xE319A0AEA60E91C7, 0x46A3}, {0xC976758681750C17, 0x4D48}, {0x9E8B3B5DC53D5DE5, 0x5A92},
      {0xC46052028A20979B, 0x7525},
  };
  return x87_value(extended_from_bits(table[i].significand, table[i].exponent));
}

// The digit step as it ran on the x87 unit (64-bit precision, round to
// nearest, every fault masked: the control word of a Linux process).
DecimalDigits x87_decimal_digits(Extended80 x) {
  DecimalDigits d{};
  const long double value = x87_value(x);
  if (value == 0.0L) return d;
  long double a = __builtin_fabsl(value);
  const int biased = x.sign_exponent & 0x7FFF;
  const int e2 = biased != 0 ? biased - 16383 : 63 - __builtin_clzll(x.significand) - 16445;
  const std::int32_t product = e2 * 19728;
  d.exponent = product >> 16;
  int n = 17 - d.exponent;
  if (n > 4096) {
    a *= x87_power_of_ten(9);
    n -= 4096;
  } else if (n < -4096) {
    a /= x87_power_of_ten(9);
    n += 4096;
  }
  const int magnitude = n < 0 ? -n : n;
  static constexpr long double small_powers[8] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L};
  long double factor = small_powers[magnitude % 8];
  for (int i = 0; i < 10; ++i) {
    if ((magnitude / 8) & (1 << i)) factor *= x87_power_of_ten(i);
  }
  long double v = __builtin_rintl(n >= 0 ? a * factor : a / factor);
  if (v >= 1e18L) {
    v = v / 10.0L;
    d.exponent += 1;
  }
  auto digits = static_cast<std::uint64_t>(__builtin_rintl(v));
  for (int i = 17; i >= 0; --i) {
    d.digits[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  d.count = 18;
  return d;
}

class Values {
 public:
  Values() { mpfr_inits2(64, power_, scratch_, static_cast<mpfr_ptr>(nullptr)); }
  ~Values() { mpfr_clears(power_, scratch_, static_cast<mpfr_ptr>(nullptr)); }
  Values(const Values&) = delete;
  Values& operator=(const Values&) = delete;

  Extended80 next() {
    switch (random_() % 6) {
      case 0: {  // stored Real48 values, the programs' own
        Real48 r;
        const std::uint64_t bits = random_();
        for (int b = 0; b < 6; ++b) r.bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b));
        return real48_to_extended(r);
      }
      case 1: {  // any finite bit pattern, subnormals included
        const std::uint64_t m = random_();
        const auto e = static_cast<std::uint16_t>(random_() % 0x7FFF);
        return extended_from_bits(e == 0 ? m >> (random_() % 64) : m | (std::uint64_t{1} << 63),
                                  static_cast<std::uint16_t>(e | (random_() & 0x8000)));
      }
      case 2: {  // near the programs' values: differences from pi and the like
        const auto e = static_cast<std::uint16_t>(16383 - 140 + random_() % 280);
        return extended_from_bits(random_() | (std::uint64_t{1} << 63), static_cast<std::uint16_t>(e | (random_() & 0x8000)));
      }
      case 3: return near_power_of_ten();
      case 4: {  // digits that end in 5 at some place: (10m + 5) / 10^j
        const std::int64_t m = static_cast<std::int64_t>(random_() % ten_to(17));
        return quotient(10 * (m / 10) + 5, ten_to(1 + static_cast<int>(random_() % 18)));
      }
      default: {  // runs of nines: (10^k - 1) / 10^j, and one unit either side
        const int k = 1 + static_cast<int>(random_() % 18);
        const Extended80 v = quotient(ten_to(k) - 1, ten_to(static_cast<int>(random_() % 19)));
        return extended_from_bits(v.significand + (random_() % 3) - 1, v.sign_exponent);
      }
    }
  }

 private:
  // The Extended80 nearest to 10^k for any k of the range, and its neighbours.
  Extended80 near_power_of_ten() {
    const long k = static_cast<long>(random_() % 9880) - 4948;
    differential::set_mpfr_range();
    mpfr_set_ui(power_, 10, MPFR_RNDN);
    const int inexact = mpfr_pow_si(power_, power_, k, MPFR_RNDN);
    mpfr_subnormalize(power_, inexact, MPFR_RNDN);
    const Extended80 nearest = differential::from_mpfr(power_, scratch_);
    std::uint64_t m = nearest.significand + (random_() % 5) - 2;
    if (nearest.sign_exponent != 0) m |= std::uint64_t{1} << 63;
    return extended_from_bits(m, static_cast<std::uint16_t>(nearest.sign_exponent | (random_() & 0x8000)));
  }

  std::mt19937_64 random_{1985};
  mpfr_t power_, scratch_;
};

// The digit parameters of the programs' fields (widths 10, 12, 15, 20, 23, 26
// scientific; 0, 2, 16, 18 and 20 decimals) and beyond.
constexpr std::int16_t program_parameters[] = {-2, -4, -7, -12, -15, -18, 0, 2, 16, 18, 20};

TEST(NumberTextOnTheX87, DigitsAndTextsAreTheX87FormattersByteForByte) {
  Values values;
  std::mt19937 pick(23);
  int differing = 0;
  for (int i = 0; i < value_count && differing < 10; ++i) {
    const Extended80 x = values.next();
    const DecimalDigits soft = decimal_digits(x), x87 = x87_decimal_digits(x);
    const bool same_digits = soft.count == x87.count && soft.exponent == x87.exponent &&
                             std::memcmp(soft.digits, x87.digits, static_cast<std::size_t>(soft.count)) == 0;
    EXPECT_TRUE(same_digits) << testing::PrintToString(x) << ": " << std::string(soft.digits, 18) << " E"
                             << soft.exponent << " vs " << std::string(x87.digits, 18) << " E" << x87.exponent;
    const std::int16_t ps[] = {program_parameters[pick() % std::size(program_parameters)],
                               static_cast<std::int16_t>(static_cast<int>(pick() % 51) - 25)};
    for (std::int16_t p : ps) {
      const std::string text(real_to_text(x, p).view());
      const std::string reference(digits_to_text(x87, x87_value(x) < 0.0L, p).view());
      EXPECT_EQ(text, reference) << testing::PrintToString(x) << " p " << p;
      differing += text != reference;
    }
    differing += !same_digits;
  }
}

}  // namespace
#endif
