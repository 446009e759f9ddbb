// What the sampling kernels share: the constants of a run of samples, the
// pixel of a draw by shifts and a multiplication, the generator's jumps, the
// first group of generator states and the stretches the lane counts are kept
// in; and each kernel's entry.  A kernel is built only for the processor it
// runs on (montecarlo/CMakeLists.txt), and sampling.cpp has the table of
// those built.
#pragma once

#include <algorithm>
#include <cstdint>

#include "montecarlo/frame.hpp"
#include "montecarlo/model.hpp"

// What a run of samples needs of the model.
struct SamplingConstants {
  std::uint32_t bound;  // exclusive bound of a draw; at most 100 * (frame_height - 1) + 1 here
  std::int32_t centre;
  std::int32_t radius_sq;
};

// A kernel draws `count` samples from `state`, a multiple of its group,
// sets the pixel of each to light grey in `frame` (rows of frame_width
// bytes) and returns how many fell inside the circle.  `state` is left as
// `count` sample steps leave it.
using SamplingKernelRun = std::int64_t (*)(const SamplingConstants& constants, std::uint32_t& state,
                                           std::int64_t count, Frame& frame);

// The pixel coordinate of a draw, draw / 100 + 1, by shifts and a 16-bit
// multiplication: draw / 100 is (draw div 4) div 25, and 20972 / 2^19
// exceeds 1/25 by less than 1/(25 * 43690), so for every quarter draw below
// 16384 the error stays below the 1/25 that separates the fraction of
// (draw div 4) / 25 from the next whole number.
constexpr int quarter_shift = 2;
constexpr std::uint32_t twenty_fifth_multiplier = 20972;
constexpr int twenty_fifth_shift = 19;
constexpr int pixel_of_draw(std::uint32_t draw) {
  return static_cast<int>(((draw >> quarter_shift) * twenty_fifth_multiplier) >> twenty_fifth_shift) + 1;
}

// The generator `steps` steps ahead in one step: state * a^k + c_k.
struct GeneratorJump {
  std::uint32_t multiplier, increment;
};
// By squaring: a few multiplications for any number of steps.
constexpr GeneratorJump generator_jump(std::int64_t steps) {
  GeneratorJump jump{1, 0}, power{random_multiplier, 1};
  for (; steps > 0; steps >>= 1) {
    if ((steps & 1) != 0) jump = {jump.multiplier * power.multiplier, jump.increment * power.multiplier + power.increment};
    power = {power.multiplier * power.multiplier, power.increment * power.multiplier + power.increment};
  }
  return jump;
}

// The generator states of the first group of `size` samples, as the vector
// kernels lay them out: lanes[0][j] for the x draw of the j-th sample,
// lanes[1][j] for its y draw; each lane then runs 2 * size steps ahead per
// group (generator_jump(2 * size)).
template <int size>
void first_group(std::uint32_t state, std::uint32_t (&lanes)[2][size]) {
  for (int j = 0; j < size; ++j) {
    lanes[0][j] = state = random_step(state);
    lanes[1][j] = state = random_step(state);
  }
}

// A kernel counts the samples inside in 32-bit lanes, which stay far below
// 2^31 within a stretch of this many groups.
constexpr std::int64_t longest_stretch = std::int64_t{1} << 24;

// Runs `stretch(n)` over `groups` groups, n at most longest_stretch at a
// time, and adds up the counts it returns.
template <typename Stretch>
std::int64_t in_stretches(std::int64_t groups, Stretch stretch) {
  std::int64_t inside = 0;
  while (groups > 0) {
    const std::int64_t n = std::min(groups, longest_stretch);
    inside += stretch(n);
    groups -= n;
  }
  return inside;
}

// The kernels.  Plain code runs everywhere; each of the others is built only
// for its processor, and `*_available` tells whether this one has the
// instructions.
std::int64_t sample_points_portable(const SamplingConstants& constants, std::uint32_t& state, std::int64_t count,
                                    Frame& frame);
bool avx512_available();
std::int64_t sample_points_avx512(const SamplingConstants& constants, std::uint32_t& state, std::int64_t count,
                                  Frame& frame);
bool avx2_available();
std::int64_t sample_points_avx2(const SamplingConstants& constants, std::uint32_t& state, std::int64_t count,
                                Frame& frame);
std::int64_t sample_points_sse2(const SamplingConstants& constants, std::uint32_t& state, std::int64_t count,
                                Frame& frame);
std::int64_t sample_points_neon(const SamplingConstants& constants, std::uint32_t& state, std::int64_t count,
                                Frame& frame);
std::int64_t sample_points_wasm_simd(const SamplingConstants& constants, std::uint32_t& state, std::int64_t count,
                                     Frame& frame);
