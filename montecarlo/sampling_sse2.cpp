// The sampling in 128-bit SSE2 vectors, which every x86-64 processor has:
// the kernel for those without AVX2.
#include <emmintrin.h>

#include "montecarlo/sampling_kernels.hpp"

namespace {

// SSE2 multiplies only the even lanes to 64 bits; the odd lanes go through
// the even places.
inline __m128i high_halves(__m128i states, __m128i bound, __m128i odd_places) {
  // The 64-bit shift leaves each high half in its even place with zeros above, so the OR below can
  // merge in the odd lanes.
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(states, bound), 32);
  const __m128i odd = _mm_and_si128(_mm_mul_epu32(_mm_srli_epi64(states, 32), bound), odd_places);
  return _mm_or_si128(even, odd);
}

// The products modulo 2^32, which is all a generator jump needs. Each shuffle brings its two low
// halves to the front, and the unpack interleaves them back into lane order 0, 1, 2, 3.
inline __m128i low_halves(__m128i states, __m128i multiplier) {
  const __m128i even = _mm_mul_epu32(states, multiplier);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(states, 32), multiplier);
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

}  // namespace

// Four samples per vector, as the 256-bit form does with eight: both draws
// of a sample share one 32-bit lane as 16-bit halves for the circle test
// and the pixel's index, each in one multiply-add.
std::int64_t sample_points_sse2(const SamplingConstants& c, std::uint32_t& state, std::int64_t count, Frame& frame) {
  constexpr int size = 8;
  constexpr GeneratorJump group_jump = generator_jump(2 * size);
  const std::int64_t groups = count / size;
  if (groups <= 0) return 0;
  std::uint8_t* const pixels = &frame.pixels[0][0];
  alignas(16) std::uint32_t lanes[2][size];
  first_group(state, lanes);
  __m128i xs[2], ys[2];
  for (int h = 0; h < 2; ++h) {
    xs[h] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[0] + 4 * h));
    ys[h] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[1] + 4 * h));
  }
  // Kept from before each jump: the caller's state must be the last one drawn from, not one
  // sixteen steps on.
  __m128i last_ys = ys[1];
  const __m128i jump_multiplier = _mm_set1_epi32(static_cast<int>(group_jump.multiplier));
  const __m128i jump_increment = _mm_set1_epi32(static_cast<int>(group_jump.increment));
  const __m128i bound = _mm_set1_epi32(static_cast<int>(c.bound));
  const __m128i odd_places = _mm_set1_epi64x(static_cast<long long>(0xFFFFFFFF00000000ull));
  const __m128i centres = _mm_set1_epi32(c.centre | (c.centre << 16));
  const __m128i radius_sq = _mm_set1_epi32(c.radius_sq);
  const __m128i twenty_fifth = _mm_set1_epi16(static_cast<short>(twenty_fifth_multiplier));
  const __m128i column_and_row = _mm_set1_epi32(1 | (frame_width << 16));
  const __m128i first_pixel = _mm_set1_epi32(frame_width + 1);
  alignas(16) std::uint32_t index[size];
  const std::int64_t inside = in_stretches(groups, [&](std::int64_t stretch) {
    __m128i counts = _mm_setzero_si128();
    for (std::int64_t g = 0; g < stretch; ++g) {
      for (int h = 0; h < 2; ++h) {
        const __m128i x = high_halves(xs[h], bound, odd_places);
        const __m128i y = high_halves(ys[h], bound, odd_places);
        const __m128i draws = _mm_or_si128(x, _mm_slli_epi32(y, 16));
        // A draw above 32767 looks negative in 16 bits, but the wrapped difference is still right:
        // 40000 - 23900 gives 16100.
        const __m128i offsets = _mm_sub_epi16(draws, centres);
        // The comparison yields -1 for a point strictly inside, so subtracting it counts one.
        counts = _mm_sub_epi32(counts, _mm_cmpgt_epi32(radius_sq, _mm_madd_epi16(offsets, offsets)));
        const __m128i quarters = _mm_srli_epi16(draws, quarter_shift);
        // The high-half multiply has already dropped 16 bits, hence the reduced shift. A draw of
        // 250 has quarter 62 and lands in cell 2.
        const __m128i cells = _mm_srli_epi16(_mm_mulhi_epu16(quarters, twenty_fifth), twenty_fifth_shift - 16);
        _mm_store_si128(reinterpret_cast<__m128i*>(index + 4 * h),
                        _mm_add_epi32(_mm_madd_epi16(cells, column_and_row), first_pixel));
      }
      // Samples of a group may share a pixel; all store the same grey, so their order does not
      // matter.
      for (int k = 0; k < size; ++k) pixels[index[k]] = light_grey;
      last_ys = ys[1];
      for (int h = 0; h < 2; ++h) {
        xs[h] = _mm_add_epi32(low_halves(xs[h], jump_multiplier), jump_increment);
        ys[h] = _mm_add_epi32(low_halves(ys[h], jump_multiplier), jump_increment);
      }
    }
    // Both halves of a group add to the same four lanes, so a lane grows by at most 2 per group; a
    // stretch must stay below 2^30 groups to fit the signed 32 bits read here.
    alignas(16) std::int32_t lane_counts[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lane_counts), counts);
    std::int64_t sum = 0;
    for (std::int32_t n : lane_counts) sum += n;
    return sum;
  });
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), last_ys);
  // Lane 3 of the second y vector is the eighth sample's y draw, the group's sixteenth and last
  // state.
  state = lanes[1][3];
  return inside;
}

