#include "montecarlo/sampling_wasm.hpp"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

bool wasm_simd_available() { return true; }

namespace {

// The high halves of the four 64-bit products state * bound.
inline v128_t high_halves(v128_t states, v128_t bound) {
  return wasm_i32x4_shuffle(wasm_u64x2_extmul_low_u32x4(states, bound), wasm_u64x2_extmul_high_u32x4(states, bound),
                            1, 3, 5, 7);
}

// The cell of each draw, draw / 100, by shifts and a multiplication.
inline v128_t cells(v128_t draws, v128_t twenty_fifth) {
  return wasm_u32x4_shr(wasm_i32x4_mul(wasm_u32x4_shr(draws, quarter_shift), twenty_fifth), twenty_fifth_shift);
}

}  // namespace

// Four samples per vector, eight per group as the other vector forms: the
// x and the y draws of a sample in the same lane of two vectors, 32 bits
// wide, so that the circle test and the pixel's index are plain 32-bit
// products.
std::int64_t sample_points_wasm_simd(const SamplingConstants& c, std::uint32_t& state, std::int64_t count,
                                     Frame& frame) {
  std::int64_t groups = count / 8;
  if (groups <= 0) return 0;
  std::uint8_t* const pixels = &frame.pixels[0][0];
  alignas(16) std::uint32_t lanes[2][8];
  first_group(state, lanes);
  v128_t xs[2], ys[2];
  for (int h = 0; h < 2; ++h) {
    xs[h] = wasm_v128_load(lanes[0] + 4 * h);
    ys[h] = wasm_v128_load(lanes[1] + 4 * h);
  }
  v128_t last_ys = ys[1];
  const v128_t jump_multiplier = wasm_i32x4_splat(static_cast<std::int32_t>(group_jump.multiplier));
  const v128_t jump_increment = wasm_i32x4_splat(static_cast<std::int32_t>(group_jump.increment));
  const v128_t bound = wasm_i32x4_splat(static_cast<std::int32_t>(c.bound));
  const v128_t centre = wasm_i32x4_splat(c.centre);
  const v128_t radius_sq = wasm_i32x4_splat(c.radius_sq);
  const v128_t twenty_fifth = wasm_i32x4_splat(static_cast<std::int32_t>(twenty_fifth_multiplier));
  const v128_t row = wasm_i32x4_splat(frame_width);
  const v128_t first_pixel = wasm_i32x4_splat(frame_width + 1);
  alignas(16) std::uint32_t index[8];
  std::int64_t inside = 0;
  while (groups > 0) {
    // Lane counts stay far below 2^31 within one stretch.
    const std::int64_t stretch = groups < (std::int64_t{1} << 24) ? groups : (std::int64_t{1} << 24);
    v128_t counts = wasm_i32x4_splat(0);
    for (std::int64_t g = 0; g < stretch; ++g) {
      for (int h = 0; h < 2; ++h) {
        const v128_t x = high_halves(xs[h], bound);
        const v128_t y = high_halves(ys[h], bound);
        const v128_t dx = wasm_i32x4_sub(x, centre), dy = wasm_i32x4_sub(y, centre);
        const v128_t distance_sq = wasm_i32x4_add(wasm_i32x4_mul(dy, dy), wasm_i32x4_mul(dx, dx));
        counts = wasm_i32x4_sub(counts, wasm_i32x4_gt(radius_sq, distance_sq));
        const v128_t at = wasm_i32x4_add(wasm_i32x4_mul(cells(y, twenty_fifth), row), cells(x, twenty_fifth));
        wasm_v128_store(index + 4 * h, wasm_i32x4_add(at, first_pixel));
      }
      for (int k = 0; k < 8; ++k) pixels[index[k]] = light_grey;
      last_ys = ys[1];
      for (int h = 0; h < 2; ++h) {
        xs[h] = wasm_i32x4_add(wasm_i32x4_mul(xs[h], jump_multiplier), jump_increment);
        ys[h] = wasm_i32x4_add(wasm_i32x4_mul(ys[h], jump_multiplier), jump_increment);
      }
    }
    inside += wasm_i32x4_extract_lane(counts, 0) + wasm_i32x4_extract_lane(counts, 1) +
              wasm_i32x4_extract_lane(counts, 2) + wasm_i32x4_extract_lane(counts, 3);
    groups -= stretch;
  }
  state = static_cast<std::uint32_t>(wasm_i32x4_extract_lane(last_ys, 3));
  return inside;
}

#else

bool wasm_simd_available() { return false; }

std::int64_t sample_points_wasm_simd(const SamplingConstants&, std::uint32_t&, std::int64_t, Frame&) { return 0; }

#endif
