// The run loop of the sampling: samples, a note at every refresh, the keys
// after every run of samples, until a key, the end of the generator's period
// or the closed window ends it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/runtime_error.hpp"
#include "montecarlo/model.hpp"
#include "montecarlo/publisher.hpp"
#include "montecarlo/sampling.hpp"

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

// `keys` offers key_pressed() and read_key() as the console does, and
// closed() for a window the user has closed.
template <typename Keys>
SamplingEnd run_sampling(MonteCarlo& m, Frame& frame, Publisher& p, Keys& keys, const Pace& pace) {
  for (;;) {
    const std::int64_t count = next_run(m, pace);
    while (pace.rate > 0 && !pace_allows(pace, m.total + count)) {
      if (poll_key(keys) != 0) return SamplingEnd::key;
      if (keys.closed()) return SamplingEnd::window_closed;
    }
    sample_into_frame(m, count, frame);
    if (refresh_due(m)) {
      publish_refresh_note(p, m, frame);
      if (m.total >= generator_period_samples) return SamplingEnd::period;
    } else {
      offer_frame(p, m, frame);
    }
    if (const int error = publisher_error(p); error != 0) raise_runtime_error(error, log_write_reason(*p.log));
    if (pace.rate == 0 && pace.look_period > 0 && m.total % pace.look_period != 0) continue;
    if (poll_key(keys) != 0) return SamplingEnd::key;
    if (keys.closed()) return SamplingEnd::window_closed;
  }
}
