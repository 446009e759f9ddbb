#include "montecarlo/run_loop.hpp"

#include <chrono>
#include <thread>

#include "foundation/monotonic_clock.hpp"
#include "platform/posix/quiet_thread.hpp"

Pace start_pace(std::int64_t rate, std::int64_t total) {
  Pace pace;
  pace.rate = std::max<std::int64_t>(rate, 0);
  pace.start_ns = monotonic_ns();
  pace.start_total = total;
  if (pace.rate > 0) pace.step = std::clamp<std::int64_t>(pace.rate / 1000, 1, refresh_period);
  if (!threads_available) pace.look_period = single_thread_look_period;
  return pace;
}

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
