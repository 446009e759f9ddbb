// The sampling loop's fast form: many samples at once, their points written
// straight into the frame.  Every form gives exactly the samples of
// sample_step one at a time: the same draws in the same order, the same
// counts, the same pixels and the same generator state afterwards.
//
// The form is chosen once, at run time, from what the processor offers:
// 256-bit integer vectors (AVX2) on x86-64 where present, 128-bit ones
// (SSE2) on the others, 128-bit NEON vectors on AArch64, otherwise plain code
// with the generator run as interleaved sequences.
#pragma once

#include <cstdint>

#include "montecarlo/frame.hpp"
#include "montecarlo/model.hpp"

// What a run of samples needs of the model.
struct SamplingConstants {
  std::uint32_t bound;  // exclusive bound of a draw; at most 100 * (frame_height - 1) + 1 here
  std::int32_t centre;
  std::int32_t radius_sq;
};

enum class SamplingPath : std::uint8_t { portable, avx2, sse2, neon, wasm_simd };

bool sampling_path_available(SamplingPath path);
// The fastest form this processor runs.
SamplingPath fastest_sampling_path();
const char* sampling_path_name(SamplingPath path);

// Draws `count` samples from `state`, sets the pixel of each to light grey in
// `frame` (rows of frame_width bytes) and returns how many fell inside the
// circle.  `state` is left as `count` sample steps leave it.
std::int64_t sample_points(SamplingPath path, const SamplingConstants& constants, std::uint32_t& state,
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

// The generator states of the first group of eight samples, as the vector
// forms lay them out: lanes[0][j] for the x draw of the j-th sample,
// lanes[1][j] for its y draw; each lane then runs sixteen steps ahead per
// group.
constexpr int group_size = 8;
constexpr GeneratorJump group_jump = generator_jump(2 * group_size);
inline void first_group(std::uint32_t state, std::uint32_t (&lanes)[2][group_size]) {
  for (int j = 0; j < group_size; ++j) {
    lanes[0][j] = state = random_step(state);
    lanes[1][j] = state = random_step(state);
  }
}

// The model's constants for the kernels; run-time error 201 when the bound
// does not fit 16 bits (max_y of 657 or more).
SamplingConstants sampling_constants(const MonteCarlo& m);

// `count` samples of the model, exactly as `count` calls of sample_step
// with points drawn in light grey, through the given form.
void sample_into_frame(MonteCarlo& m, std::int64_t count, Frame& frame,
                       SamplingPath path = fastest_sampling_path());
