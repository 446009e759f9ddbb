// The sampling in 128-bit SSE2 vectors, which every x86-64 processor has:
// the form for those without AVX2.
#pragma once

#include <cstdint>

#include "montecarlo/sampling.hpp"

// False on other architectures.
bool sse2_available();
// `count` samples, a multiple of eight; see sample_points.
std::int64_t sample_points_sse2(const SamplingConstants& constants, std::uint32_t& state, std::int64_t count,
                                Frame& frame);
