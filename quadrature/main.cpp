// pi_quadrature: integrates the quarter circle with six rules at once and
// tabulates the six estimates of pi with their errors, cycle after cycle.
#include <string>

#include "foundation/console.hpp"
#include "foundation/runtime_error.hpp"
#include "platform/host.hpp"
#include "quadrature/dialog.hpp"
#include "quadrature/quadrature.hpp"

namespace {

const char* const count_question = " Na ile rownych czesci podzielic przedzial calkowania? ";
const char* const direction_question = " Sumowanie od lewej? (t/n)";
const char* const summation_question = " Stosujemy algorytm sumowania Moellera? (t/n)";
const char* const table_heading = " POLICZONE PRZYBLIZENIA \xE3";

std::string next_line() { return read_line(); }

std::int16_t ask_count() {
  write_text(count_question);
  const CountReading reading = read_count(next_line);
  if (reading.error != 0) raise_runtime_error(reading.error);
  return reading.count;
}

bool ask(const char* question) {
  write_text(question);
  return means_yes(read_answer(next_line));
}

}  // namespace

int main() {
  start_program(host_terminal());
  clear_screen();
  set_text_color(15);
  Quadrature quadrature{};
  for (;;) {
    const std::int16_t subinterval_count = ask_count();
    const bool from_left = ask(direction_question);
    const bool use_moeller = ask(summation_question);
    compute_estimates(quadrature, subinterval_count, from_left, use_moeller);
    write_line();
    write_line(table_heading);
    for (int k = 1; k <= rule_count; ++k) write_line(table_row(k, quadrature.rule_sums[k]));
    write_line();
  }
}
