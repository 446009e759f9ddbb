// pi_montecarlo's refreshes from fixed generator states, as text: the log
// lines (written to the file named by the first argument, as the program
// writes ipi.dat) and, on standard output, the four values last shown and a
// digest of the frame after each run, then the estimate and error of a
// table of counts.  Built for every processor, so that the outputs can be
// compared byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "foundation/number_text.hpp"
#include "montecarlo/display.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/model.hpp"
#include "montecarlo/publisher.hpp"
#include "montecarlo/sampling.hpp"

namespace {

struct Run {
  std::uint32_t state;
  std::int16_t max_y;
  int refreshes;
};

// Generator states as the clock gives them (midnight, noon, the last
// hundredth of the day) and arbitrary ones; the program's screen and two
// smaller ones.
constexpr Run runs[] = {
    {0x00000000u, 479, 400}, {0x3B630000u + 0x173Bu, 479, 400}, {0x00000C00u, 479, 200},
    {0x12345678u, 479, 200}, {0xFFFFFFFFu, 479, 200},           {0xDEADBEEFu, 479, 200},
    {0x9E3779B9u, 349, 200}, {0x0BADF00Du, 199, 200},
};

std::uint64_t frame_digest(const Frame& frame) {
  std::uint64_t h = 1469598103934665603u;  // FNV-1a
  for (const auto& row : frame.pixels) {
    for (const std::uint8_t p : row) h = (h ^ p) * 1099511628211u;
  }
  return h;
}

Frame frame;

void run_model(const Run& run, Log& log) {
  MonteCarlo m;
  m.random_state = run.state;
  frame_clear(frame, black);
  setup_model(m, run.max_y);
  draw_square_and_circle(frame, run.max_y);
  reset_counters(m);
  ValueTexts texts;
  draw_labels_and_pi(frame, m.edge, texts);
  start_sampling(m);
  // As the program samples and publishes its refreshes.
  auto publisher = std::make_unique<Publisher>();
  start_publisher(*publisher, frame, m.edge, texts, log, 1);
  for (int r = 0; r < run.refreshes; ++r) {
    sample_into_frame(m, refresh_period, frame);
    publish_refresh_note(*publisher, m, frame);
  }
  const int error = finish_publisher(*publisher, frame);
  stop_publisher(*publisher);
  if (error != 0) {
    std::fprintf(stderr, "montecarlo_refreshes: the log cannot be written (error %d)\n", error);
    std::exit(1);
  }
  texts = publisher->texts;
  std::printf("%08X %d: [%.*s] [%.*s] [%.*s] [%.*s] %016llX\n", static_cast<unsigned>(run.state), run.max_y,
              texts.inside_text.length, texts.inside_text.chars, texts.total_text.length, texts.total_text.chars,
              texts.estimate_text.length, texts.estimate_text.chars, texts.error_text.length, texts.error_text.chars,
              static_cast<unsigned long long>(frame_digest(frame)));
}

// Counts near the model's ratio and at the ends of the range, up to where
// 16 * inside still fits 64 bits.
void print_counts_table() {
  std::uint64_t x = 88172645463325252u;  // xorshift64
  MonteCarlo m;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const int bits = 12 + static_cast<int>(x % 47);  // totals of 12 to 58 bits
    const std::int64_t total = static_cast<std::int64_t>((x >> 8) >> (56 - bits)) + 1;
    std::int64_t inside;
    switch (i % 4) {
      case 0:  // near pi / 16
        inside = total / 16384 * 3217 + total % 16384 * 3217 / 16384 + static_cast<std::int64_t>(x >> 50) - 8192;
        break;
      case 1: inside = static_cast<std::int64_t>((x >> 3) % static_cast<std::uint64_t>(total + 1)); break;
      case 2: inside = total - static_cast<std::int64_t>(x % 3); break;
      default: inside = static_cast<std::int64_t>(x % 3); break;
    }
    if (inside < 0 || inside > total) inside = total / 2;
    m.total = total;
    m.inside = inside;
    compute_estimate(m);
    char line[log_line_length + 1] = {};
    format_log_line(line, real48_to_extended(m.estimate), abs_error(m));
    std::printf("%lld %lld %.*s\n", static_cast<long long>(inside), static_cast<long long>(total),
                log_line_length - 2, line);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: montecarlo_refreshes LOG\n");
    return 2;
  }
  Log log;
  if (open_log(log, argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  for (const Run& run : runs) run_model(run, log);
  close_log(log);
  print_counts_table();
  return 0;
}
