// pi_montecarlo: random points in a square with a circle in it; the share of
// points inside the circle, times 16, approaches pi.  The four figures are
// rewritten every 2500 points, and each refresh adds a line to ipi.dat.  A key
// stops the sampling, a second key ends the program; so does the end of the
// generator's period.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/command_line.hpp"
#include "foundation/console.hpp"
#include "foundation/runtime_error.hpp"
#include "foundation/translation.hpp"
#include "montecarlo/graphics_screen.hpp"
#include "montecarlo/run.hpp"
#include "platform/host.hpp"

namespace {

const char* const log_name = "ipi.dat";

const OptionSpec options[] = {
    {"rate", "N", polish_text("najwyzej N probek na sekunde, by widac bylo, jak punkty przybywaja")},
};
const char* const summary[] = {
    polish_text("Przyblizanie liczby pi losowymi punktami w kwadracie z kolem, w oknie"),
    polish_text("640 x 480: 16 razy punkty w kole przez wszystkie punkty dazy do pi. Co 2500"),
    polish_text("punktow wartosci na ekranie sie odswiezaja, a do pliku ipi.dat w biezacym"),
    polish_text("katalogu dochodzi wiersz z przyblizeniem i bledem. Po 2^31 punktach (pelny"),
    polish_text("okres generatora) losowanie staje samo."),
};
const char* const details[] = {
    polish_text("Klawisze (w oknie albo w terminalu):"),
    polish_text("  klawisz ze znakiem  pierwszy zatrzymuje losowanie, drugi konczy program"),
    polish_text("  Ctrl-C              przerwanie"),
    polish_text("Zamkniecie okna konczy program jak drugi klawisz."),
    "",
    polish_text("Kody wyjscia:"),
    polish_text("  0        koniec klawiszem albo zamknieciem okna"),
    polish_text("  1        grafika nie moze ruszyc (brak ekranu graficznego)"),
    polish_text("  2        bledna opcja"),
    polish_text("  3, 4, 5  blad wykonania: nie mozna utworzyc ipi.dat (brak katalogu,"),
    polish_text("           za duzo otwartych plikow, brak dostepu)"),
    polish_text("  101      blad wykonania: nie mozna pisac do ipi.dat (pelny dysk, potok"),
    polish_text("           bez czytelnika) albo na standardowe wyjscie"),
    polish_text("  152      blad wykonania: ipi.dat nie jest gotowy (potok bez czytelnika)"),
    polish_text("  255      Ctrl-C"),
};
const ProgramAbout about{"pi_montecarlo", options, summary, details};

// The cap of --rate in samples a second, or 0 without it.
std::int64_t read_rate(int argc, char** argv) {
  std::int64_t rate = 0;
  for (const OptionFound& option : read_command_line(about, argc, argv)) {
    const char* text = option.value.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value <= 0) {
      usage_error(about, translated("zla liczba probek na sekunde: '") + option.value + "'");
    }
    rate = value;
  }
  return rate;
}

// At every end of the program the window closes, and the log gets every
// line sampled so far.
void close_graphics_at_the_end(void* screen) { close_graphics(*static_cast<GraphicsScreen*>(screen)); }
void end_run_at_the_end(void* run) { end_run(*static_cast<MonteCarloRun*>(run)); }

}  // namespace

int main(int argc, char** argv) {
  set_translation(host_translation());
  const std::int64_t rate = read_rate(argc, argv);
  start_program(host_terminal(TerminalUse::keys_beside_a_window));
  // SIGTERM and SIGHUP end it as a key would, at its next look, once the
  // log has what was sampled; after at most two seconds they end it at once.
  defer_end_signals(2);
  auto run = std::make_unique<MonteCarloRun>();
  seed_from_clock(run->model);
  // The log of an earlier run stays as it is when no window can open.
  GraphicsScreen screen;
  start_graphics(screen, host_window());
  add_end_action(close_graphics_at_the_end, &screen);
  if (const int error = open_log(run->log, log_name); error != 0) {
    raise_runtime_error(error, log_open_reason(run->log, error));
  }

  open_graphics(screen);
  start_run(*run, max_y(screen), formatting_threads_for_this_machine());
  add_end_action(end_run_at_the_end, run.get());
  show_frame(screen, run->frame);
  show_frames_of(screen, &run->publisher);
  ScreenKeys keys{screen};
  const SamplingEnd end = run_sampling(*run, keys, start_pace(rate, run->model.total));
  show_frames_of(screen, nullptr);
  if (const int error = finish_run(*run); error != 0) raise_runtime_error(error, log_write_reason(run->log));
  show_frame(screen, run->frame);
  if (end != SamplingEnd::window_closed) {
    while (!keys.closed() && poll_key(keys) == 0) keys.wait_for_input();
  }

  close_graphics(screen);
  end_run(*run);
  // The end actions hold the screen and the run: they run before main's
  // own end would take them away.
  end_program(0);
}
