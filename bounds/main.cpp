// pi_bounds: the lower and upper bounds of pi from the inscribed and the
// circumscribed polygon, doubling the sides from the square on, one step per
// key code; optionally copied to a printer.
//
//   pi_bounds [--variant A|B|C] [--printer PATH] [--help]
#include <cstdio>
#include <cstring>
#include <string>

#include "bounds/bounds.hpp"
#include "bounds/printer.hpp"
#include "bounds/screen.hpp"
#include "foundation/console.hpp"
#include "foundation/keys.hpp"
#include "foundation/output_file.hpp"
#include "foundation/runtime_error.hpp"
#include "platform/host.hpp"

namespace {

// The last step whose side count (68 719 476 736) still leaves a blank in its
// 12-column field; further counts would run into the step number.
constexpr std::int32_t last_step = 35;

const char* const usage = "uzycie: pi_bounds [--variant A|B|C] [--printer PLIK] [--help]";

struct Settings {
  char variant = 'C';
  bool printer_copy = false;
  std::string printer_path;
};

[[noreturn]] void usage_error(const std::string& what) {
  std::fprintf(stderr, "pi_bounds: %s; %s\n", what.c_str(), usage);
  std::exit(2);
}

Settings read_options(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::string value;
    bool has_value = false;
    if (auto equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
      has_value = true;
    }
    if (option == "--help" && !has_value) {
      std::printf("%s\n", usage);
      std::printf("  --variant A|B|C  wzory polowienia kata (domyslnie C)\n");
      std::printf("  --printer PLIK   kopia tabeli na drukarke (urzadzenie) albo do pliku\n");
      std::exit(0);
    }
    if (option != "--variant" && option != "--printer") usage_error("nieznana opcja " + option);
    if (!has_value) {
      if (i + 1 >= argc) usage_error("brak wartosci opcji " + option);
      value = argv[++i];
    }
    if (option == "--variant") {
      if (value.size() != 1 || std::strchr("ABCabc", value[0]) == nullptr) {
        usage_error("nieznany wariant '" + value + "'");
      }
      settings.variant = static_cast<char>(value[0] & ~0x20);
    } else {
      if (value.empty()) usage_error("pusta sciezka drukarki");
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
  for (const char* line : help_text) write_line(line);
}

}  // namespace

int main(int argc, char** argv) {
  if (!has_floating_point_unit()) {
    std::fputs("Numeric co-processor required\r\n", stdout);
    return 255;
  }
  const Settings settings = read_options(argc, argv);
  // The break key is watched before the printer is opened.
  start_program(host_terminal());
  OutputFile printer;
  const int printer_error = settings.printer_copy ? open_output_file(printer, settings.printer_path.c_str()) : 0;

  clear_screen();
  if (printer_error != 0) raise_runtime_error(printer_error);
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
