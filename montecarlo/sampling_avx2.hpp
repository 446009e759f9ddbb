// The sampling in 256-bit integer vectors (x86-64 with AVX2).  Only this
// file's functions use the instructions; everything else runs on any x86-64.
#pragma once

#include <cstdint>

#include "montecarlo/sampling.hpp"

// False on processors without AVX2 and on other architectures.
bool avx2_available();
// `count` samples, a multiple of eight; see sample_points.
std::int64_t sample_points_avx2(const SamplingConstants& constants, std::uint32_t& state, std::int64_t count,
                                Frame& frame);
