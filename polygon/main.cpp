// pi_polygon: doubles the number of sides of a polygon inscribed in the unit
// circle, from the hexagon on, each time the space bar is pressed, and shows
// the half-perimeter and how far it is from pi.
//
// The side of each new polygon comes from the stored side of the previous
// one by s' = sqrt(2 - sqrt(4 - s*s)).  After some steps the cancellation in
// 2 - sqrt(...) takes over: the values stop approaching pi and finally grow
// until the half-perimeter no longer fits a Real48 (step 158).
#include <cstdint>
#include <string>

#include "foundation/command_line.hpp"
#include "foundation/console.hpp"
#include "foundation/keys.hpp"
#include "foundation/number_text.hpp"
#include "foundation/real48.hpp"
#include "foundation/translation.hpp"
#include "platform/host.hpp"

namespace {

// The built-in settings.  With `silent` true the program is built without its
// beep: no tone and no pause before each wait.
constexpr bool silent = false;
constexpr unsigned beep_frequencies[2] = {586, 782};

const char* const header_lines[3] = {
    polish_text(" KLAWISZ SPACE PODWAJA LICZBE BOKOW WIELOKATA. "),
    polish_text(" KLAWISZ Esc KONCZY OBLICZENIA"),
    polish_text("   KROK           PRZYBLIZENIE \xE3         ROZNICA = PRZYBLIZENIE-\xE3"),
};

const char* const summary[] = {
    polish_text("Przyblizanie liczby pi wielokatem foremnym wpisanym w okrag o promieniu 1:"),
    polish_text("od szesciokata kazdy krok podwaja liczbe bokow; tabela pokazuje polowe"),
    polish_text("obwodu i jej roznice od pi."),
};
const char* const details[] = {
    polish_text("Klawisze:"),
    polish_text("  Spacja  nastepny krok (z sygnalem)"),
    polish_text("  Esc     koniec; tabela zostaje na ekranie"),
    polish_text("  Ctrl-C  przerwanie"),
    polish_text("  inne    pomijane, z sygnalem"),
    "",
    polish_text("Kody wyjscia:"),
    polish_text("  0    Esc albo koniec skryptu klawiszy na wejsciu"),
    polish_text("  2    bledna opcja"),
    polish_text("  101  blad wykonania: nie mozna pisac na standardowe wyjscie"),
    polish_text("  205  blad wykonania: nadmiar zmiennoprzecinkowy (w kroku 158)"),
    polish_text("  255  Ctrl-C"),
};
const ProgramAbout about{"pi_polygon", {}, summary, details};

struct Polygon {
  std::int16_t step;
  Real48 side;            // side_length(step)
  Real48 half_perimeter;  // of the polygon of the current step
  std::uint8_t key;       // the key that ended the last wait, upper-cased
};

// The side of the polygon with twice as many sides, from the stored side s.
Real48 doubled_side(Real48 s) {
  const Extended80 two = to_extended(2), four = to_extended(4);
  Extended80 t = real48_to_extended(s);
  t = t * t;
  t = four - t;
  t = square_root(t);
  t = two - t;
  t = square_root(t);
  return extended_to_real48(t);
}

// 3 * 2^(step-1) * side, rounded to Real48 after every doubling.
Real48 half_perimeter_of(std::int16_t step, Real48 side) {
  Real48 half_perimeter = side;
  for (std::int16_t counter = static_cast<std::int16_t>(step - 1); counter >= 1; --counter) {
    half_perimeter = extended_to_real48(real48_to_extended(half_perimeter) * to_extended(2));
  }
  return extended_to_real48(real48_to_extended(half_perimeter) * to_extended(3));
}

// `count` tones of 70 ms, the two frequencies alternating and the last one
// 782 Hz, then 50 ms of quiet.  The key wait asks for one.
void beep(int count) {
  if (silent || count <= 0) return;
  while (count != 0) {
    sound(beep_frequencies[count % 2]);
    delay(70);
    no_sound();
    --count;
  }
  delay(50);
}

// Empties the keyboard buffer, beeps and reads every key then waiting; the
// last one decides.  A key without a character leaves 0.
std::uint8_t wait_for_key() {
  flush_type_ahead();
  beep(1);
  std::uint8_t key;
  do {
    key = read_key();
    if (key == key_code::none) {
      read_key();
    } else if (key >= 'a' && key <= 'z') {
      key = static_cast<std::uint8_t>(key - 'a' + 'A');
    }
  } while (key_pressed());
  return key;
}

void write_row(const Polygon& polygon) {
  const Extended80 value = real48_to_extended(polygon.half_perimeter);
  std::string row = integer_field(polygon.step, 6);
  row += "       ";
  row += real_field(value, 23);
  row += "           ";
  row += real_field(value - pi_extended, 12);
  write_line(row);
}

}  // namespace

int main(int argc, char** argv) {
  set_translation(host_translation());
  read_command_line(about, argc, argv);
  start_program(host_terminal(), &host_speaker());
  clear_screen();
  set_text_color(15);
  for (const char* line : header_lines) write_line(translated(line));
  set_window(1, 5, 80, 25);

  Polygon polygon{};
  polygon.step = 1;
  polygon.side = extended_to_real48(to_extended(1));
  for (;;) {
    polygon.half_perimeter = half_perimeter_of(polygon.step, polygon.side);
    write_row(polygon);
    do {
      polygon.key = wait_for_key();
    } while (polygon.key != key_code::escape && polygon.key != key_code::space);
    if (polygon.key == key_code::escape) return 0;
    ++polygon.step;
    polygon.side = doubled_side(polygon.side);
  }
}
