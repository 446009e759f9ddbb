// The sampling in WebAssembly's 128-bit vectors (the browser build).
#pragma once

#include <cstdint>

#include "montecarlo/sampling.hpp"

// False where the build has no WebAssembly vectors.
bool wasm_simd_available();
// `count` samples, a multiple of four; see sample_points.
std::int64_t sample_points_wasm_simd(const SamplingConstants& constants, std::uint32_t& state, std::int64_t count,
                                     Frame& frame);
