// The browser's sampling (WebAssembly vectors) against the model one sample
// at a time, under node: the same counts, pixels and generator state for
// every seed and count below, from an empty frame and over a drawn one.
// Prints one line per case that differs and exits with 1 if any does.
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/time_of_day.hpp"
#include "montecarlo/display.hpp"
#include "montecarlo/model.hpp"
#include "montecarlo/sampling.hpp"

// The seed of a run comes from the page's clock; here no run is seeded.
TimeOfDay time_of_day() { return {}; }

namespace {

MonteCarlo model_for(std::uint32_t seed) {
  MonteCarlo m;
  m.random_state = seed;
  setup_model(m, frame_height - 1);
  reset_counters(m);
  start_sampling(m);
  return m;
}

}  // namespace

int main() {
  if (fastest_sampling_path() != SamplingPath::wasm_simd) {
    std::printf("the build has no WebAssembly vectors\n");
    return 1;
  }
  int differing = 0, cases = 0;
  for (std::uint32_t seed : {0u, 1u, 0x384E0C22u, 0xFFFFFFFFu, 12345u, 0x9E3779B9u}) {
    for (std::int64_t count : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 2500, 100003, 3000001}) {
      MonteCarlo fast = model_for(seed), slow = model_for(seed);
      auto fast_frame = std::make_unique<Frame>(), slow_frame = std::make_unique<Frame>();
      frame_clear(*fast_frame, black);
      if (count % 2 == 1) draw_square_and_circle(*fast_frame, frame_height - 1);
      *slow_frame = *fast_frame;
      sample_into_frame(fast, count, *fast_frame, SamplingPath::wasm_simd);
      for (std::int64_t i = 0; i < count; ++i) {
        sample_step(slow, [&](int x, int y) { put_pixel(*slow_frame, x, y, light_grey); });
      }
      ++cases;
      if (fast.random_state != slow.random_state || fast.total != slow.total || fast.inside != slow.inside ||
          std::memcmp(fast_frame->pixels, slow_frame->pixels, sizeof slow_frame->pixels) != 0) {
        std::printf("seed %u, %lld samples: state %u instead of %u, %lld inside instead of %lld%s\n", seed,
                    static_cast<long long>(count), fast.random_state, slow.random_state,
                    static_cast<long long>(fast.inside), static_cast<long long>(slow.inside),
                    std::memcmp(fast_frame->pixels, slow_frame->pixels, sizeof slow_frame->pixels) != 0
                        ? ", other pixels" : "");
        ++differing;
      }
    }
  }
  std::printf("%d of %d cases differ\n", differing, cases);
  return differing == 0 ? 0 : 1;
}
