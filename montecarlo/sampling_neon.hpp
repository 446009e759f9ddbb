// The sampling in 128-bit NEON vectors (every AArch64 processor has them).
#pragma once

#include <cstdint>

#include "montecarlo/sampling.hpp"

// False on other architectures.
bool neon_available();
// `count` samples, a multiple of eight; see sample_points.
std::int64_t sample_points_neon(const SamplingConstants& constants, std::uint32_t& state, std::int64_t count,
                                Frame& frame);
