// The speed of pi_montecarlo's sampling, measured in one process: (a) the
// plain loop a user would write in C, the baseline; (b) the sampling step
// alone; (c) the whole run loop without a window; (d) one refresh.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/console.hpp"
#include "foundation/monotonic_clock.hpp"
#include "montecarlo/refresh.hpp"
#include "montecarlo/run.hpp"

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

// (a) the plain loop a user would write in C: the generator's state, two
// draws, the strict test, one frame byte per sample, and nothing else.  The
// baseline of the others.
void BM_a_PlainLoop(benchmark::State& state) {
  static std::uint8_t pixels[frame_height][frame_width];
  std::uint32_t s = 0x384E0C22;
  std::int64_t inside = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < samples_per_iteration; ++i) {
      s = s * 134775813u + 1;
      const std::int32_t x = static_cast<std::int32_t>((std::uint64_t{s} * 47801) >> 32);
      s = s * 134775813u + 1;
      const std::int32_t y = static_cast<std::int32_t>((std::uint64_t{s} * 47801) >> 32);
      const std::int32_t dx = x - 23900, dy = y - 23900;
      if (dx * dx + dy * dy < 142802500) ++inside;
      pixels[y / 100 + 1][x / 100 + 1] = 7;
    }
    benchmark::DoNotOptimize(pixels[0][0]);
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * samples_per_iteration);
}
BENCHMARK(BM_a_PlainLoop);

// (b) the sampling step alone, in each form this processor runs, points in
// the frame, no refreshes.
void BM_b_SamplingStep(benchmark::State& state) {
  const SamplingKernel& kernel = sampling_kernels()[static_cast<std::size_t>(state.range(0))];
  if (!kernel.available()) {
    state.SkipWithError("not on this processor");
    return;
  }
  const SamplingPath path = kernel.path;
  state.SetLabel(kernel.name);
  MonteCarlo m = fresh_model();
  auto frame = std::make_unique<Frame>();
  for (auto _ : state) {
    sample_into_frame(m, samples_per_iteration, *frame, path);
    benchmark::DoNotOptimize(frame->pixels[0][0]);
  }
  state.SetItemsProcessed(state.iterations() * samples_per_iteration);
}
BENCHMARK(BM_b_SamplingStep)->DenseRange(0, static_cast<int>(sampling_kernels().size()) - 1);

// A run as the program starts it, its log in a file of its own.
struct Run {
  std::unique_ptr<MonteCarloRun> run = std::make_unique<MonteCarloRun>();
  std::string path;
  explicit Run(std::uint32_t seed = 0x384E0C22) {
    run->model.random_state = seed;
    char name[] = "/tmp/pi-montecarlo-bench-XXXXXX";
    close(mkstemp(name));
    path = name;
    open_log(run->log, path.c_str());
    start_run(*run, frame_height - 1, formatting_threads_for_this_machine());
  }
  ~Run() {
    end_run(*run);
    std::remove(path.c_str());
  }
};

// A key once the run has `end` samples; the terminal's keys are looked at
// once a millisecond, as the program's are.
struct KeysUntil {
  const MonteCarlo& m;
  std::int64_t end;
  std::int64_t next_look_ns = 0;
  bool stopped = false;
  bool key_pressed() {
    if (const std::int64_t now = monotonic_ns(); now >= next_look_ns) {
      next_look_ns = now + 1000000;
      if (console_open()) ::key_pressed();
    }
    return !stopped && m.total >= end;
  }
  std::uint8_t read_key() {
    stopped = true;
    return ' ';
  }
  bool closed() { return false; }
};

// (c) the whole run loop without a window: the points in the frame, every
// refresh noted, formatted and logged into a file, the keys looked at.
void BM_c_RunLoop(benchmark::State& state) {
  Run r;
  for (auto _ : state) {
    KeysUntil keys{r.run->model, r.run->model.total + samples_per_iteration * 10};
    run_sampling(*r.run, keys, Pace{});
  }
  // Every line is written before the time is taken.
  drain_publisher(r.run->publisher);
  state.SetItemsProcessed(state.iterations() * samples_per_iteration * 10);
  state.counters["threads"] = formatting_threads_for_this_machine();
}
BENCHMARK(BM_c_RunLoop)->UseRealTime();

// The same for the generator's whole period, as the program runs it from
// state 0 to its own end: the seconds to the period.
void BM_c_WholePeriod(benchmark::State& state) {
  for (auto _ : state) {
    Run r(0);
    KeysUntil keys{r.run->model, INT64_MAX};
    run_sampling(*r.run, keys, Pace{});
    finish_run(*r.run);
    state.SetItemsProcessed(r.run->model.total);
  }
}
BENCHMARK(BM_c_WholePeriod)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// (d) one refresh: what the sampling thread does (the note and the text
// edge), and what a formatting thread does (the estimate, the four texts,
// the log line and their edge cover).
void BM_d_RefreshNote(benchmark::State& state) {
  Run r;
  MonteCarlo& m = r.run->model;
  RefreshNote notes[256];
  int n = 0;
  for (auto _ : state) {
    m.total += refresh_period;
    notes[n] = {m.inside, m.total, edge_points(r.run->frame, m.edge, true)};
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
    benchmark::DoNotOptimize(format_refresh(inside, total, line));
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(BM_d_RefreshFormatting);

}  // namespace
