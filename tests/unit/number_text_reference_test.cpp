// real_to_text against a reference built from the exact decimal value of the
// number's bits.
//
// The formatter scales in Extended80, so its 18-digit string may be off the
// exactly rounded one by a unit or two in the last place.  The reference
// therefore lays out the texts of the exact 18 digits and of their near
// neighbours; the formatter's text must be one of them, and nearly always the
// exact one.  Away from a rounding boundary all of them are the same text.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "extended_values.hpp"
#include "foundation/number_text.hpp"

namespace {

// The exact decimal digits of a positive finite value: value = digits * 10^scale.
struct ExactDecimal {
  std::string digits;
  int scale;
};

ExactDecimal exact_decimal(Extended80 value) {
  const int q = (value.sign_exponent & 0x7FFF) - 16383 - 63;
  // Limbs of base 10^9, least significant first.
  constexpr std::uint64_t base = 1000000000;
  std::vector<std::uint64_t> limbs;
  for (std::uint64_t m = value.significand; m > 0; m /= base) limbs.push_back(m % base);
  auto multiply = [&](std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : limbs) {
      std::uint64_t product = limb * factor + carry;
      limb = product % base;
      carry = product / base;
    }
    while (carry > 0) {
      limbs.push_back(carry % base);
      carry /= base;
    }
  };
  // m * 2^q = m * 5^-q / 10^-q when q < 0.
  for (int left = q < 0 ? -q : q; left > 0;) {
    const int step = std::min(left, 12);
    std::uint64_t factor = 1;
    for (int i = 0; i < step; ++i) factor *= q < 0 ? 5 : 2;
    multiply(factor);
    left -= step;
  }
  std::string digits;
  for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
    std::string part = std::to_string(*limb);
    digits += digits.empty() ? part : std::string(9 - part.size(), '0') + part;
  }
  return {digits, q < 0 ? q : 0};
}

// 18 digits and the decimal exponent of the first.
struct Digits18 {
  std::uint64_t n;  // 10^17 <= n < 10^18
  int exponent;
};

Digits18 exactly_rounded(const ExactDecimal& d) {
  const int exponent = static_cast<int>(d.digits.size()) - 1 + d.scale;
  std::string head = d.digits.substr(0, 18);
  head.resize(18, '0');
  std::uint64_t n = std::stoull(head);
  if (d.digits.size() > 18) {
    const std::string rest = d.digits.substr(18);
    const bool above_half = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool half = rest[0] == '5' && !above_half;
    if (above_half || (half && n % 2 == 1)) ++n;
  }
  if (n == 1000000000000000000ull) return {n / 10, exponent + 1};
  return {n, exponent};
}

Digits18 normalised(std::uint64_t n, int exponent) {
  if (n >= 1000000000000000000ull) return {n / 10, exponent + 1};
  if (n < 100000000000000000ull) return {n * 10, exponent - 1};
  return {n, exponent};
}

