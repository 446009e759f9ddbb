// The sampling in 512-bit integer vectors, on the x86-64 processors with
// AVX-512 (its foundation and its byte and word instructions).  Only this
// file is built for the instructions, and the kernel runs only where
// avx512_available says the processor has them.
// GCC 12's AVX-512 headers leave the "undefined" vector of their shifts and
// multiplications uninitialized on purpose, and its warnings then point
// into those headers (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "montecarlo/sampling_kernels.hpp"

bool avx512_available() {
  static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return available;
}

// As the 256-bit kernel, with sixteen samples a group: lane j of `xs` holds
// the state of the x draw of the j-th sample, lane j of `ys` that of its y
// draw, each thirty-two steps ahead per group.
__attribute__((target("avx512f,avx512bw"), flatten)) std::int64_t sample_points_avx512(const SamplingConstants& c,
                                                                                std::uint32_t& state,
                                                                                std::int64_t count, Frame& frame) {
  constexpr int size = 16;
  constexpr GeneratorJump group_jump = generator_jump(2 * size);
  const std::int64_t groups = count / size;
  if (groups <= 0) return 0;
  std::uint8_t* const pixels = &frame.pixels[0][0];
  alignas(64) std::uint32_t lanes[2][size];
  first_group(state, lanes);
  __m512i xs = _mm512_load_si512(lanes[0]);
  __m512i ys = _mm512_load_si512(lanes[1]);
  __m512i last_ys = ys;
  const __m512i jump_multiplier = _mm512_set1_epi32(static_cast<int>(group_jump.multiplier));
  const __m512i jump_increment = _mm512_set1_epi32(static_cast<int>(group_jump.increment));
  const __m512i bound = _mm512_set1_epi32(static_cast<int>(c.bound));
  const __m512i centres = _mm512_set1_epi32(c.centre | (c.centre << 16));
  const __m512i radius_sq = _mm512_set1_epi32(c.radius_sq);
  const __m512i twenty_fifth = _mm512_set1_epi16(static_cast<short>(twenty_fifth_multiplier));
  const __m512i column_and_row = _mm512_set1_epi32(1 | (frame_width << 16));
  const __m512i first_pixel = _mm512_set1_epi32(frame_width + 1);
  const __m512i one = _mm512_set1_epi32(1);
  alignas(64) std::uint32_t index[size];
  const std::int64_t inside = in_stretches(groups, [&](std::int64_t stretch) __attribute__((target("avx512f,avx512bw"))) {
    __m512i counts = _mm512_setzero_si512();
    for (std::int64_t g = 0; g < stretch; ++g) {
      const __m512i x_even = _mm512_srli_epi64(_mm512_mul_epu32(xs, bound), 32);
      const __m512i x_odd = _mm512_mul_epu32(_mm512_srli_epi64(xs, 32), bound);
      const __m512i y_even = _mm512_srli_epi64(_mm512_mul_epu32(ys, bound), 32);
      const __m512i y_odd = _mm512_mul_epu32(_mm512_srli_epi64(ys, 32), bound);
      const __m512i x = _mm512_mask_blend_epi32(0xAAAA, x_even, x_odd);
      const __m512i y = _mm512_mask_blend_epi32(0xAAAA, y_even, y_odd);
      const __m512i draws = _mm512_or_si512(x, _mm512_slli_epi32(y, 16));
      const __m512i offsets = _mm512_sub_epi16(draws, centres);
      const __m512i distance_sq = _mm512_madd_epi16(offsets, offsets);
      counts = _mm512_mask_add_epi32(counts, _mm512_cmpgt_epi32_mask(radius_sq, distance_sq), counts, one);
      const __m512i quarters = _mm512_srli_epi16(draws, quarter_shift);
      const __m512i cells = _mm512_srli_epi16(_mm512_mulhi_epu16(quarters, twenty_fifth), twenty_fifth_shift - 16);
      _mm512_store_si512(index, _mm512_add_epi32(_mm512_madd_epi16(cells, column_and_row), first_pixel));
      for (int k = 0; k < size; ++k) pixels[index[k]] = light_grey;
      last_ys = ys;
      xs = _mm512_add_epi32(_mm512_mullo_epi32(xs, jump_multiplier), jump_increment);
      ys = _mm512_add_epi32(_mm512_mullo_epi32(ys, jump_multiplier), jump_increment);
    }
    return std::int64_t{_mm512_reduce_add_epi32(counts)};
  });
  _mm512_store_si512(lanes[1], last_ys);
  state = lanes[1][size - 1];
  return inside;
}
