// pi_bounds: the lower and upper bounds of pi from the inscribed and the
// circumscribed polygon, doubling the sides from the square on, one step per
// key code; optionally copied to a printer.
//
//   pi_bounds [--variant A|B|C] [--printer PATH] [--help] [--version]
#include <cstdio>
#include <cstring>
#include <string>

#include "bounds/bounds.hpp"
#include "bounds/printer.hpp"
#include "bounds/screen.hpp"
#include "foundation/command_line.hpp"
#include "foundation/console.hpp"
#include "foundation/keys.hpp"
#include "foundation/output_file.hpp"
#include "foundation/runtime_error.hpp"
#include "foundation/translation.hpp"
#include "platform/host.hpp"

namespace {

// The last step whose side count (68 719 476 736) still leaves a blank in its
// 12-column field; further counts would run into the step number.
constexpr std::int32_t last_step = 35;

const OptionSpec options[] = {
    {"variant", "A|B|C", polish_text("wzory polowienia kata (domyslnie C)")},
    {"printer", polish_text("PLIK"), polish_text("kopia tabeli na drukarke (urzadzenie) albo do pliku")},
};
const char* const summary[] = {
    polish_text("Granice liczby pi: polowy obwodow wielokatow foremnych wpisanego w okrag"),
    polish_text("o promieniu 1 i opisanego na nim, od kwadratu; kazdy klawisz podwaja liczbe"),
    polish_text("ich bokow."),
};
const char* const details[] = {
    polish_text("Klawisze:"),
    polish_text("  Esc     koniec; tabela zostaje na ekranie"),
    polish_text("  F1      krotka pomoc w oknie tabeli"),
    polish_text("  Ctrl-C  przerwanie"),
    polish_text("  inne    nastepny krok (klawisz o dwoch kodach, np. strzalka: dwa kroki)"),
    "",
    polish_text("Kody wyjscia:"),
    polish_text("  0        Esc albo koniec skryptu klawiszy na wejsciu"),
    polish_text("  2        bledna opcja"),
    polish_text("  3, 4, 5  blad wykonania: nie mozna otworzyc drukarki (brak katalogu,"),
    polish_text("           za duzo otwartych plikow, brak dostepu; 152: nie gotowa)"),
    polish_text("  101      blad wykonania: nie mozna pisac na standardowe wyjscie"),
    polish_text("  152-162  blad wykonania: nie mozna pisac na drukarke (152 nie gotowa,"),
    polish_text("           159 brak papieru, 160 blad zapisu, 162 inny blad)"),
    polish_text("  255      Ctrl-C albo brak koprocesora arytmetycznego"),
};
const ProgramAbout about{"pi_bounds", options, summary, details};

struct Settings {
  char variant = 'C';
  bool printer_copy = false;
  std::string printer_path;
};

Settings read_options(int argc, char** argv) {
  Settings settings;
  for (const OptionFound& option : read_command_line(about, argc, argv)) {
    const std::string& value = option.value;
    if (option.name == "variant") {
      if (value.size() != 1 || std::strchr("ABCabc", value[0]) == nullptr) {
        usage_error(about, translated("nieznany wariant '") + value + "'");
      }
      settings.variant = static_cast<char>(value[0] & ~0x20);
    } else if (option.name == "printer") {
      if (value.empty()) usage_error(about, translated("pusta sciezka drukarki"));
      settings.printer_copy = true;
      settings.printer_path = value;
    }
  }
  return settings;
}

void write_row(const BoundsState& state, bool printer_copy, OutputFile& printer) {
  const BoundsRowText text = bounds_row_text(state, evaluate_bounds(state));
  write_line(text.first);
  write_line(text.second);
  if (printer_copy) {
    print_line(printer, text.first);
    print_line(printer, text.second);
  }
}

// One step further, while the table can show it; past that a key only beeps.
void step(BoundsState& state, bool printer_copy, OutputFile& printer) {
  if (state.step_number >= last_step) {
    write_text("\a");
    return;
  }
  advance_bounds(state);
  write_row(state, printer_copy, printer);
}

void write_help() {
  for (const char* line : help_text) write_line(translated(line));
}

}  // namespace

int main(int argc, char** argv) {
  if (!has_floating_point_unit()) {
    std::fputs("Numeric co-processor required\r\n", stdout);
    return 255;
  }
  set_translation(host_translation());
  const Settings settings = read_options(argc, argv);
  // The break key is watched before the printer is opened.
  start_program(host_terminal());
  OutputFile printer;
  const int printer_error = settings.printer_copy ? open_output_file(printer, settings.printer_path.c_str()) : 0;

  clear_screen();
  if (printer_error != 0) {
    raise_runtime_error(printer_error, translated("nie mozna otworzyc drukarki ") + settings.printer_path + ": " +
                                           open_failure_reason(printer_error, printer));
  }
  BoundsState state = start_bounds(settings.variant);
  for (int line = 1; line <= screen_header_lines; ++line) write_line(bounds_header_line(state.variant, line, false));
  if (settings.printer_copy) {
    for (int line = 1; line <= printer_header_lines; ++line) {
      print_line(printer, bounds_header_line(state.variant, line, true));
    }
  }
  set_window(1, 7, 80, 25);
  write_row(state, settings.printer_copy, printer);
  for (;;) {
    std::uint8_t code = read_key();
    if (code == key_code::none) {
      // F1 shows the help; the two codes of any other such key are two steps.
      const std::uint8_t scan = read_key();
      if (scan == scan_code::f1) {
        write_help();
        continue;
      }
      step(state, settings.printer_copy, printer);
      code = scan;
    }
    if (code == key_code::escape) return 0;
    step(state, settings.printer_copy, printer);
  }
}
