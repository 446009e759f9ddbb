// The sampling in WebAssembly's 128-bit vectors (the browser build).
#include <wasm_simd128.h>

#include "montecarlo/sampling_kernels.hpp"

namespace {

// 65536 * draw plus a part below 65536, from 32-bit products only: with the
// state split as high * 2^16 + low, state * bound / 2^16 is high * bound
// plus low * bound / 2^16, below 2^32 as the bound is below 2^16.  (The
// 64-bit products of the vector set become general 64-bit multiplications
// in the browser, several instructions each.)
inline v128_t scaled_draws(v128_t states, v128_t bound, v128_t low_half) {
  return wasm_i32x4_add(wasm_i32x4_mul(wasm_u32x4_shr(states, 16), bound),
                        wasm_u32x4_shr(wasm_i32x4_mul(wasm_v128_and(states, low_half), bound), 16));
}

// The cell of each draw, draw / 100, from 65536 * draw + part: (draw div 4)
// is the scaled draw shifted by 18.
inline v128_t cells(v128_t scaled, v128_t twenty_fifth) {
  return wasm_u32x4_shr(wasm_i32x4_mul(wasm_u32x4_shr(scaled, 16 + quarter_shift), twenty_fifth), twenty_fifth_shift);
}

}  // namespace

// Four samples per step: eight generator states in order, x and y draws
// side by side, each lane running eight steps ahead per step.  The offsets
// from the centre of both draws of a sample share one 32-bit lane as 16-bit
// halves, and so do their cells: the circle test (dx * dx + dy * dy, at most
// 2 * 23900^2) and the pixel's index (py * frame_width + px) are one 16-bit
// multiply-add each.  Few vectors stay live, so that the browser's compiler
// keeps them all in registers: spilled vectors between the scattered pixel
// stores slow the loop down by half.
std::int64_t sample_points_wasm_simd(const SamplingConstants& c, std::uint32_t& state, std::int64_t count,
                                     Frame& frame) {
  const std::int64_t steps = count / 4;
  if (steps <= 0) return 0;
  // The pixel of cell (0, 0) is (1, 1).
  std::uint8_t* const pixels = &frame.pixels[1][1];
  alignas(16) std::uint32_t lanes[8];
  std::uint32_t s = state;
  for (std::uint32_t& lane : lanes) lane = s = random_step(s);
  v128_t first = wasm_v128_load(lanes), second = wasm_v128_load(lanes + 4);
  constexpr GeneratorJump step_jump = generator_jump(8);
  const v128_t jump_multiplier = wasm_i32x4_splat(static_cast<std::int32_t>(step_jump.multiplier));
  const v128_t jump_increment = wasm_i32x4_splat(static_cast<std::int32_t>(step_jump.increment));
  const v128_t bound = wasm_i32x4_splat(static_cast<std::int32_t>(c.bound));
  const v128_t low_half = wasm_i32x4_splat(0xFFFF);
  const v128_t centre = wasm_i32x4_splat(c.centre);
  const v128_t radius_sq = wasm_i32x4_splat(c.radius_sq);
  const v128_t twenty_fifth = wasm_i32x4_splat(static_cast<std::int32_t>(twenty_fifth_multiplier));
  const v128_t column_and_row = wasm_i32x4_splat(1 | (frame_width << 16));
  // Two generator steps a sample.
  const GeneratorJump whole = generator_jump(2 * 4 * steps);
  state = state * whole.multiplier + whole.increment;
  return in_stretches(steps, [&](std::int64_t stretch) {
    v128_t counts = wasm_i32x4_splat(0);
    for (std::int64_t g = 0; g < stretch; ++g) {
      const v128_t a = scaled_draws(first, bound, low_half), b = scaled_draws(second, bound, low_half);
      first = wasm_i32x4_add(wasm_i32x4_mul(first, jump_multiplier), jump_increment);
      second = wasm_i32x4_add(wasm_i32x4_mul(second, jump_multiplier), jump_increment);
      const v128_t offsets = wasm_i16x8_narrow_i32x4(wasm_i32x4_sub(wasm_u32x4_shr(a, 16), centre),
                                                     wasm_i32x4_sub(wasm_u32x4_shr(b, 16), centre));
      counts = wasm_i32x4_sub(counts, wasm_i32x4_gt(radius_sq, wasm_i32x4_dot_i16x8(offsets, offsets)));
      const v128_t index = wasm_i32x4_dot_i16x8(
          wasm_i16x8_narrow_i32x4(cells(a, twenty_fifth), cells(b, twenty_fifth)), column_and_row);
      pixels[wasm_u32x4_extract_lane(index, 0)] = light_grey;
      pixels[wasm_u32x4_extract_lane(index, 1)] = light_grey;
      pixels[wasm_u32x4_extract_lane(index, 2)] = light_grey;
      pixels[wasm_u32x4_extract_lane(index, 3)] = light_grey;
    }
    return std::int64_t{wasm_i32x4_extract_lane(counts, 0)} + wasm_i32x4_extract_lane(counts, 1) +
           wasm_i32x4_extract_lane(counts, 2) + wasm_i32x4_extract_lane(counts, 3);
  });
}

