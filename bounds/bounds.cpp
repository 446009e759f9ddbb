/*
 * Steps a polygon approximation of pi in Extended80 arithmetic: start_bounds sets up the square,
 * advance_bounds halves the angle and doubles the side count, and evaluate_bounds derives a row
 * without changing the state. Each step builds on the last sine and cosine, so rounding errors
 * carry over.
 */
#include "bounds/bounds.hpp"

namespace {

// 0.5, 1 and 2: 2^-1 from its bits, the others from integers.
constexpr Extended80 half = extended_from_bits(0x8000000000000000, 0x3FFE);
constexpr Extended80 one = to_extended(1), two = to_extended(2);

}  // namespace

BoundsState start_bounds(char variant) {
  BoundsState state{};
  state.variant = variant;
  // Half the central angle of the square is 45 degrees, so sine and cosine are equal; the first
  // row is about 2.828 and 4.
  state.half_angle_sin = square_root(half);
  state.half_angle_cos = state.half_angle_sin;
  state.side_count = 4;
  state.step_number = 1;
  return state;
}

void advance_bounds(BoundsState& state) {
  state.step_number += 1;
  Extended80& s = state.half_angle_sin;
  Extended80& c = state.half_angle_cos;
  switch (state.variant) {
    case 'A':
      s = square_root((one - c) / two);
      c = square_root(one - s * s);
      break;
    case 'B': {
      const Extended80 old_c = c;
      s = square_root((one - old_c) / two);
      c = square_root((old_c + one) / two);
      break;
    }
    case 'C':
      c = square_root((c + one) / two);
      s = square_root(one - c * c);
      break;
    default:
      break;
  }
  state.side_count = 2 * state.side_count;
}

BoundsRow evaluate_bounds(const BoundsState& state) {
  const Extended80 n = to_extended(state.side_count);
  BoundsRow row;
  row.upper_bound = (state.half_angle_sin / state.half_angle_cos) * n;
  row.lower_bound = n * state.half_angle_sin;
  // Subtracted in Extended80 and narrowed last; narrowing the bounds first would lose digits of a
  // small difference.
  row.bound_gap = extended_to_real48(row.upper_bound - row.lower_bound);
  row.lower_error = extended_to_real48(row.lower_bound - pi_extended);
  row.upper_error = extended_to_real48(row.upper_bound - pi_extended);
  return row;
}
