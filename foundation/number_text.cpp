/*
 * Turns numbers, characters and strings into right-justified text. A real passes through three
 * steps: decimal_digits scales it to an 18-digit integer and a decimal exponent, digits_to_text
 * rounds that digit string and lays it out, and string_field pads it. The sign of p selects the
 * layout: p >= 0 is the number of decimals, p < 0 asks for -p significant digits and an exponent.
 * The scaling rounds at each Extended80 operation, so the order of its multiplications and
 * divisions can change the last digits.
 */
#include "foundation/number_text.hpp"

#include <algorithm>
#include <bit>

namespace {

// The Extended80 nearest to 10^(8 * 2^i), i = 0..9: significand and biased
// exponent.  10^8 and 10^16 are exact.
constexpr struct {
  std::uint64_t significand;
  std::uint16_t exponent;
} power_table[10] = {
    {0xBEBC200000000000, 0x4019},  // 10^8
    {0x8E1BC9BF04000000, 0x4034},  // 10^16
    {0x9DC5ADA82B70B59E, 0x4069},  // 10^32
    {0xC2781F49FFCFA6D5, 0x40D3},  // 10^64
    {0x93BA47C980E98CE0, 0x41A8},  // 10^128
    {0xAA7EEBFB9DF9DE8E, 0x4351},  // 10^256
    {0xE319A0AEA60E91C7, 0x46A3},  // 10^512
    {0xC976758681750C17, 0x4D48},  // 10^1024
    {0x9E8B3B5DC53D5DE5, 0x5A92},  // 10^2048
    {0xC46052028A20979B, 0x7525},  // 10^4096
};

Extended80 power_of_ten_entry(int i) {
  return extended_from_bits(power_table[i].significand, power_table[i].exponent);
}

// The formatter computes with every fault off: the faults are ignored.
Extended80 times(Extended80 a, Extended80 b) {
  unsigned ignored = 0;
  return extended_multiply(a, b, ignored);
}

Extended80 divided(Extended80 a, Extended80 b) {
  unsigned ignored = 0;
  return extended_divide(a, b, ignored);
}

Extended80 rounded_to_integer(Extended80 a) {
  unsigned ignored = 0;
  return extended_round_to_integer(a, ignored);
}

// An integral value from 0 to 2^64 - 1 as an integer.
std::uint64_t integer_value(Extended80 v) {
  // The shift drops the bits worth less than one: 10 has e = 3, and 0xA000000000000000 >> 60 is
  // 10.
  const int e = biased_exponent(v) - extended80_core::exponent_bias;
  if (v.significand == 0 || e < 0 || e > 63) return 0;
  return v.significand >> (63 - e);
}

// a * 10^n, rounded to Extended80 the way the digit algorithm fixes it.
Extended80 scale_by_power_of_ten(Extended80 a, int n) {
  // The smallest subnormal needs n = 4968, and 10^4968 is itself beyond the format, so 10^4096 is
  // applied to the value separately.
  if (n > 4096) {
    a = times(a, power_of_ten_entry(9));
    n -= 4096;
  } else if (n < -4096) {
    a = divided(a, power_of_ten_entry(9));
    n += 4096;
  }
  int magnitude = n < 0 ? -n : n;
  static constexpr std::int32_t small_powers[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  Extended80 factor = to_extended(small_powers[magnitude % 8]);
  // Each set bit picks a table entry: n = 17 leaves 10^1 as the small factor and bits = 2, entry
  // 1, giving 10 * 10^16.
  int bits = magnitude / 8;
  for (int i = 0; i < 10; ++i) {
    if (bits & (1 << i)) factor = times(factor, power_of_ten_entry(i));
  }
  return n >= 0 ? times(a, factor) : divided(a, factor);
}

// The unbiased binary exponent of a positive finite value.
int binary_exponent(Extended80 x) {
  const int biased = biased_exponent(x);
  if (biased != 0) return biased - extended80_core::exponent_bias;
  // A subnormal has no implied scale in its exponent field; its value is significand * 2^-16445,
  // so the highest set bit gives the exponent. Zero has no such bit and must not come here.
  const int top_bit = 63 - std::countl_zero(x.significand);
  return top_bit - 16445;
}

// put appends without a bound of its own; digits_to_text limits p and the exponent so that its
// longest text is 56 characters: sign, 36 digits, point, 18 decimals.
struct Text {
  NumberText result{};
  void put(char c) { result.chars[result.length++] = c; }
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
};

}  // namespace

// Scientific text takes 8 characters besides its -p digits, so width 17 gives -9 and fills the
// field exactly. Narrow widths still get two digits, wide ones at most 18.
std::int16_t scientific_digit_parameter(std::int16_t width) {
  int p = 8 - width;
  if (p > -2) p = -2;
  return static_cast<std::int16_t>(std::max(p, -18));
}

NumberText real_to_text(Extended80 x, std::int16_t p) {
  const bool negative = x < Extended80{};  // not for -0
  if (biased_exponent(x) == extended80_core::max_biased_exponent) {
    Text text;
    // Shifting out the integer bit leaves the fraction, which is zero for an infinity.
    if ((x.significand << 1) != 0) {
      text.put("NAN");
    } else {
      if (negative) text.put('-');
      text.put("INF");
    }
    return text.result;
  }
  return digits_to_text(decimal_digits(x), negative, p);
}

DecimalDigits decimal_digits(Extended80 x) {
  DecimalDigits d{};
  if (x == Extended80{}) return d;
  const Extended80 a = absolute(x);
  // 19728 / 65536 is just under log10(2), so this estimates the decimal exponent from the binary
  // one. For 1000 it gives 9 * 19728 >> 16 = 2, one too low; v is then 10^18, and the step below
  // makes it 10^17 with exponent 3.
  const std::int32_t product = binary_exponent(x) * 19728;
  d.exponent = product >> 16;
  Extended80 v = rounded_to_integer(scale_by_power_of_ten(a, 17 - d.exponent));
  constexpr Extended80 ten_to_18 = to_extended(std::int64_t{1000000000000000000});
  // Compared after rounding, so that a value rounded up to 10^18 is also brought back to 18
  // digits.
  if (v >= ten_to_18) {
    v = divided(v, to_extended(10));
    d.exponent += 1;
  }
  std::uint64_t n = integer_value(rounded_to_integer(v));
  for (int i = 17; i >= 0; --i) {
    d.digits[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  d.count = 18;
  return d;
}

NumberText digits_to_text(DecimalDigits d, bool negative, std::int16_t p) {
  Text text;
  p = std::clamp<std::int16_t>(p, -18, 18);
  char* const digits = d.digits;
  int digit_count = d.count;
  int exponent = d.exponent;
  auto digit = [&](int i) { return i < digit_count ? digits[i] : '0'; };

  if (p >= 0 && exponent >= 36) p = -18;

  // Rounding half up on the digit string, at the one digit d(k).
  const int k = p >= 0 ? p + exponent + 1 : -p;
  // k is the index of the first digit dropped. Below 0 the value is under a tenth of the last
  // place and becomes zeros; from 18 on there is nothing to round.
  if (p >= 0 && k < 0) {
    digit_count = 0;
  } else if (k < 18) {
    const char decider = digit(k);
    digit_count = std::min(digit_count, k);
    if (decider >= '5') {
      // Trailing nines are cut off, since digit() reads zeros past digit_count. 9.96 with p = 1
      // has k = 2: both nines go, the digits become 1 with exponent 1, and the text is 10.0.
      int position = k - 1;
      while (position >= 0 && digits[position] == '9') digit_count = position--;
      if (position >= 0) {
        digits[position] += 1;
      } else {
        digits[0] = '1';
        digit_count = 1;
        exponent += 1;
      }
    }
  }

  if (p >= 0) {
    if (negative) text.put('-');
    if (exponent < 0) {
      text.put('0');
    } else {
      for (int i = 0; i <= exponent; ++i) text.put(digit(i));
    }
    if (p > 0) {
      text.put('.');
      // Zeros between the point and the first digit: 0.00123 has exponent -3, so two, and p = 4
      // gives 0.0012.
      const int zeros = exponent < -1 ? std::min<int>(p, -exponent - 1) : 0;
      for (int i = 0; i < zeros; ++i) text.put('0');
      int next = exponent < 0 ? 0 : exponent + 1;
      for (int i = zeros; i < p; ++i) text.put(digit(next++));
    }
  } else {
    text.put(negative ? '-' : ' ');
    text.put(digit(0));
    if (-p >= 2) {
      text.put('.');
      for (int i = 1; i < -p; ++i) text.put(digit(i));
    }
    text.put('E');
    text.put(exponent >= 0 ? '+' : '-');
    int magnitude = exponent < 0 ? -exponent : exponent;
    char four[4];
    for (int i = 3; i >= 0; --i) {
      four[i] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    }
    text.put(std::string_view(four, 4));
  }
  return text.result;
}

// Text longer than the width is kept whole; a zero or negative width adds no padding.
std::string string_field(std::string_view s, std::int16_t width) {
  std::string field;
  if (width > static_cast<int>(s.size())) field.assign(width - s.size(), ' ');
  field.append(s);
  return field;
}

std::string char_field(char ch, std::int16_t width) { return string_field(std::string_view(&ch, 1), width); }

std::string real_field(Extended80 x, std::int16_t width) {
  return string_field(real_to_text(x, scientific_digit_parameter(width)).view(), width);
}

std::string real_field(Extended80 x, std::int16_t width, std::int16_t decimals) {
  if (decimals < 0) return real_field(x, width);
  return string_field(real_to_text(x, decimals).view(), width);
}

std::string integer_field(std::int32_t n, std::int16_t width) { return integer_field(std::int64_t{n}, width); }

std::string integer_field(std::int64_t n, std::int16_t width) {
  char digits[24];
  int length = 0;
  // Negating as unsigned also covers the lowest value, whose magnitude 2^63 does not fit in
  // int64_t.
  std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  do {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (n < 0) digits[length++] = '-';
  std::reverse(digits, digits + length);
  return string_field(std::string_view(digits, static_cast<std::size_t>(length)), width);
}

// Capacity limits both text and padding: seven characters into a capacity of 5 keep the first
// five. Returns the length written and adds no terminating zero.
int fit_text(char* buffer, int capacity, std::string_view text, std::int16_t width) {
  const int kept = std::min(static_cast<int>(text.size()), capacity);
  const int length = std::max(std::min<int>(width, capacity), kept);
  std::fill(buffer, buffer + (length - kept), ' ');
  std::copy(text.begin(), text.begin() + kept, buffer + (length - kept));
  return length;
}
