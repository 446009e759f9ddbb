// The sampling in 256-bit integer vectors, on the x86-64 processors with
// AVX2.  Only this file is built for the instructions, and the kernel runs
// only where avx2_available says the processor has them.
#include <immintrin.h>

#include "montecarlo/sampling_kernels.hpp"

bool avx2_available() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

// Lane j of `xs` holds the generator state of the x draw of the j-th of eight
// samples, lane j of `ys` that of its y draw; each lane runs sixteen steps
// ahead per group.  A draw is the high half of state * bound, made from the
// 64-bit products of the even and the odd lanes.  Both draws of a sample then
// share one 32-bit lane as 16-bit halves (x low, y high), which gives the
// circle test (dx * dx + dy * dy, at most 2 * 32750^2, in one multiply-add)
// and the pixel's index (draw / 100 by shifts and a multiplication, then
// py * frame_width + px in one multiply-add).
__attribute__((target("avx2"), flatten)) std::int64_t sample_points_avx2(const SamplingConstants& c, std::uint32_t& state,
                                                                  std::int64_t count, Frame& frame) {
  constexpr int size = 8;
  constexpr GeneratorJump group_jump = generator_jump(2 * size);
  const std::int64_t groups = count / size;
  if (groups <= 0) return 0;
  std::uint8_t* const pixels = &frame.pixels[0][0];
  alignas(32) std::uint32_t lanes[2][size];
  first_group(state, lanes);
  __m256i xs = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes[0]));
  __m256i ys = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes[1]));
  __m256i last_ys = ys;
  const __m256i jump_multiplier = _mm256_set1_epi32(static_cast<int>(group_jump.multiplier));
  const __m256i jump_increment = _mm256_set1_epi32(static_cast<int>(group_jump.increment));
  const __m256i bound = _mm256_set1_epi32(static_cast<int>(c.bound));
  const __m256i centres = _mm256_set1_epi32(c.centre | (c.centre << 16));
  const __m256i radius_sq = _mm256_set1_epi32(c.radius_sq);
  const __m256i twenty_fifth = _mm256_set1_epi16(static_cast<short>(twenty_fifth_multiplier));
  const __m256i column_and_row = _mm256_set1_epi32(1 | (frame_width << 16));
  const __m256i first_pixel = _mm256_set1_epi32(frame_width + 1);
  alignas(32) std::uint32_t index[size];
  const std::int64_t inside = in_stretches(groups, [&](std::int64_t stretch) __attribute__((target("avx2"))) {
    __m256i counts = _mm256_setzero_si256();
    for (std::int64_t g = 0; g < stretch; ++g) {
      const __m256i x_even = _mm256_srli_epi64(_mm256_mul_epu32(xs, bound), 32);
      const __m256i x_odd = _mm256_mul_epu32(_mm256_srli_epi64(xs, 32), bound);
      const __m256i y_even = _mm256_srli_epi64(_mm256_mul_epu32(ys, bound), 32);
      const __m256i y_odd = _mm256_mul_epu32(_mm256_srli_epi64(ys, 32), bound);
      const __m256i x = _mm256_blend_epi32(x_even, x_odd, 0xAA);
      const __m256i y = _mm256_blend_epi32(y_even, y_odd, 0xAA);
      const __m256i draws = _mm256_or_si256(x, _mm256_slli_epi32(y, 16));
      const __m256i offsets = _mm256_sub_epi16(draws, centres);
      const __m256i distance_sq = _mm256_madd_epi16(offsets, offsets);
      counts = _mm256_sub_epi32(counts, _mm256_cmpgt_epi32(radius_sq, distance_sq));
      const __m256i quarters = _mm256_srli_epi16(draws, quarter_shift);
      const __m256i cells = _mm256_srli_epi16(_mm256_mulhi_epu16(quarters, twenty_fifth), twenty_fifth_shift - 16);
      _mm256_store_si256(reinterpret_cast<__m256i*>(index),
                         _mm256_add_epi32(_mm256_madd_epi16(cells, column_and_row), first_pixel));
      for (int k = 0; k < size; ++k) pixels[index[k]] = light_grey;
      last_ys = ys;
      xs = _mm256_add_epi32(_mm256_mullo_epi32(xs, jump_multiplier), jump_increment);
      ys = _mm256_add_epi32(_mm256_mullo_epi32(ys, jump_multiplier), jump_increment);
    }
    alignas(32) std::int32_t lane_counts[size];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lane_counts), counts);
    std::int64_t sum = 0;
    for (std::int32_t n : lane_counts) sum += n;
    return sum;
  });
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), last_ys);
  state = lanes[1][size - 1];
  return inside;
}
