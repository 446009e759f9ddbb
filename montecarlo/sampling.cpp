#include "montecarlo/sampling.hpp"

#include "montecarlo/sampling_avx2.hpp"

namespace {

// Eight samples at a time, from sixteen generator sequences that each run
// sixteen steps ahead: lane j of `xs` holds the state of the x draw of the
// j-th sample, lane j of `ys` that of its y draw.  The draws are independent,
// so the multiplications do not wait on each other.
std::int64_t sample_points_portable(const SamplingConstants& c, std::uint32_t& state, std::int64_t count,
                                    Frame& frame) {
  constexpr GeneratorJump ahead = generator_jump(16);
  const std::uint64_t bound = c.bound;
  std::int64_t inside = 0;
  std::uint32_t s = state;
  const std::int64_t blocks = count / 8;
  if (blocks > 0) {
    std::uint32_t xs[8], ys[8];
    for (int j = 0; j < 8; ++j) {
      xs[j] = s = random_step(s);
      ys[j] = s = random_step(s);
    }
    for (std::int64_t b = 0; b < blocks; ++b) {
      for (int j = 0; j < 8; ++j) {
        const auto x = static_cast<std::uint32_t>((xs[j] * bound) >> 32);
        const auto y = static_cast<std::uint32_t>((ys[j] * bound) >> 32);
        inside += inside_circle(c.centre, c.radius_sq, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        frame.pixels[pixel_of_draw(y)][pixel_of_draw(x)] = light_grey;
      }
      s = ys[7];
      for (int j = 0; j < 8; ++j) {
        xs[j] = xs[j] * ahead.multiplier + ahead.increment;
        ys[j] = ys[j] * ahead.multiplier + ahead.increment;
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
  }
  return false;
}

SamplingPath fastest_sampling_path() {
  static const SamplingPath fastest =
      sampling_path_available(SamplingPath::avx2) ? SamplingPath::avx2 : SamplingPath::portable;
  return fastest;
}

const char* sampling_path_name(SamplingPath path) {
  return path == SamplingPath::avx2 ? "avx2" : "portable";
}

std::int64_t sample_points(SamplingPath path, const SamplingConstants& constants, std::uint32_t& state,
                           std::int64_t count, Frame& frame) {
  if (path == SamplingPath::avx2 && avx2_available()) {
    // The vector form draws whole groups of eight; the rest one at a time.
    const std::int64_t grouped = count - count % 8;
    const std::int64_t inside = sample_points_avx2(constants, state, grouped, frame);
    return inside + sample_points_portable(constants, state, count - grouped, frame);
  }
  return sample_points_portable(constants, state, count, frame);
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
