/*
 * Derives the sampling geometry from the screen height and turns counts into an estimate and its
 * error. setup_model fixes the circle first; start_sampling then widens only the bound of a draw.
 */
#include "montecarlo/model.hpp"

#include "foundation/time_of_day.hpp"

std::uint32_t seed_from_time(int hour, int minute, int second, int hundredths) {
  // 13:45 gives 13 * 256 + 45 = 3373.
  const auto low = static_cast<std::uint32_t>(hour * 256 + minute);
  const auto high = static_cast<std::uint32_t>(second * 256 + hundredths);
  return (high << 16) | (low & 0xFFFF);
}

void seed_from_clock(MonteCarlo& m) {
  const TimeOfDay now = time_of_day();
  m.random_state = seed_from_time(now.hour, now.minute, now.second, now.hundredths);
}

namespace {

// 32-bit arithmetic with its overflow test: run-time error 215.
std::int32_t checked(std::int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) raise_runtime_error(215);
  return static_cast<std::int32_t>(value);
}

}  // namespace

void setup_model(MonteCarlo& m, std::int16_t max_y) {
  m.edge = static_cast<std::int16_t>(max_y - 1);
  m.scaled_side = checked(std::int64_t{m.edge} * 100);
  // For max_y 479: edge 478, side 47800, radius 11950, centre 23900. The side is four radii, hence
  // the factor 16 in the estimate.
  m.radius = m.scaled_side / 4;
  m.centre = checked(std::int64_t{m.radius} * 2);
  m.radius_sq = m.radius * m.radius;
}

void reset_counters(MonteCarlo& m) {
  m.total = 0;
  m.inside = 0;
}

// Makes the far edge drawable: a bound of 47801 yields 0 to 47800. Each call adds one more, so one
// call per setup_model.
void start_sampling(MonteCarlo& m) { m.scaled_side += 1; }

Real48 estimate_of(std::int64_t inside, std::int64_t total) {
  std::int64_t sixteen_inside;
  // Overflows once inside reaches 2^59.
  if (__builtin_mul_overflow(inside, std::int64_t{16}, &sixteen_inside)) raise_runtime_error(215);
  return extended_to_real48(to_extended(sixteen_inside) / to_extended(total));
}

Extended80 error_of(Real48 estimate) { return absolute(pi_extended - real48_to_extended(estimate)); }
