/*
 * Turns typed characters into a 16-bit count or an error code, judges yes-or-no answers and
 * formats the table rows. A bad count does not stop the program here: the caller gets the code and
 * raises it. Texts are translated at each call, so the translation has to be set beforehand.
 */
#include "quadrature/dialog.hpp"

#include <cstring>

#include "foundation/number_text.hpp"
#include "foundation/translation.hpp"
#include "quadrature/quadrature.hpp"

namespace {

// 99 exceeds both bases, so a non-digit and a digit too large for the base both give -1: 'A' is 10
// in base 16 but -1 in base 10.
int digit_value(char c, int base) {
  int value = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
  return value < base ? value : -1;
}

}  // namespace

CountReading convert_count(std::string_view run) {
  constexpr CountReading not_a_number{106, 0};
  bool negative = false;
  if (!run.empty() && (run[0] == '+' || run[0] == '-')) {
    negative = run[0] == '-';
    run.remove_prefix(1);
  }
  const bool hexadecimal = !run.empty() && run[0] == '$';
  if (hexadecimal) run.remove_prefix(1);
  if (run.empty()) return not_a_number;

  const int base = hexadecimal ? 16 : 10;
  const std::uint64_t limit = hexadecimal ? 0xFFFFFFFFu : 2147483647u;
  std::uint64_t magnitude = 0;
  for (char c : run) {
    const int digit = digit_value(c, base);
    if (digit < 0) return not_a_number;
    magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
    // Checked after each digit, so the 64-bit product cannot wrap however long the run is.
    if (magnitude > limit) return not_a_number;
  }
  // $FFFFFFFF becomes -1, while $FFFF stays 65535 and ends as error 201.
  std::int64_t value = hexadecimal ? static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude))
                                   : static_cast<std::int64_t>(magnitude);
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return CountReading{201, 0};
  return CountReading{0, static_cast<std::int16_t>(value)};
}

std::string table_row(int k, Real48 estimate) {
  const Extended80 value = real48_to_extended(estimate);
  std::string row = translated(" nr ");
  row += integer_field(k, 0);
  row += translated("   w.kw: ");
  row += real_field(value, 23);
  row += translated("   blad: ");
  row += real_field(value - pi_extended, 23);
  row += "  ";
  row += string_field(translated(rule_names[k]), 0);
  return row;
}

bool means_yes(char answer) {
  if (answer == 't' || answer == 'T') return true;
  // TRANSLATORS: the letters of an answer that mean yes, beside t and T
  // (tak), which mean yes in every language.
  const char* yes = translated("tT");
  // strchr also finds the terminating null, so a null answer has to be ruled out first.
  return answer != '\0' && std::strchr(yes, answer) != nullptr;
}
