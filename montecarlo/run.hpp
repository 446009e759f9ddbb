// One run of pi_montecarlo: the model, its frame, its log and the publisher
// of its refreshes, owned together for the whole run; its start in the
// program's order, the run loop and its end.
//
// The run loop samples, notes every refresh and looks at the keys after
// every run of samples, until a key, the end of the generator's period or
// the closed window ends it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "foundation/runtime_error.hpp"
#include "montecarlo/frame.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/model.hpp"
#include "montecarlo/publisher.hpp"
#include "montecarlo/sampling.hpp"

struct MonteCarloRun {
  MonteCarlo model;
  Frame frame;
  Log log;
  Publisher publisher;
};

// Once the generator is seeded and the log is open, in the program's order:
// the model for a screen whose largest y is `max_y`, the square and the
// circle on a cleared frame, the counters, the labels and the pi text, the
// sampling bound; then the publisher, with `formatting_threads` formatting
// threads.
void start_run(MonteCarloRun& run, std::int16_t max_y, int formatting_threads);

// `refreshes` refreshes more, noted and published, without keys.
void sample_refreshes(MonteCarloRun& run, std::int64_t refreshes);

// The end of the sampling: every line written, and the frame the sampling
// leaves, with the latest texts.  Returns 0 or the error of a failed log
// write.
int finish_run(MonteCarloRun& run);
// At any end of the program: what was sampled is written out (waiting at
// most publisher_end_wait for it), the threads stop and the log is closed.
// Again, it does nothing.
void end_run(MonteCarloRun& run);

// After 2^31 samples the generator has gone through all its states, and
// every further point repeats an earlier one; the sampling stops at the
// first refresh that reaches it (total 2 147 485 000).
constexpr std::int64_t generator_period_samples = std::int64_t{1} << 31;

enum class SamplingEnd { key, period, window_closed };

// The pace of a run capped at `rate` samples a second (0: no cap).
struct Pace {
  std::int64_t rate = 0;
  std::int64_t start_ns = 0;
  std::int64_t start_total = 0;
  std::int64_t step = refresh_period;  // samples between two looks at the keys
  // Without a cap: 0 to look at the keys after every run, or a multiple of
  // refresh_period to look only when the total reaches one.
  std::int64_t look_period = 0;
};
// In the browser (no helper threads) a look at the keys asks the page's
// clock twice, which costs more than a refresh's sampling: without a cap it
// looks every 16th refresh (40 000 samples, tens of microseconds).
constexpr std::int64_t single_thread_look_period = 16 * refresh_period;
Pace start_pace(std::int64_t rate, std::int64_t total);
// True when `total` samples are due by now; otherwise sleeps a little
// (at most a millisecond) and returns false.
bool pace_allows(const Pace& pace, std::int64_t total);

// The samples between two looks at the keys: the rest up to the next
// refresh, and with a capped rate at most a millisecond's worth.
inline std::int64_t next_run(const MonteCarlo& m, const Pace& pace) {
  return std::min(refresh_period - m.total % refresh_period, pace.step);
}

// How long the sampling waits for the publisher between two looks at the
// keys, while the formatting is behind.
constexpr std::chrono::milliseconds publisher_wait_between_looks{1};

// `keys` offers key_pressed() and read_key() as the console does, and
// closed() for a window the user has closed.
template <typename Keys>
SamplingEnd run_sampling(MonteCarloRun& run, Keys& keys, const Pace& pace) {
  MonteCarlo& m = run.model;
  Publisher& p = run.publisher;
  const auto looked_at = [&keys](SamplingEnd& end) {
    if (poll_key(keys) != 0) {
      end = SamplingEnd::key;
      return true;
    }
    end = SamplingEnd::window_closed;
    return keys.closed();
  };
  SamplingEnd end;
  for (;;) {
    const std::int64_t count = next_run(m, pace);
    while (pace.rate > 0 && !pace_allows(pace, m.total + count)) {
      if (looked_at(end)) return end;
    }
    const bool refresh = (m.total + count) % refresh_period == 0;
    // The refresh's note needs a place: while the formatting is behind, the
    // keys are looked at meanwhile, as between any two runs.
    while (refresh && !publisher_has_room(p, publisher_wait_between_looks)) {
      if (looked_at(end)) return end;
    }
    sample_into_frame(m, count, run.frame);
    if (refresh) {
      publish_refresh_note(p, m, run.frame);
      if (m.total >= generator_period_samples) return SamplingEnd::period;
    } else {
      offer_frame(p, m, run.frame);
    }
    if (const int error = publisher_error(p); error != 0) raise_runtime_error(error, log_write_reason(run.log));
    if (pace.rate == 0 && pace.look_period > 0 && m.total % pace.look_period != 0) continue;
    if (looked_at(end)) return end;
  }
}
