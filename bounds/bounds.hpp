// Lower and upper bounds of pi from the polygons inscribed in and
// circumscribed about the unit circle, doubling the sides from the square on.
// Only sin and cos of half the central angle of one side are carried from
// step to step; the three variants differ in which is derived from which.
#pragma once

#include <cstdint>

#include "foundation/real48.hpp"

struct BoundsState {
  char variant;                 // 'A', 'B' or 'C'; any other letter keeps s and c
  std::int32_t step_number;     // the step shown last
  std::int64_t side_count;      // n; 64 bits, so that doubling never overflows
  Extended80 half_angle_sin;    // s = sin(pi / n)
  Extended80 half_angle_cos;    // c = cos(pi / n)
};

struct BoundsRow {
  Extended80 lower_bound;  // n * s
  Extended80 upper_bound;  // (s / c) * n
  Real48 bound_gap;        // upper - lower
  Real48 lower_error;      // lower - pi
  Real48 upper_error;      // upper - pi
};

BoundsState start_bounds(char variant);
void advance_bounds(BoundsState& state);
BoundsRow evaluate_bounds(const BoundsState& state);