// The layout of the texts, from the 18 digits on.
std::string reference_text(bool negative, bool zero, Digits18 d, int p) {
  std::string digits = zero ? "" : std::to_string(d.n);
  int exponent = zero ? 0 : d.exponent;
  if (p >= 0 && exponent >= 36) p = -18;
  const bool fixed = p >= 0;
  const int keep = fixed ? p + exponent + 1 : -p;
  if (keep < 0) {
    digits.clear();
  } else if (keep < 18 && !digits.empty()) {
    const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (up) {
      // Add one in the last kept place, as a number.
      int i = keep - 1;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
      if (i >= 0) {
        digits[static_cast<std::size_t>(i)] += 1;
      } else {
        digits.assign(static_cast<std::size_t>(keep > 0 ? keep : 1), '0');
        digits[0] = '1';
        ++exponent;
      }
    }
  }
  auto at = [&](int i) { return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0'; };
  std::string text;
  if (fixed) {
    if (negative) text += '-';
    if (exponent < 0) {
      text += '0';
    } else {
      for (int i = 0; i <= exponent; ++i) text += at(i);
    }
    if (p > 0) {
      text += '.';
      // Decimal place j (1-based) holds the digit of 10^-j.
      for (int j = 1; j <= p; ++j) text += at(exponent + j);
    }
  } else {
    text += negative ? '-' : ' ';
    text += at(0);
    if (-p >= 2) {
      text += '.';
      for (int i = 1; i < -p; ++i) text += at(i);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%04d", exponent >= 0 ? '+' : '-', exponent < 0 ? -exponent : exponent);
    text += tail;
  }
  return text;
}

// The text of the exactly rounded digits, and the texts the formatter may
// give instead.
struct Reference {
  std::string exact;
  std::set<std::string> acceptable;
};

Reference reference(Extended80 x, int p) {
  if (x == Extended80{}) {
    std::string text = reference_text(false, true, {0, 0}, p);
    return {text, {text}};
  }
  const bool negative = x < Extended80{};
  const Digits18 exact = exactly_rounded(exact_decimal(absolute(x)));
  Reference r{reference_text(negative, false, exact, p), {}};
  for (int delta = -2; delta <= 2; ++delta) {
    r.acceptable.insert(reference_text(negative, false, normalised(exact.n + delta, exact.exponent), p));
  }
  return r;
}

struct Sample {
  Extended80 value;
  const char* kind;
};

std::vector<Sample> samples() {
  std::mt19937_64 random(20261222);
  std::vector<Sample> values;
  for (int i = 0; i < 300; ++i) {  // stored Real48 values over the whole range
    Real48 r;
    std::uint64_t bits = random();
    for (int b = 0; b < 6; ++b) r.bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b));
    if (r.bytes[0] == 0) r.bytes[0] = 1;
    values.push_back({real48_to_extended(r), "Real48"});
  }
  for (int i = 0; i < 300; ++i) {  // Extended80 results, such as differences from pi
    std::uint64_t significand = random() | (std::uint64_t{1} << 63);
    int exponent = 16383 - 135 + static_cast<int>(random() % 265);
    std::uint16_t sign = (random() & 1) ? 0x8000 : 0;
    values.push_back({extended_from_bits(significand, static_cast<std::uint16_t>(sign | exponent)), "Extended80"});
  }
  for (Extended80 v : {to_extended(0), to_extended(1), quotient(1, 2), quotient(19, 2), quotient(199, 2),
                       quotient(95, 1000), quotient(1999999999999, 2), to_extended(ten_to(17)),
                       to_extended(ten_to(18) - 1), quotient(1, ten_to(17))}) {
    values.push_back({v, "chosen"});
  }
  return values;
}

TEST(NumberTextReference, ScientificFormMatchesTheExactValueInEveryWidth) {
  std::mt19937 random(7);
  int exact = 0, total = 0;
  for (const Sample& s : samples()) {
    const std::int16_t width = static_cast<std::int16_t>(random() % 31);
    const std::int16_t p = scientific_digit_parameter(width);
    const Reference r = reference(s.value, p);
    const std::string text(real_to_text(s.value, p).view());
    EXPECT_TRUE(r.acceptable.count(text)) << s.kind << " " << approximately(s.value) << " width "
                                          << width << ": " << text << " vs " << r.exact;
    exact += text == r.exact;
    ++total;
  }
  EXPECT_GT(exact, total * 98 / 100);  // off the exact digits only in the last place, and rarely
}

TEST(NumberTextReference, FixedFormMatchesTheExactValueForEveryDecimalCount) {
  std::mt19937 random(11);
  int exact = 0, total = 0;
  for (const Sample& s : samples()) {
    const std::int16_t decimals = static_cast<std::int16_t>(random() % 21);
    const std::int16_t p = decimals > 18 ? 18 : decimals;
    const Reference r = reference(s.value, p);
    const std::string text(real_to_text(s.value, p).view());
    EXPECT_TRUE(r.acceptable.count(text)) << s.kind << " " << approximately(s.value) << " decimals "
                                          << decimals << ": " << text << " vs " << r.exact;
    exact += text == r.exact;
    ++total;
  }
  EXPECT_GT(exact, total * 98 / 100);
}

}  // namespace
