// pi_quadrature: integrates the quarter circle with six rules at once and
// tabulates the six estimates of pi with their errors, cycle after cycle.
#include <string>

#include "foundation/command_line.hpp"
#include "foundation/console.hpp"
#include "foundation/runtime_error.hpp"
#include "foundation/translation.hpp"
#include "platform/host.hpp"
#include "quadrature/dialog.hpp"
#include "quadrature/quadrature.hpp"

namespace {

// These constants exist before main sets the translation, so they hold the Polish text and go
// through translated() only when they are written.
const char* const count_question = polish_text(" Na ile rownych czesci podzielic przedzial calkowania? ");
const char* const direction_question = polish_text(" Sumowanie od lewej? (t/n)");
const char* const summation_question = polish_text(" Stosujemy algorytm sumowania Moellera? (t/n)");
const char* const count_rule = polish_text("liczba czesci musi byc liczba calkowita od -32768 do 32767");
const char* const table_heading = polish_text(" POLICZONE PRZYBLIZENIA \xE3");

const char* const summary[] = {
    polish_text("Przyblizanie liczby pi calka cwiartki okregu y = sqrt(1 - x*x) na [0, 1]"),
    polish_text("szescioma metodami naraz (prostokaty z lewej i z prawej, srodek, trapezy,"),
    polish_text("Simpson, wzor 3/8); pyta o liczbe rownych czesci przedzialu, o kierunek"),
    polish_text("sumowania i o sumowanie Moellera, potem pokazuje tabele, i tak w kolko."),
};
// The exit codes listed here have to follow the code: 106 and 201 come from convert_count, 207
// from compute_estimates.
const char* const details[] = {
    polish_text("Liczba czesci: calkowita od -32768 do 32767, dziesietnie albo szesnastkowo"),
    polish_text("po znaku $; odpowiedz t albo T znaczy tak. Odpowiedzi moga przyjsc z pliku:"),
    polish_text("  pi_quadrature < odpowiedzi.txt"),
    "",
    polish_text("Klawisze w wierszu:"),
    polish_text("  Backspace, Ctrl-S  usuwa ostatni znak"),
    polish_text("  Esc, Ctrl-A        usuwa caly wiersz"),
    polish_text("  Ctrl-D, Ctrl-F     przywraca jeden znak / reszte poprzedniego wiersza"),
    polish_text("  Enter              konczy wiersz"),
    polish_text("  Ctrl-C             przerwanie (jedyny sposob wyjscia z klawiatury)"),
    "",
    polish_text("Kody wyjscia:"),
    polish_text("  0    koniec danych na wejsciu"),
    polish_text("  2    bledna opcja"),
    polish_text("  101  blad wykonania: nie mozna pisac na standardowe wyjscie"),
    polish_text("  106  blad wykonania: liczba czesci nie jest liczba"),
    polish_text("  201  blad wykonania: liczba czesci poza zakresem -32768..32767"),
    polish_text("  207  blad wykonania: liczba czesci rowna zero (0 / 0)"),
    polish_text("  255  Ctrl-C"),
};
// The empty second member means that the program has no options of its own beside --help and
// --version.
const ProgramAbout about{"pi_quadrature", {}, summary, details};

// A callable without arguments, the form in which read_count and read_answer take their source of
// lines.
std::string next_line() { return read_line(); }

// The question is written once: read_count skips blank lines without asking again. Zero and
// negative counts pass; zero is stopped only later, by compute_estimates.
std::int16_t ask_count() {
  write_text(translated(count_question));
  const CountReading reading = read_count(next_line);
  if (reading.error != 0) raise_runtime_error(reading.error, translated(count_rule));
  return reading.count;
}

// An empty line reads as CR, which is neither t nor T, and it uses up the following line too, so
// in an answer file it shifts everything after it.
bool ask(const char* question) {
  write_text(translated(question));
  return means_yes(read_answer(next_line));
}

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the command line, whose help and usage texts are translated while they are
  // built.
  set_translation(host_translation());
  read_command_line(about, argc, argv);
  start_program(host_terminal());
  clear_screen();
  set_text_color(15);
  Quadrature quadrature{};
  // The loop has no exit of its own: the program ends inside the calls, on a run-time error, at
  // the end of the input or on Ctrl-C.
  for (;;) {
    // The order of the three questions is the order of lines in an answer file: 100, t, n gives
    // one cycle of 100 parts, summed from the left, without Moeller's algorithm.
    const std::int16_t subinterval_count = ask_count();
    const bool from_left = ask(direction_question);
    const bool use_moeller = ask(summation_question);
    compute_estimates(quadrature, subinterval_count, from_left, use_moeller);
    write_line();
    write_line(translated(table_heading));
    for (int k = 1; k <= rule_count; ++k) write_line(table_row(k, quadrature.rule_sums[k]));
    write_line();
  }
}
