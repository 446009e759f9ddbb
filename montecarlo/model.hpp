// The Monte Carlo estimator: random points in a square with a circle of a
// quarter of its side around its centre.  16 * inside / total tends to the
// share of the sampling grid's points inside the circle (about 3.141458 on a
// 640 x 480 screen), close to pi; at the generator's period it is the share
// of its own points, 3.14145806 or 3.14145727 by the seed's lowest bit.  All per-sample work is 32-bit integer
// arithmetic in hundredths of a pixel.
#pragma once

#include <cstdint>

#include "foundation/real48.hpp"
#include "foundation/runtime_error.hpp"

constexpr std::int64_t refresh_period = 2500;

struct MonteCarlo {
  std::uint32_t random_state = 0;
  std::int32_t edge = 0;         // max_y - 1: the square runs from pixel 0 to edge
  std::int32_t scaled_side = 0;  // 100 * edge; plus one while sampling: the bound of a draw
  std::int32_t radius = 0;
  std::int32_t centre = 0;
  std::int32_t radius_sq = 0;
  // 64-bit, so that a run can go on for as long as the user wants.
  std::int64_t total = 0;
  std::int64_t inside = 0;
  Real48 estimate;
};

constexpr std::uint32_t random_multiplier = 134775813;  // 0x08088405

// The generator's state from the time of day: second * 256 + hundredths in
// the high half, hour * 256 + minute in the low half.
std::uint32_t seed_from_time(int hour, int minute, int second, int hundredths);
void seed_from_clock(MonteCarlo& m);

constexpr std::uint32_t random_step(std::uint32_t state) { return state * random_multiplier + 1; }

// One step, then the high 16 bits of state * n.
inline std::uint16_t random_below(MonteCarlo& m, std::uint16_t n) {
  m.random_state = random_step(m.random_state);
  return static_cast<std::uint16_t>((static_cast<std::uint64_t>(m.random_state) * n) >> 32);
}

void setup_model(MonteCarlo& m, std::int16_t max_y);
void reset_counters(MonteCarlo& m);
void start_sampling(MonteCarlo& m);

// The bound of a draw is an unsigned 16-bit value: a larger one stops the
// program with run-time error 201 (max_y of 657 or more).
inline void check_sampling_bound(const MonteCarlo& m) {
  if (m.scaled_side < 0 || m.scaled_side > 65535) raise_runtime_error(201);
}

inline bool inside_circle(std::int32_t centre, std::int32_t radius_sq, std::int32_t x, std::int32_t y) {
  const std::int32_t dy = y - centre, dx = x - centre;
  return dy * dy + dx * dx < radius_sq;
}

inline bool inside_circle(const MonteCarlo& m, std::int32_t x, std::int32_t y) {
  return inside_circle(m.centre, m.radius_sq, x, y);
}

// The pixel coordinate of a draw: 0 .. 100 * edge maps to 1 .. edge + 1.
inline int pixel_of(std::int32_t draw) { return draw / 100 + 1; }

// One sample, one generator step at a time.
template <typename DrawPoint>
void sample_step(MonteCarlo& m, DrawPoint draw_point) {
  check_sampling_bound(m);
  const auto bound = static_cast<std::uint16_t>(m.scaled_side);
  const std::int32_t x = random_below(m, bound);
  const std::int32_t y = random_below(m, bound);
  m.total += 1;
  if (inside_circle(m, x, y)) m.inside += 1;
  draw_point(pixel_of(x), pixel_of(y));
}

inline bool refresh_due(const MonteCarlo& m) { return m.total % refresh_period == 0; }

// 16 * inside / total, rounded to Real48 (run-time error 215 when
// 16 * inside overflows).
Real48 estimate_of(std::int64_t inside, std::int64_t total);
// |pi - estimate| in Extended80.
Extended80 error_of(Real48 estimate);

// estimate := 16 * inside / total, rounded to Real48.
inline void compute_estimate(MonteCarlo& m) { m.estimate = estimate_of(m.inside, m.total); }
inline Extended80 abs_error(const MonteCarlo& m) { return error_of(m.estimate); }

// One key with a character, or 0; every key waiting is consumed.  `keys`
// offers key_pressed() and read_key() as the console does.
template <typename Keys>
std::uint8_t poll_key(Keys& keys) {
  if (!keys.key_pressed()) return 0;
  const std::uint8_t code = keys.read_key();
  while (keys.key_pressed()) keys.read_key();
  return code;
}
