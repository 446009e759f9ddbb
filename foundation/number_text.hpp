// The text forms of numbers: fixed and scientific forms of a real, right
// alignment of reals, integers, strings and characters in a field width, and
// fitting a text into a buffer of fixed capacity.  Every number the programs
// show, log or print is made here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/real48.hpp"

// The longest text real_to_text makes: a sign, 36 integer digits, a point
// and 18 decimals.
struct NumberText {
  char chars[64];
  int length;
  std::string_view view() const { return {chars, static_cast<std::size_t>(length)}; }
};

// The text of x for the digit parameter p: p >= 0 asks for the fixed form
// with p decimals, p < 0 for the scientific form with -p significant digits;
// p is limited to -18..18.
NumberText real_to_text(Extended80 x, std::int16_t p);

// The two steps of real_to_text for a finite x: its 18 decimal digits and
// the decimal exponent of the first (no digits for a zero), then the text of
// those digits for the digit parameter p and the sign.
struct DecimalDigits {
  char digits[18];
  int count;  // 18, or 0 for a zero
  int exponent;
};
DecimalDigits decimal_digits(Extended80 x);
NumberText digits_to_text(DecimalDigits d, bool negative, std::int16_t p);

// The digit parameter of the scientific form in a field of `width`:
// max(width - 8, 2) significant digits, at most 18.
std::int16_t scientific_digit_parameter(std::int16_t width);

// Fields: the text right-aligned in `width`; a longer text is never cut.
std::string real_field(Extended80 x, std::int16_t width);  // scientific
std::string real_field(Extended80 x, std::int16_t width, std::int16_t decimals);  // decimals < 0: scientific
std::string integer_field(std::int32_t n, std::int16_t width);
std::string integer_field(std::int64_t n, std::int16_t width);  // the same rule for 64-bit counts
std::string string_field(std::string_view s, std::int16_t width);
std::string char_field(char ch, std::int16_t width);

// A text buffer of fixed capacity, as the graphics labels use.
template <int Capacity>
struct TextBuffer {
  static constexpr int capacity = Capacity;
  char chars[Capacity];
  int length = 0;
  std::string_view view() const { return {chars, static_cast<std::size_t>(length)}; }
};

// Fits `text` right-aligned in `width` into a buffer of `capacity`: the text
// is cut at the right and the blanks never make it longer than the capacity.
int fit_text(char* buffer, int capacity, std::string_view text, std::int16_t width);

template <int C>
void format_real(TextBuffer<C>& buffer, Extended80 x, std::int16_t width, std::int16_t decimals) {
  const std::int16_t p = decimals < 0 ? scientific_digit_parameter(width) : decimals;
  buffer.length = fit_text(buffer.chars, C, real_to_text(x, p).view(), width);
}

template <int C>
void format_integer(TextBuffer<C>& buffer, std::int64_t n, std::int16_t width) {
  buffer.length = fit_text(buffer.chars, C, integer_field(n, 0), width);
}
