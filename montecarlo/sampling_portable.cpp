// The plain kernel, for every processor, and for what the vector kernels
// leave over: eight samples at a time, from sixteen generator sequences that
// each run sixteen steps ahead.  Lane j of `xs` holds the state of the x
// draw of the j-th sample, lane j of `ys` that of its y draw.  The draws are
// independent, so the multiplications do not wait on each other.
#include "montecarlo/sampling_kernels.hpp"

std::int64_t sample_points_portable(const SamplingConstants& c, std::uint32_t& state, std::int64_t count,
                                    Frame& frame) {
  constexpr int size = 8;
  constexpr GeneratorJump group_jump = generator_jump(2 * size);
  const std::uint64_t bound = c.bound;
  std::int64_t inside = 0;
  std::uint32_t s = state;
  const std::int64_t groups = count / size;
  if (groups > 0) {
    std::uint32_t lanes[2][size];
    first_group(s, lanes);
    std::uint32_t(&xs)[size] = lanes[0];
    std::uint32_t(&ys)[size] = lanes[1];
    for (std::int64_t g = 0; g < groups; ++g) {
      for (int j = 0; j < size; ++j) {
        const auto x = static_cast<std::uint32_t>((xs[j] * bound) >> 32);
        const auto y = static_cast<std::uint32_t>((ys[j] * bound) >> 32);
        inside += inside_circle(c.centre, c.radius_sq, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        frame.pixels[pixel_of_draw(y)][pixel_of_draw(x)] = light_grey;
      }
      s = ys[size - 1];
      for (int j = 0; j < size; ++j) {
        xs[j] = xs[j] * group_jump.multiplier + group_jump.increment;
        ys[j] = ys[j] * group_jump.multiplier + group_jump.increment;
      }
    }
  }
  for (std::int64_t i = groups * size; i < count; ++i) {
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
