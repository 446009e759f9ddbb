// The sampling in 128-bit NEON vectors, which every AArch64 processor has.
#include <arm_neon.h>

#include "montecarlo/sampling_kernels.hpp"

namespace {

// Four samples: their x and y draws, the circle test added to `counts`, and
// their pixels' indices.
inline uint32x4_t four_samples(uint32x4_t xs, uint32x4_t ys, uint32_t bound, int32x4_t centre, int32x4_t radius_sq,
                               uint32x4_t& counts) {
  const uint32x2_t b = vdup_n_u32(bound);
  // The high halves of the 64-bit products state * bound.
  const uint32x4_t x = vuzp2q_u32(vreinterpretq_u32_u64(vmull_u32(vget_low_u32(xs), b)),
                                  vreinterpretq_u32_u64(vmull_high_u32(xs, vdupq_n_u32(bound))));
  const uint32x4_t y = vuzp2q_u32(vreinterpretq_u32_u64(vmull_u32(vget_low_u32(ys), b)),
                                  vreinterpretq_u32_u64(vmull_high_u32(ys, vdupq_n_u32(bound))));
  const int32x4_t dx = vsubq_s32(vreinterpretq_s32_u32(x), centre);
  const int32x4_t dy = vsubq_s32(vreinterpretq_s32_u32(y), centre);
  const int32x4_t distance_sq = vmlaq_s32(vmulq_s32(dy, dy), dx, dx);
  counts = vsubq_u32(counts, vcltq_s32(distance_sq, radius_sq));
  const uint32x4_t px = vshrq_n_u32(vmulq_n_u32(vshrq_n_u32(x, quarter_shift), twenty_fifth_multiplier),
                                    twenty_fifth_shift);
  const uint32x4_t py = vshrq_n_u32(vmulq_n_u32(vshrq_n_u32(y, quarter_shift), twenty_fifth_multiplier),
                                    twenty_fifth_shift);
  return vmlaq_n_u32(vaddq_u32(px, vdupq_n_u32(frame_width + 1)), py, frame_width);
}

}  // namespace

// Eight samples at a time, as in the other forms: lane j of the x states
// holds the state of the x draw of the j-th sample, of the y states that of
// its y draw, each sixteen steps ahead per group.
std::int64_t sample_points_neon(const SamplingConstants& c, std::uint32_t& state, std::int64_t count, Frame& frame) {
  constexpr int size = 8;
  constexpr GeneratorJump group_jump = generator_jump(2 * size);
  const std::int64_t groups = count / size;
  if (groups <= 0) return 0;
  std::uint8_t* const pixels = &frame.pixels[0][0];
  std::uint32_t lanes[2][size];
  first_group(state, lanes);
  uint32x4_t xs[2] = {vld1q_u32(lanes[0]), vld1q_u32(lanes[0] + 4)};
  uint32x4_t ys[2] = {vld1q_u32(lanes[1]), vld1q_u32(lanes[1] + 4)};
  const uint32x4_t jump_increment = vdupq_n_u32(group_jump.increment);
  const int32x4_t centre = vdupq_n_s32(c.centre);
  const int32x4_t radius_sq = vdupq_n_s32(c.radius_sq);
  std::uint32_t index[size];
  std::uint32_t last_state = 0;
  const std::int64_t inside = in_stretches(groups, [&](std::int64_t stretch) {
    uint32x4_t counts[2] = {vdupq_n_u32(0), vdupq_n_u32(0)};
    for (std::int64_t g = 0; g < stretch; ++g) {
      vst1q_u32(index, four_samples(xs[0], ys[0], c.bound, centre, radius_sq, counts[0]));
      vst1q_u32(index + 4, four_samples(xs[1], ys[1], c.bound, centre, radius_sq, counts[1]));
      for (int k = 0; k < size; ++k) pixels[index[k]] = light_grey;
      last_state = vgetq_lane_u32(ys[1], 3);
      for (int h = 0; h < 2; ++h) {
        xs[h] = vmlaq_n_u32(jump_increment, xs[h], group_jump.multiplier);
        ys[h] = vmlaq_n_u32(jump_increment, ys[h], group_jump.multiplier);
      }
    }
    return std::int64_t{vaddvq_u32(counts[0])} + std::int64_t{vaddvq_u32(counts[1])};
  });
  state = last_state;
  return inside;
}

