/*
 * Sets up a run, samples it one refresh at a time and shuts it down, and holds a capped run to its
 * rate. The start, sampling and end calls share one MonteCarloRun, so start_run has to come first.
 * The pacing works only from the Pace it is given and the clock.
 */
#include "montecarlo/run.hpp"

#include <thread>

#include "foundation/monotonic_clock.hpp"
#include "montecarlo/display.hpp"
#include "platform/posix/quiet_thread.hpp"

void start_run(MonteCarloRun& run, std::int16_t max_y, int formatting_threads) {
  MonteCarlo& m = run.model;
  frame_clear(run.frame, black);
  setup_model(m, max_y);
  draw_square_and_circle(run.frame, max_y);
  reset_counters(m);
  ValueTexts texts;
  draw_labels_and_pi(run.frame, m.edge, texts);
  start_sampling(m);
  start_publisher(run.publisher, run.frame, m.edge, texts, run.log, formatting_threads);
}

void sample_refreshes(MonteCarloRun& run, std::int64_t refreshes) {
  for (std::int64_t r = 0; r < refreshes; ++r) {
    sample_into_frame(run.model, refresh_period, run.frame);
    publish_refresh_note(run.publisher, run.model, run.frame);
  }
}

int finish_run(MonteCarloRun& run) { return finish_publisher(run.publisher, run.frame); }

void end_run(MonteCarloRun& run) {
  using std::chrono::steady_clock;
  // One deadline covers both waits: if draining takes 300 ms, stopping gets publisher_end_wait
  // less 300 ms, and zero rather than a negative time.
  const steady_clock::time_point deadline = steady_clock::now() + publisher_end_wait;
  drain_publisher(run.publisher, publisher_end_wait);
  const auto left = std::max(deadline - steady_clock::now(), steady_clock::duration::zero());
  // A writing thread that never came back from the log keeps it open.
  if (stop_publisher(run.publisher, left)) close_log(run.log);
}

Pace start_pace(std::int64_t rate, std::int64_t total) {
  Pace pace;
  pace.rate = std::max<std::int64_t>(rate, 0);
  pace.start_ns = monotonic_ns();
  pace.start_total = total;
  // A millisecond's worth, kept between 1 and refresh_period (2500): a rate of 500 gives 1, and 1
  // 000 000 gives 1000.
  if (pace.rate > 0) pace.step = std::clamp<std::int64_t>(pace.rate / 1000, 1, refresh_period);
  if (!threads_available) pace.look_period = single_thread_look_period;
  return pace;
}

// The rate must be above 0, as it is the divisor. Due times count from the start, so oversleeping
// doesn't accumulate: at 1000 a second, 500 samples are due after 0.5 s.
bool pace_allows(const Pace& pace, std::int64_t total) {
  // The time by which `total` samples are due; a run has at most 2^31
  // samples, so the product stays within 64 bits.
  const std::int64_t due_ns = pace.start_ns + (total - pace.start_total) * 1'000'000'000 / pace.rate;
  const std::int64_t now = monotonic_ns();
  if (now >= due_ns) return true;
  const std::int64_t nap = std::min<std::int64_t>(due_ns - now, 1'000'000);
  std::this_thread::sleep_for(std::chrono::nanoseconds(nap));
  return false;
}
