// The cost of the console's renderer and of the number formatter.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/number_text.hpp"
#include "foundation/real48.hpp"
#include "foundation/renderer.hpp"
#include "foundation/screen_model.hpp"

namespace {

// One new 59-character row at the bottom of a full window of rows 5 to 25, as
// pi_polygon writes it: the screen model's work and the bytes sent to the terminal.
void BM_WriteRowIntoFullWindow(benchmark::State& state) {
  ScreenModel screen;
  TerminalView view;
  RenderStyle style;
  std::string out;
  screen_set_text_color(screen, 15);
  screen_set_window(screen, 1, 5, 80, 25);
  // Rows like pi_polygon's, each with other digits than the row above.
  auto row = [](int step) {
    const Extended80 value = to_extended(step) / to_extended(7);
    return integer_field(step, 6) + "       " + real_field(value, 23) + "           " +
           real_field(value - pi_extended, 12) + "\r\n";
  };
  int step = 1;
  for (; step <= 30; ++step)
    for (char c : row(step)) screen_put(screen, static_cast<std::uint8_t>(c));
  render(screen, view, style, out);
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string text = row(step++);
    state.ResumeTiming();
    for (char c : text) screen_put(screen, static_cast<std::uint8_t>(c));
    out.clear();
    render(screen, view, style, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_row"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WriteRowIntoFullWindow);

void BM_RealToTextScientific23(benchmark::State& state) {
  Extended80 x = pi_extended;
  for (auto _ : state) {
    NumberText text = real_to_text(x, scientific_digit_parameter(23));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_RealToTextScientific23);

void BM_RealToTextFixed20(benchmark::State& state) {
  Extended80 x = pi_extended;
  for (auto _ : state) {
    NumberText text = real_to_text(x, 18);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_RealToTextFixed20);

}  // namespace
