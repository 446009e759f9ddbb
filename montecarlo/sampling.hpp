// The sampling loop's fast form: many samples at once, their points written
// straight into the frame.  Every kernel gives exactly the samples of
// sample_step one at a time: the same draws in the same order, the same
// counts, the same pixels and the same generator state afterwards.
//
// The kernels are rows of one table, fastest first; the first the processor
// runs is chosen once, at run time: 256-bit integer vectors (AVX2) on the
// x86-64 processors that have them, 128-bit ones (SSE2) on the others,
// 128-bit NEON vectors on AArch64, WebAssembly's 128-bit vectors in the
// browser, otherwise plain code with the generator run as interleaved
// sequences.
#pragma once

#include <cstdint>
#include <span>

#include "montecarlo/frame.hpp"
#include "montecarlo/model.hpp"
#include "montecarlo/sampling_kernels.hpp"

enum class SamplingPath : std::uint8_t { portable, avx512, avx2, sse2, neon, wasm_simd };

struct SamplingKernel {
  SamplingPath path;
  const char* name;
  bool (*available)();
  SamplingKernelRun run;
  int group;  // it draws whole groups of this many samples; the rest is drawn plainly
};

// The kernels this build has, fastest first; the last is the plain one.
std::span<const SamplingKernel> sampling_kernels();
// The row of `path`, or the plain one when this build has no such kernel or
// this processor cannot run it.
const SamplingKernel& sampling_kernel(SamplingPath path);
// The fastest form this processor runs.
SamplingPath fastest_sampling_path();

// `count` samples from `state` through the kernel of `path`; see
// SamplingKernelRun.
std::int64_t sample_points(SamplingPath path, const SamplingConstants& constants, std::uint32_t& state,
                           std::int64_t count, Frame& frame);

// The model's constants for the kernels; run-time error 201 when the bound
// does not fit 16 bits (max_y of 657 or more).
SamplingConstants sampling_constants(const MonteCarlo& m);

// `count` samples of the model, exactly as `count` calls of sample_step
// with points drawn in light grey, through the given form.
void sample_into_frame(MonteCarlo& m, std::int64_t count, Frame& frame,
                       SamplingPath path = fastest_sampling_path());
