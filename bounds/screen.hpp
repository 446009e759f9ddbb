// The texts of pi_bounds: the header, the two lines of a step, the help.
#pragma once

#include <string>

#include "bounds/bounds.hpp"

// The header lines; the printer's copy leaves out the key legend.
constexpr int screen_header_lines = 5;
constexpr int printer_header_lines = 4;
std::string bounds_header_line(char variant, int line, bool for_printer);

struct BoundsRowText {
  std::string first, second;
};
BoundsRowText bounds_row_text(const BoundsState& state, const BoundsRow& row);

// The help that F1 shows in the table window.
constexpr int help_lines = 8;
extern const char* const help_text[help_lines];
