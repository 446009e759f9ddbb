#include "montecarlo/sampling.hpp"

#include "montecarlo/sampling_avx2.hpp"
#include "montecarlo/sampling_neon.hpp"
#include "montecarlo/sampling_sse2.hpp"
#include "montecarlo/sampling_wasm.hpp"

namespace {

// Eight samples at a time, from sixteen generator sequences that each run
// sixteen steps ahead: lane j of `xs` holds the state of the x draw of the
// j-th sample, lane j of `ys` that of its y draw.  The draws are independent,
// so the multiplications do not wait on each other.
std::int64_t sample_points_portable(const SamplingConstants& c, std::uint32_t& state, std::int64_t count,
                                    Frame& frame) {
  const std::uint64_t bound = c.bound;
  std::int64_t inside = 0;
  std::uint32_t s = state;
  const std::int64_t blocks = count / 8;
  if (blocks > 0) {
    std::uint32_t lanes[2][group_size];
    first_group(s, lanes);
    std::uint32_t(&xs)[group_size] = lanes[0];
    std::uint32_t(&ys)[group_size] = lanes[1];
    for (std::int64_t b = 0; b < blocks; ++b) {
      for (int j = 0; j < 8; ++j) {
        const auto x = static_cast<std::uint32_t>((xs[j] * bound) >> 32);
        const auto y = static_cast<std::uint32_t>((ys[j] * bound) >> 32);
        inside += inside_circle(c.centre, c.radius_sq, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        frame.pixels[pixel_of_draw(y)][pixel_of_draw(x)] = light_grey;
      }
      s = ys[7];
      for (int j = 0; j < 8; ++j) {
        xs[j] = xs[j] * group_jump.multiplier + group_jump.increment;
        ys[j] = ys[j] * group_jump.multiplier + group_jump.increment;
      }
    }
  }
  for (std::int64_t i = blocks * 8; i < count; ++i) {
    s = random_step(s);
    const auto x = static_cast<std::uint32_t>((std::uint64_t{s} * bound) >> 32);
    s = random_step(s);
    const auto y = static_cast<std::uint32_t>((std::uint64_t{s} * bound) >> 32);
    inside += inside_circle(c.centre, c.radius_sq, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    frame.pixels[pixel_of_draw(y)][pixel_of_draw(x)] = light_grey;
  }
  state = s;
  return inside;
}

}  // namespace

bool sampling_path_available(SamplingPath path) {
  switch (path) {
    case SamplingPath::portable: return true;
    case SamplingPath::avx2: return avx2_available();
    case SamplingPath::sse2: return sse2_available();
    case SamplingPath::neon: return neon_available();
    case SamplingPath::wasm_simd: return wasm_simd_available();
  }
  return false;
}

SamplingPath fastest_sampling_path() {
  static const SamplingPath fastest = sampling_path_available(SamplingPath::avx2)   ? SamplingPath::avx2
                                      : sampling_path_available(SamplingPath::sse2) ? SamplingPath::sse2
                                      : sampling_path_available(SamplingPath::neon) ? SamplingPath::neon
                                      : sampling_path_available(SamplingPath::wasm_simd) ? SamplingPath::wasm_simd
                                                                                         : SamplingPath::portable;
  return fastest;
}

const char* sampling_path_name(SamplingPath path) {
  switch (path) {
    case SamplingPath::avx2: return "avx2";
    case SamplingPath::sse2: return "sse2";
    case SamplingPath::neon: return "neon";
    case SamplingPath::wasm_simd: return "wasm_simd";
    default: return "portable";
  }
}

std::int64_t sample_points(SamplingPath path, const SamplingConstants& constants, std::uint32_t& state,
                           std::int64_t count, Frame& frame) {
  // The vector forms draw whole groups of eight (the WebAssembly one of
  // four); the rest is drawn plainly.
  const std::int64_t grouped = count - count % 8;
  std::int64_t inside = 0;
  if (path == SamplingPath::avx2 && avx2_available()) {
    inside = sample_points_avx2(constants, state, grouped, frame);
  } else if (path == SamplingPath::sse2 && sse2_available()) {
    inside = sample_points_sse2(constants, state, grouped, frame);
  } else if (path == SamplingPath::neon && neon_available()) {
    inside = sample_points_neon(constants, state, grouped, frame);
  } else if (path == SamplingPath::wasm_simd && wasm_simd_available()) {
    // Four samples a step: a refresh's 2500 leave none to the plain loop.
    const std::int64_t stepped = count - count % 4;
    inside = sample_points_wasm_simd(constants, state, stepped, frame);
    return inside + sample_points_portable(constants, state, count - stepped, frame);
  } else {
    return sample_points_portable(constants, state, count, frame);
  }
  return inside + sample_points_portable(constants, state, count - grouped, frame);
}

SamplingConstants sampling_constants(const MonteCarlo& m) {
  check_sampling_bound(m);
  return {static_cast<std::uint32_t>(m.scaled_side), m.centre, m.radius_sq};
}

void sample_into_frame(MonteCarlo& m, std::int64_t count, Frame& frame, SamplingPath path) {
  const SamplingConstants constants = sampling_constants(m);
  m.inside += sample_points(path, constants, m.random_state, count, frame);
  m.total += count;
}
