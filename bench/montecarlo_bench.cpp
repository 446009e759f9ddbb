// The speed of pi_montecarlo's sampling, measured in one process:
// (a) the bare sampling step, (b) the whole run loop without a window,
// (c) one refresh.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "montecarlo/display.hpp"
#include "montecarlo/graphics_screen.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/model.hpp"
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
BENCHMARK(BM_b_SamplingStep)->Arg(static_cast<int>(SamplingPath::portable))->Arg(static_cast<int>(SamplingPath::avx2));

struct Run {
  Frame& frame = graphics_frame();
  MonteCarlo m = fresh_model();
  ValueTexts texts;
  Log log;
  std::string path;
  Run() {
    char name[] = "/tmp/pi-montecarlo-bench-XXXXXX";
    close(mkstemp(name));
    path = name;
    open_log(log, path.c_str());
    frame_clear(frame, black);
    draw_square_and_circle(frame, 479);
    draw_labels_and_pi(frame, m.edge, texts);
  }
  ~Run() {
    close_log(log);
    std::remove(path.c_str());
  }
};

// (b) the run loop as pi_montecarlo runs it, with the real frame, the
// refreshes and their log lines in a file, and the key polling; no window.
void BM_b_RunLoop(benchmark::State& state) {
  Run run;
  ScreenKeys keys;
  for (auto _ : state) {
    const std::int64_t end = run.m.total + samples_per_iteration;
    while (run.m.total < end) {
      sample_into_frame(run.m, refresh_period - run.m.total % refresh_period, run.frame);
      if (refresh_due(run.m)) publish_refresh(run.frame, run.m, run.texts, run.log);
      present_if_due();
      if (poll_key(keys) != 0) break;
    }
  }
  state.SetItemsProcessed(state.iterations() * samples_per_iteration);
}
BENCHMARK(BM_b_RunLoop);

// (c) the formatting and drawing of one refresh, with its log line.
void BM_c_Refresh(benchmark::State& state) {
  Run run;
  for (auto _ : state) {
    run.m.total += refresh_period;
    run.m.inside += 1963;
    publish_refresh(run.frame, run.m, run.texts, run.log);
  }
}
BENCHMARK(BM_c_Refresh);

}  // namespace
