// The speed of pi_montecarlo's sampling, measured in one process: (a) the
// plain scalar loop, the baseline; (b) the sampling step alone; (c) the whole
// run loop without a window; (d) one refresh.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "montecarlo/display.hpp"
#include "montecarlo/graphics_screen.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/model.hpp"
#include "montecarlo/publisher.hpp"
#include "montecarlo/run_loop.hpp"
#include "montecarlo/sampling.hpp"

namespace {

constexpr std::int64_t samples_per_iteration = 1000000;

MonteCarlo fresh_model() {
  MonteCarlo m;
  m.random_state = 0x384E0C22;
  setup_model(m, 479);
  reset_counters(m);
  start_sampling(m);
  return m;
}

// (a) the plain scalar loop: sample_step one at a time, one pixel byte per
// sample, no display.  The baseline of the others.
void BM_a_PlainScalarLoop(benchmark::State& state) {
  MonteCarlo m = fresh_model();
  Frame& frame = graphics_frame();
  for (auto _ : state) {
    for (std::int64_t i = 0; i < samples_per_iteration; ++i) {
      sample_step(m, [&frame](int px, int py) { frame.pixels[py][px] = light_grey; });
    }
    benchmark::DoNotOptimize(frame.pixels[0][0]);
  }
  state.SetItemsProcessed(state.iterations() * samples_per_iteration);
}
BENCHMARK(BM_a_PlainScalarLoop);

// (b) the sampling step alone, in each form this processor runs, points in
// the frame, no refreshes.
void BM_b_SamplingStep(benchmark::State& state) {
  const auto path = static_cast<SamplingPath>(state.range(0));
  if (!sampling_path_available(path)) {
    state.SkipWithError("not on this processor");
    return;
  }
  state.SetLabel(sampling_path_name(path));
  MonteCarlo m = fresh_model();
  Frame& frame = graphics_frame();
  for (auto _ : state) {
    sample_into_frame(m, samples_per_iteration, frame, path);
    benchmark::DoNotOptimize(frame.pixels[0][0]);
  }
  state.SetItemsProcessed(state.iterations() * samples_per_iteration);
}
BENCHMARK(BM_b_SamplingStep)
    ->Arg(static_cast<int>(SamplingPath::portable))
    ->Arg(static_cast<int>(SamplingPath::avx2))
    ->Arg(static_cast<int>(SamplingPath::sse2))
    ->Arg(static_cast<int>(SamplingPath::neon));

struct Run {
  Frame& frame = graphics_frame();
  MonteCarlo m = fresh_model();
  ValueTexts texts;
  Log log;
  std::string path;
  std::unique_ptr<Publisher> publisher = std::make_unique<Publisher>();
  explicit Run(std::uint32_t seed = 0x384E0C22) {
    m.random_state = seed;
    char name[] = "/tmp/pi-montecarlo-bench-XXXXXX";
    close(mkstemp(name));
    path = name;
    open_log(log, path.c_str());
    frame_clear(frame, black);
    draw_square_and_circle(frame, 479);
    draw_labels_and_pi(frame, m.edge, texts);
    start_publisher(*publisher, frame, m.edge, texts, log, formatting_threads_for_this_machine());
  }
  ~Run() {
    stop_publisher(*publisher);
    close_log(log);
    std::remove(path.c_str());
  }
};

// The program's keys (the terminal's, when it is one), and a key once the
// run has `end` samples.
struct KeysUntil {
  const MonteCarlo& m;
  std::int64_t end;
  ScreenKeys keys;
  bool stopped = false;
  bool key_pressed() { return keys.key_pressed() || (!stopped && m.total >= end); }
  std::uint8_t read_key() {
    stopped = true;
    return ' ';
  }
  bool closed() { return false; }
};

// (c) the whole run loop without a window: the points in the frame, every
// refresh noted, formatted and logged into a file, the keys looked at.
void BM_c_RunLoop(benchmark::State& state) {
  Run run;
  for (auto _ : state) {
    KeysUntil keys{run.m, run.m.total + samples_per_iteration * 10, {}};
    run_sampling(run.m, run.frame, *run.publisher, keys, Pace{});
  }
  // Every line is written before the time is taken.
  drain_publisher(*run.publisher);
  state.SetItemsProcessed(state.iterations() * samples_per_iteration * 10);
  state.counters["threads"] = formatting_threads_for_this_machine();
}
BENCHMARK(BM_c_RunLoop)->UseRealTime();

// The same for the generator's whole period, as the program runs it from
// state 0 to its own end: the seconds to the period.
void BM_c_WholePeriod(benchmark::State& state) {
  for (auto _ : state) {
    Run run(0);
    KeysUntil keys{run.m, INT64_MAX, {}};
    run_sampling(run.m, run.frame, *run.publisher, keys, Pace{});
    finish_publisher(*run.publisher, run.frame);
    state.SetItemsProcessed(run.m.total);
  }
}
BENCHMARK(BM_c_WholePeriod)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// (d) one refresh: what the sampling thread does (the note and the text
// edge), and what a formatting thread does (the estimate, the four texts,
// the log line and their edge cover).
void BM_d_RefreshNote(benchmark::State& state) {
  Run run;
  RefreshNote notes[256];
  int n = 0;
  for (auto _ : state) {
    run.m.total += refresh_period;
    notes[n] = {run.m.inside, run.m.total, edge_points(run.frame, run.m.edge, true)};
    n = (n + 1) & 255;
    benchmark::DoNotOptimize(notes);
  }
}
BENCHMARK(BM_d_RefreshNote);

void BM_d_RefreshFormatting(benchmark::State& state) {
  std::int64_t inside = 0, total = 0;
  char line[log_line_length];
  for (auto _ : state) {
    total += refresh_period;
    inside += 1963;
    const RefreshValues values = refresh_values(inside, total);
    format_log_line(line, values.estimate, values.error);
    benchmark::DoNotOptimize(edge_cover(values.texts));
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(BM_d_RefreshFormatting);

}  // namespace
