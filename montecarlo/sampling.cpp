/*
 * Picks a sampling kernel from a table and runs a model's samples through it. The kernel draws the
 * whole groups and the plain one the rest, both advancing the same generator state. The model's
 * counters are then raised to match.
 */
#include "montecarlo/sampling.hpp"

namespace {

bool always() { return true; }

// Fastest first.  Which rows there are is the build's choice
// (montecarlo/CMakeLists.txt): each kernel is built only for its processor.
constexpr SamplingKernel kernels[] = {
#if defined(PI_KERNELS_X86_64)
    {SamplingPath::avx512, "avx512", avx512_available, sample_points_avx512, 16},
    {SamplingPath::avx2, "avx2", avx2_available, sample_points_avx2, 8},
    {SamplingPath::sse2, "sse2", always, sample_points_sse2, 8},
#endif
#if defined(PI_KERNELS_AARCH64)
    {SamplingPath::neon, "neon", always, sample_points_neon, 8},
#endif
#if defined(PI_KERNELS_WASM)
    {SamplingPath::wasm_simd, "wasm_simd", always, sample_points_wasm_simd, 4},
#endif
    {SamplingPath::portable, "portable", always, sample_points_portable, 1},
};

}  // namespace

std::span<const SamplingKernel> sampling_kernels() { return kernels; }

// Every built row is tried, so a path that is missing or that the processor can't run ends at the
// last row, which needs no special instructions.
const SamplingKernel& sampling_kernel(SamplingPath path) {
  for (const SamplingKernel& kernel : kernels) {
    if (kernel.path == path && kernel.available()) return kernel;
  }
  return kernels[std::size(kernels) - 1];
}

SamplingPath fastest_sampling_path() {
  // The search runs on the first call only; later calls return the stored path.
  static const SamplingPath fastest = [] {
    for (const SamplingKernel& kernel : kernels) {
      if (kernel.available()) return kernel.path;
    }
    return SamplingPath::portable;
  }();
  return fastest;
}

std::int64_t sample_points(SamplingPath path, const SamplingConstants& constants, std::uint32_t& state,
                           std::int64_t count, Frame& frame) {
  const SamplingKernel& kernel = sampling_kernel(path);
  // With 2500 samples and a group of 16, the kernel draws 2496 and the plain one 4.
  const std::int64_t grouped = count - count % kernel.group;
  const std::int64_t inside = kernel.run(constants, state, grouped, frame);
  // This must follow the kernel's run, because it continues from the state the kernel left.
  return inside + sample_points_portable(constants, state, count - grouped, frame);
}

SamplingConstants sampling_constants(const MonteCarlo& m) {
  // Checked before the cast below narrows scaled_side to 32 bits.
  check_sampling_bound(m);
  return {static_cast<std::uint32_t>(m.scaled_side), m.centre, m.radius_sq};
}

void sample_into_frame(MonteCarlo& m, std::int64_t count, Frame& frame, SamplingPath path) {
  const SamplingConstants constants = sampling_constants(m);
  // random_state is passed by reference, so the next call carries on the same sequence.
  m.inside += sample_points(path, constants, m.random_state, count, frame);
  m.total += count;
}
