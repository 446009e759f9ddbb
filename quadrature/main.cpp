// pi_quadrature: integrates the quarter circle with six rules at once and
// tabulates the six estimates of pi with their errors, cycle after cycle.
#include <string>

#include "foundation/command_line.hpp"
#include "foundation/console.hpp"
#include "foundation/runtime_error.hpp"
#include "platform/host.hpp"
#include "quadrature/dialog.hpp"
#include "quadrature/quadrature.hpp"

namespace {

const char* const count_question = " Na ile rownych czesci podzielic przedzial calkowania? ";
const char* const direction_question = " Sumowanie od lewej? (t/n)";
const char* const summation_question = " Stosujemy algorytm sumowania Moellera? (t/n)";
// Shown only when read_count reports an error; ask_count hands it to raise_runtime_error as the
// explanation beside the error number.
const char* const count_rule = "liczba czesci musi byc liczba calkowita od -32768 do 32767";
// \xE3 is the letter pi in code page 437. It ends the literal, because a hex digit right after it
// would be read as part of the escape.
const char* const table_heading = " POLICZONE PRZYBLIZENIA \xE3";

const char* const summary[] = {
    "Przyblizanie liczby pi calka cwiartki okregu y = sqrt(1 - x*x) na [0, 1]",
    "szescioma metodami naraz (prostokaty z lewej i z prawej, srodek, trapezy,",
    "Simpson, wzor 3/8); pyta o liczbe rownych czesci przedzialu, o kierunek",
    "sumowania i o sumowanie Moellera, potem pokazuje tabele, i tak w kolko.",
};
const char* const details[] = {
    "Liczba czesci: calkowita od -32768 do 32767, dziesietnie albo szesnastkowo",
    "po znaku $; odpowiedz t albo T znaczy tak. Odpowiedzi moga przyjsc z pliku:",
    "  pi_quadrature < odpowiedzi.txt",
    "",
    "Klawisze w wierszu:",
    "  Backspace, Ctrl-S  usuwa ostatni znak",
    "  Esc, Ctrl-A        usuwa caly wiersz",
    "  Ctrl-D, Ctrl-F     przywraca jeden znak / reszte poprzedniego wiersza",
    "  Enter              konczy wiersz",
    "  Ctrl-C             przerwanie (jedyny sposob wyjscia z klawiatury)",
    "",
    "Kody wyjscia:",
    "  0    koniec danych na wejsciu",
    "  2    bledna opcja",
    "  101  blad wykonania: nie mozna pisac na standardowe wyjscie",
    "  106  blad wykonania: liczba czesci nie jest liczba",
    "  201  blad wykonania: liczba czesci poza zakresem -32768..32767",
    "  207  blad wykonania: liczba czesci rowna zero (0 / 0)",
    "  255  Ctrl-C",
};
// The empty list means no options of its own, which leaves just --help and --version.
const ProgramAbout about{"pi_quadrature", {}, summary, details};

// Handed to read_count and read_answer as their source of lines, so those two take their input
// through a callback.
std::string next_line() { return read_line(); }

// The count may be zero or negative here, since only a reading error is stopped. Zero is left to
// the divisions in compute_estimates; with a negative count its loop never runs, the sums stay
// zero and so do the six estimates.
std::int16_t ask_count() {
  write_text(count_question);
  const CountReading reading = read_count(next_line);
  if (reading.error != 0) raise_runtime_error(reading.error, count_rule);
  return reading.count;
}

bool ask(const char* question) {
  write_text(question);
  return means_yes(read_answer(next_line));
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the terminal is started and cleared, so a command line that ends the program
  // leaves the screen as it was.
  read_command_line(about, argc, argv);
  start_program(host_terminal());
  clear_screen();
  set_text_color(15);
  Quadrature quadrature{};
  // The loop has no way out of its own; the program ends inside one of the calls, for instance
  // when a count is refused.
  for (;;) {
    const std::int16_t subinterval_count = ask_count();
    const bool from_left = ask(direction_question);
    const bool use_moeller = ask(summation_question);
    // Resets quadrature first, so nothing carries over from the cycle before.
    compute_estimates(quadrature, subinterval_count, from_left, use_moeller);
    write_line();
    write_line(table_heading);
    for (int k = 1; k <= rule_count; ++k) write_line(table_row(k, quadrature.rule_sums[k]));
    write_line();
  }
}
