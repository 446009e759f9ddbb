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
#include <string>

#include "montecarlo/refresh.hpp"
#include "montecarlo/run.hpp"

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

void append_file(std::FILE* to, const std::string& path) {
  std::FILE* from = std::fopen(path.c_str(), "rb");
  char buffer[1 << 16];
  std::size_t n;
  while (from != nullptr && (n = std::fread(buffer, 1, sizeof buffer, from)) > 0) std::fwrite(buffer, 1, n, to);
  if (from != nullptr) std::fclose(from);
  std::remove(path.c_str());
}

// One run, its log lines appended to `log`.
void run_model(const Run& r, std::FILE* log, const std::string& part_path) {
  auto run = std::make_unique<MonteCarloRun>();
  run->model.random_state = r.state;
  if (open_log(run->log, part_path.c_str()) != 0) {
    std::perror(part_path.c_str());
    std::exit(1);
  }
  // As the program samples and publishes its refreshes.
  start_run(*run, r.max_y, 1);
  sample_refreshes(*run, r.refreshes);
  const int error = finish_run(*run);
  end_run(*run);
  if (error != 0) {
    std::fprintf(stderr, "montecarlo_refreshes: the log cannot be written (error %d)\n", error);
    std::exit(1);
  }
  append_file(log, part_path);
  const ValueTexts& texts = run->publisher.texts;
  std::printf("%08X %d: [%.*s] [%.*s] [%.*s] [%.*s] %016llX\n", static_cast<unsigned>(r.state), r.max_y,
              texts.inside_text.length, texts.inside_text.chars, texts.total_text.length, texts.total_text.chars,
              texts.estimate_text.length, texts.estimate_text.chars, texts.error_text.length, texts.error_text.chars,
              static_cast<unsigned long long>(frame_digest(run->frame)));
}

// Counts near the model's ratio and at the ends of the range, up to where
// 16 * inside still fits 64 bits.
void print_counts_table() {
  std::uint64_t x = 88172645463325252u;  // xorshift64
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
    char line[log_line_length + 1] = {};
    format_refresh(inside, total, line);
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
  std::FILE* log = std::fopen(argv[1], "wb");
  if (log == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  for (const Run& run : runs) run_model(run, log, std::string(argv[1]) + ".run");
  if (std::fclose(log) != 0) return 1;
  print_counts_table();
  return 0;
}
