// What the user of pi_quadrature types and reads: the count and the two
// answers, and the rows of the table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/real48.hpp"

// The result of reading a count: the count, or the run-time error (106 not a
// number, 201 outside -32768..32767) that stops the program.
struct CountReading {
  int error;
  std::int16_t count;
};

// Converts one run of characters: an optional sign, then decimal digits (at
// most 2147483647) or "$" and hexadecimal digits (32 bits, two's
// complement), the sign applied last.
CountReading convert_count(std::string_view run);

inline bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Takes lines from `next_line` until one holds a non-blank character; the
// count is the first run of non-blanks in it, of which only the first 32
// characters count.  The rest of that line is discarded.
template <typename NextLine>
CountReading read_count(NextLine next_line) {
  for (;;) {
    const std::string line = next_line();
    std::size_t start = 0;
    while (start < line.size() && is_blank(line[start])) ++start;
    if (start == line.size()) continue;
    std::size_t end = start;
    while (end < line.size() && !is_blank(line[end])) ++end;
    const std::size_t length = end - start < 32 ? end - start : 32;
    return convert_count(std::string_view(line).substr(start, length));
  }
}

// The answer is the first character of the next line, the rest discarded.
// An empty line gives its line end (CR), and the line after it is
// swallowed too.
template <typename NextLine>
char read_answer(NextLine next_line) {
  const std::string line = next_line();
  if (!line.empty()) return line[0];
  next_line();
  return '\r';
}

// t and T (tak) mean yes, and in another language its own letters too (y
// and Y in English), so that an answer file written for the Polish program
// keeps its meaning; every other character means no.
bool means_yes(char answer);

// " nr k   w.kw: <estimate>   blad: <error>  <name>", in the user's language:
// the pieces keep their widths, so the numbers stay in their columns.
std::string table_row(int k, Real48 estimate);
