/*
 * Builds the texts of the table as strings and leaves writing them to the caller, so that screen
 * and printer can share them. Polish texts are kept marked in constants and pass through
 * translated() when a header line is asked for; the help lines are left for the caller to
 * translate. A step becomes two lines, whose fixed field widths must fit each other and the column
 * headings.
 */
#include "bounds/screen.hpp"

#include "foundation/number_text.hpp"
#include "foundation/translation.hpp"

namespace {

const char* const key_legend = polish_text("                     Esc - koniec,   F1 - pomoc,   Inny - c.d.");
const char* const column_names =
    polish_text("nr kr.  l. bokow     przybl z dolu            przybl z gory          g-d");
const char* const error_names = polish_text("                     d-\xE3                      g-\xE3  ");

std::string side_count_field(std::int64_t n) {
  std::string digits = std::to_string(n);
  return string_field(digits, 12);
}

}  // namespace

const char* const help_text[help_lines] = {
    polish_text(" POMOC"),
    polish_text(" Program szuka liczby \xE3 miedzy polowami obwodow wielokatow foremnych"),
    polish_text(" wpisanego w okrag o promieniu 1 (przybl z dolu) i opisanego na nim (z gory),"),
    polish_text(" od kwadratu, i w kazdym kroku podwaja liczbe ich bokow."),
    polish_text(" Esc konczy program, F1 pokazuje te pomoc, kazdy inny klawisz - nastepny krok."),
    polish_text(" Wariant: A - sin z poprzedniego cos, cos z nowego sin;"),
    polish_text("          B - sin i cos z poprzedniego cos;"),
    polish_text("          C - cos z poprzedniego cos, sin z nowego cos."),
};

std::string bounds_header_line(char variant, int line, bool for_printer) {
  if (for_printer && line >= 2) ++line;  // no key legend on paper
  switch (line) {
    case 1: return translated("   Wariant = ") + std::string(1, variant);
    case 2: return translated(key_legend);
    case 3: return "";
    case 4: return translated(column_names);
    default: return translated(error_names);
  }
}

BoundsRowText bounds_row_text(const BoundsState& state, const BoundsRow& row) {
  BoundsRowText text;
  text.first = integer_field(state.step_number, 3);
  text.first += side_count_field(state.side_count);
  text.first += "  ";
  text.first += real_field(row.lower_bound, 23);
  text.first += "  ";
  text.first += real_field(row.upper_bound, 23);
  text.first += " ";
  text.first += real_field(real48_to_extended(row.bound_gap), 10);
  // 3 + 12 + 2 = 17 columns put the lower error under the lower bound; 17 + 10 + 15 = 42 puts the
  // upper error under the upper bound, which starts at 17 + 23 + 2.
  text.second = std::string(17, ' ');
  text.second += real_field(real48_to_extended(row.lower_error), 10);
  text.second += std::string(15, ' ');
  text.second += real_field(real48_to_extended(row.upper_error), 10);
  return text;
}
