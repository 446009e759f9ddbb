#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "foundation/console.hpp"
#include "foundation/number_text.hpp"
#include "foundation/window.hpp"
#include "montecarlo/display.hpp"
#include "montecarlo/font.hpp"
#include "montecarlo/frame.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/graphics_screen.hpp"
#include "montecarlo/model.hpp"
#include "montecarlo/publisher.hpp"
#include "montecarlo/refresh.hpp"
#include "montecarlo/run.hpp"
#include "montecarlo/sampling.hpp"
#include "platform/host.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

MonteCarlo model_for(int max_y) {
  MonteCarlo m;
  setup_model(m, static_cast<std::int16_t>(max_y));
  reset_counters(m);
  start_sampling(m);
  return m;
}

TEST(MonteCarloModel, TheGeneratorFromStateZero) {
  std::uint32_t state = 0;
  std::vector<std::uint32_t> states;
  for (int i = 0; i < 4; ++i) states.push_back(state = random_step(state));
  EXPECT_EQ(states, (std::vector<std::uint32_t>{1, 134775814u, 3698175007u, 870078620u}));
  MonteCarlo m;
  std::vector<int> draws;
  for (int i = 0; i < 4; ++i) draws.push_back(random_below(m, 47801));
  EXPECT_EQ(draws, (std::vector<int>{0, 1499, 41158, 9683}));
  EXPECT_EQ(random_below(m, 0), 0);
}

TEST(MonteCarloModel, TheSeedOfTheClock) { EXPECT_EQ(seed_from_time(12, 34, 56, 78), 0x384E0C22u); }

TEST(MonteCarloModel, TheModelOfA640By480Screen) {
  MonteCarlo m;
  setup_model(m, 479);
  EXPECT_EQ(m.edge, 478);
  EXPECT_EQ(m.scaled_side, 47800);
  EXPECT_EQ(m.radius, 11950);
  EXPECT_EQ(m.centre, 23900);
  EXPECT_EQ(m.radius_sq, 142802500);
  start_sampling(m);
  EXPECT_EQ(m.scaled_side, 47801);
  // A point exactly on the circle is outside; the draws 0 and 47 800 are the pixels 1 and 479.
  EXPECT_FALSE(inside_circle(m, 23900, 35850));
  EXPECT_TRUE(inside_circle(m, 23900, 35849));
  EXPECT_EQ(pixel_of(0), 1);
  EXPECT_EQ(pixel_of(47800), 479);
}

TEST(MonteCarloModel, TheSamplingBoundFitsSixteenBitsUpToMaxY656) {
  MonteCarlo m656 = model_for(656);
  EXPECT_EQ(m656.scaled_side, 65501);
  sample_step(m656, [](int, int) {});
  EXPECT_EQ(m656.total, 1);
  ChildResult result = run_in_child([] {
    MonteCarlo m657 = model_for(657);
    sample_step(m657, [](int, int) { std::printf("a point was drawn\n"); });
  });
  EXPECT_EQ(result.exit_code, 201);
  EXPECT_EQ(result.output.substr(0, 18), "Runtime error 201 ");
}

// The pixel of a draw by multiplication and shift is draw / 100 + 1 for
// every draw a 16-bit bound allows.
TEST(MonteCarloSampling, ThePixelOfEveryDrawIsItsHundredthPlusOne) {
  for (std::uint32_t draw = 0; draw < 65536; ++draw) ASSERT_EQ(pixel_of_draw(draw), pixel_of(static_cast<std::int32_t>(draw))) << draw;
}

TEST(MonteCarloSampling, AJumpIsThatManySteps) {
  for (int steps : {0, 1, 2, 3, 16, 1000, 4097}) {
    const GeneratorJump jump = generator_jump(steps);
    for (std::uint32_t state : {0u, 1u, 0x384E0C22u, 0xFFFFFFFFu}) {
      std::uint32_t stepped = state;
      for (int i = 0; i < steps; ++i) stepped = random_step(stepped);
      EXPECT_EQ(state * jump.multiplier + jump.increment, stepped) << steps;
    }
  }
}

std::vector<const SamplingKernel*> available_kernels() {
  std::vector<const SamplingKernel*> kernels;
  for (const SamplingKernel& kernel : sampling_kernels()) {
    if (kernel.available()) kernels.push_back(&kernel);
  }
  return kernels;
}

// The build has the kernels of the processor it is for, fastest first, and
// the plain one last.
TEST(MonteCarloSampling, TheTableHasTheKernelsOfThisProcessor) {
  std::vector<std::string> names;
  for (const SamplingKernel& kernel : sampling_kernels()) names.push_back(kernel.name);
#if defined(__x86_64__)
  EXPECT_EQ(names, (std::vector<std::string>{"avx512", "avx2", "sse2", "portable"}));
#elif defined(__aarch64__)
  EXPECT_EQ(names, (std::vector<std::string>{"neon", "portable"}));
#else
  EXPECT_EQ(names, (std::vector<std::string>{"portable"}));
#endif
  EXPECT_EQ(fastest_sampling_path(), available_kernels().front()->path);
  EXPECT_EQ(sampling_kernel(SamplingPath::wasm_simd).path, SamplingPath::portable);  // not in this build
}

// The model one sample at a time, each point drawn as it comes.
void reference_samples(MonteCarlo& m, std::int64_t count, Frame& frame) {
  for (std::int64_t i = 0; i < count; ++i) sample_step(m, [&frame](int x, int y) { put_pixel(frame, x, y, light_grey); });
}

TEST(MonteCarloSampling, EveryKernelGivesTheSamplesOneAtATime) {
  for (const SamplingKernel* kernel : available_kernels()) {
    const SamplingPath path = kernel->path;
    for (std::uint32_t seed : {0u, 0x384E0C22u, 0xFFFFFFFFu, 12345u}) {
      for (std::int64_t count : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 2500, 100003, 3000001}) {
        MonteCarlo fast = model_for(479), slow = model_for(479);
        fast.random_state = slow.random_state = seed;
        // Earlier points and the picture stay as they are.
        auto fast_frame = std::make_unique<Frame>(), slow_frame = std::make_unique<Frame>();
        frame_clear(*fast_frame, black);
        draw_square_and_circle(*fast_frame, 479);
        *slow_frame = *fast_frame;
        sample_into_frame(fast, count, *fast_frame, path);
        reference_samples(slow, count, *slow_frame);
        const auto where = testing::Message() << kernel->name << " seed " << seed << " count " << count;
        EXPECT_EQ(fast.random_state, slow.random_state) << where;
        EXPECT_EQ(fast.total, slow.total) << where;
        EXPECT_EQ(fast.inside, slow.inside) << where;
        EXPECT_EQ(std::memcmp(fast_frame->pixels, slow_frame->pixels, sizeof slow_frame->pixels), 0) << where;
      }
    }
  }
}

TEST(MonteCarloModel, TheEstimateOf500In2500) {
  MonteCarlo m;
  m.inside = 500;
  m.total = 2500;
  compute_estimate(m);
  EXPECT_EQ(m.estimate, (Real48{{0x82, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}}));
  TextBuffer<20> estimate_text, error_text;
  format_real(estimate_text, real48_to_extended(m.estimate), 20, 20);
  format_real(error_text, abs_error(m), 20, -1);
  EXPECT_EQ(estimate_text.view(), "3.200000000000727600");
  EXPECT_EQ(error_text.view(), " 5.84073464109E-0002");
  char line[log_line_length];
  format_log_line(line, real48_to_extended(m.estimate), abs_error(m));
  EXPECT_EQ(std::string(line, log_line_length), " 3.20000000000073E+0000    5.84073464109344E-0002\r\n");
  // The refresh as the formatting threads make it: the same texts and line.
  char refresh_line[log_line_length];
  const FormattedRefresh refresh = format_refresh(500, 2500, refresh_line);
  EXPECT_EQ(refresh.texts.inside_text.view(), "                 500");
  EXPECT_EQ(refresh.texts.total_text.view(), "                2500");
  EXPECT_EQ(refresh.texts.estimate_text.view(), estimate_text.view());
  EXPECT_EQ(refresh.texts.error_text.view(), error_text.view());
  EXPECT_EQ(std::string(refresh_line, log_line_length), std::string(line, log_line_length));
  EXPECT_EQ(refresh.cover, edge_cover(refresh.texts));
}

TEST(MonteCarloModel, TheRefreshSchedule) {
  MonteCarlo m = model_for(479);
  std::vector<std::int64_t> refreshes;
  for (int i = 0; i < 7500; ++i) {
    sample_step(m, [](int, int) {});
    if (refresh_due(m)) refreshes.push_back(m.total);
  }
  EXPECT_EQ(refreshes, (std::vector<std::int64_t>{2500, 5000, 7500}));
}

// Keys as the console gives them: a key without a character is 0, then its scan code.
struct FakeKeys {
  std::vector<std::uint8_t> waiting;
  std::size_t next = 0;
  bool key_pressed() { return next < waiting.size(); }
  std::uint8_t read_key() { return waiting.at(next++); }
};

TEST(MonteCarloModel, PollKeyTakesEveryWaitingKeyAndReturnsTheFirst) {
  FakeKeys none;
  EXPECT_EQ(poll_key(none), 0);
  FakeKeys cursor{{key_code::none, scan_code::up}};
  EXPECT_EQ(poll_key(cursor), 0);  // consumed and ignored
  EXPECT_EQ(cursor.next, 2u);
  FakeKeys two{{'a', 'b'}};
  EXPECT_EQ(poll_key(two), 'a');
  EXPECT_EQ(poll_key(two), 0);  // the second was discarded: the final wait needs a further key
  two.waiting.push_back(27);
  EXPECT_EQ(poll_key(two), 27);
}

// ---- the frame ----------------------------------------------------------

struct Picture {
  Frame frame;
  MonteCarlo m = model_for(479);
  ValueTexts texts;
  Picture() {
    frame_clear(frame, black);
    draw_square_and_circle(frame, 479);
    draw_labels_and_pi(frame, m.edge, texts);
  }
  std::uint8_t at(int x, int y) const { return frame.pixels[y][x]; }
};

TEST(MonteCarloFrame, TheFixedPicture) {
  Picture p;
  for (auto [x, y] : {std::pair{0, 0}, {478, 0}, {0, 478}, {478, 478}, {239, 0}, {0, 300}}) {
    EXPECT_EQ(p.at(x, y), white) << x << "," << y;
  }
  EXPECT_EQ(p.at(479, 479), black);
  EXPECT_EQ(p.at(1, 1), black);
  for (auto [x, y] : {std::pair{358, 239}, {120, 239}, {239, 120}, {239, 358}}) EXPECT_EQ(p.at(x, y), white);
  EXPECT_EQ(p.at(239, 239), black);
  int circle = 0;
  for (int y = 2; y < 477; ++y)
    for (int x = 2; x < 477; ++x) {
      if (p.at(x, y) != white) continue;
      ++circle;
      const double r = std::hypot(x - 239, y - 239);
      EXPECT_NEAR(r, 119.0, 0.75) << x << "," << y;
    }
  EXPECT_GT(circle, 600);
  // The texts start at x = 478; the 20 characters of the pi text end at x = 637.
  int left = 640, right = -1;
  for (int y = 100; y < 108; ++y)
    for (int x = 478; x < 640; ++x)
      if (p.at(x, y) == white) left = std::min(left, x), right = std::max(right, x);
  EXPECT_GE(left, 478);
  EXPECT_LE(right, 637);
  EXPECT_GE(right, 630);
  EXPECT_EQ(p.texts.inside_text.view(), "3.141592653589793240");
}

// The refresh as the program defines it: every old text drawn in black,
// then every new one in white.
void reference_refresh(Frame& frame, MonteCarlo& m, ValueTexts& texts) {
  frame.draw_color = black;
  draw_text(frame, m.edge, inside_y, texts.inside_text.view());
  draw_text(frame, m.edge, total_y, texts.total_text.view());
  draw_text(frame, m.edge, estimate_y, texts.estimate_text.view());
  draw_text(frame, m.edge, error_y, texts.error_text.view());
  frame.draw_color = white;
  format_integer(texts.inside_text, m.inside, 20);
  draw_text(frame, m.edge, inside_y, texts.inside_text.view());
  format_integer(texts.total_text, m.total, 20);
  draw_text(frame, m.edge, total_y, texts.total_text.view());
  compute_estimate(m);
  format_real(texts.estimate_text, real48_to_extended(m.estimate), 20, 20);
  draw_text(frame, m.edge, estimate_y, texts.estimate_text.view());
  format_real(texts.error_text, abs_error(m), 20, -1);
  draw_text(frame, m.edge, error_y, texts.error_text.view());
}

std::string temporary_path() {
  char path[] = "/tmp/pi-montecarlo-log-XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  return path;
}

TEST(MonteCarloFrame, TheFontHasAGlyphForEveryPrintableCharacter) {
  for (int code = 33; code < 127; ++code) {
    int pixels = 0;
    for (int r = 0; r < 8; ++r) pixels += __builtin_popcount(glyph_row(static_cast<std::uint8_t>(code), r));
    EXPECT_GT(pixels, 0) << static_cast<char>(code);
  }
  for (int r = 0; r < 8; ++r) EXPECT_EQ(glyph_row(' ', r), 0);
}

// ---- the run: samples, refreshes, frames and log lines -------------------

std::string file_contents(const std::string& path) {
  std::string data;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
    std::fclose(f);
  }
  return data;
}

std::string log_line_of(Extended80 estimate, Extended80 error) {
  char line[log_line_length];
  format_log_line(line, estimate, error);
  return std::string(line, log_line_length);
}

// The program one sample at a time, in the order the model gives: every
// point drawn as it comes; at every refresh the old texts in black, the new
// ones in white, then the log line.
struct ReferenceRun {
  Picture picture;
  std::string log;
  explicit ReferenceRun(std::uint32_t seed) { picture.m.random_state = seed; }
  void run_to(std::int64_t total) {
    MonteCarlo& m = picture.m;
    while (m.total < total) {
      sample_step(m, [this](int x, int y) { put_pixel(picture.frame, x, y, light_grey); });
      if (refresh_due(m)) {
        reference_refresh(picture.frame, m, picture.texts);
        log += log_line_of(real48_to_extended(m.estimate), abs_error(m));
      }
    }
  }
};

// Points on both columns of the text edge, as if they had landed there
// before: a draw lands on the second column (x = max_y) only once in 47 801.
void grey_edge(Frame& frame) {
  for (int y : value_rows)
    for (int line = 0; line < 8; ++line) frame.pixels[y + line][478] = frame.pixels[y + line][479] = light_grey;
}

// The same run as the program starts it, into a log file.  Points on the
// edge before the first refresh are points of that refresh.
struct PublishedRun {
  std::unique_ptr<MonteCarloRun> run = std::make_unique<MonteCarloRun>();
  bool own_path;
  std::string path;
  PublishedRun(std::uint32_t seed, int threads, const char* log_path = nullptr, bool edge_points = false)
      : own_path(log_path == nullptr), path(own_path ? temporary_path() : log_path) {
    run->model.random_state = seed;
    EXPECT_EQ(open_log(run->log, path.c_str()), 0);
    start_run(*run, 479, threads);
    if (edge_points) grey_edge(run->frame);
  }
  ~PublishedRun() {
    end_run(*run);
    if (own_path) std::remove(path.c_str());
  }
};

// Keys that stop the sampling once `stop_at` samples are drawn, and a window
// that takes a frame every few looks and holds it against the reference.
struct StopAndWatch {
  const MonteCarlo& m;
  Publisher& p;
  ReferenceRun& reference;
  std::int64_t stop_at;
  bool only_at_refreshes;
  int looks = 0, frames = 0;
  bool stopped = false;
  void check(Snapshot* s) {
    ++frames;
    reference.run_to(s->total);
    EXPECT_EQ(s->total, reference.picture.m.total);
    if (only_at_refreshes) {
      EXPECT_EQ(s->total % refresh_period, 0) << s->total;
    }
    EXPECT_EQ(std::memcmp(s->frame.pixels, reference.picture.frame.pixels, sizeof s->frame.pixels), 0)
        << "the frame shown at " << s->total;
    give_back_frame(p, s);
  }
  bool key_pressed() {
    if (Snapshot* s = take_frame(p)) check(s);
    if (++looks % 7 == 0) want_frame(p);
    const bool stop = !stopped && m.total >= stop_at;
    // A frame was taken after the first one wanted: it is on its way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (stop && frames == 0 && looks > 7 && std::chrono::steady_clock::now() < deadline) {
      if (Snapshot* s = take_frame(p)) check(s);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return stop;
  }
  std::uint8_t read_key() {
    stopped = true;
    return 'q';
  }
  bool closed() { return false; }
};

struct RunCase {
  std::uint32_t seed;
  int threads;
  std::int64_t step;  // samples between two looks at the keys
  std::int64_t stop_at;
  bool edge_points = false;
};

// Frames shown on the way, the frame the sampling leaves, the counts, the
// generator and every log line are those of the run one sample at a time,
// for runs that stop at a refresh, between two, and before the first.
TEST(MonteCarloRun, TheRunIsTheRunOneSampleAtATime) {
  const RunCase cases[] = {
      {0x384E0C22u, 1, refresh_period, 3000 * refresh_period},  // several chunks, one formatting thread
      {0u, 3, 37, 400 * refresh_period + 1234, true},            // frames between refreshes
      {0xFFFFFFFFu, 2, refresh_period, 5 * refresh_period, true},
      {12345u, 4, 1, refresh_period - 1, true},                   // no refresh at all
      {777u, 2, 613, 30 * refresh_period + 1},
  };
  for (const RunCase& c : cases) {
    const auto where = testing::Message() << "seed " << c.seed << " step " << c.step << " stop at " << c.stop_at;
    PublishedRun published(c.seed, c.threads, nullptr, c.edge_points);
    MonteCarloRun& run = *published.run;
    auto reference = std::make_unique<ReferenceRun>(c.seed);
    if (c.edge_points) grey_edge(reference->picture.frame);
    StopAndWatch keys{run.model, run.publisher, *reference, c.stop_at, c.step == refresh_period};
    Pace pace;
    pace.step = c.step;
    EXPECT_EQ(run_sampling(run, keys, pace), SamplingEnd::key) << where;
    EXPECT_EQ(finish_run(run), 0);
    const MonteCarlo& m = run.model;
    reference->run_to(m.total);
    EXPECT_GE(m.total, c.stop_at) << where;
    EXPECT_LT(m.total, c.stop_at + c.step) << where;
    EXPECT_EQ(m.inside, reference->picture.m.inside) << where;
    EXPECT_EQ(m.random_state, reference->picture.m.random_state) << where;
    EXPECT_EQ(std::memcmp(run.frame.pixels, reference->picture.frame.pixels, sizeof run.frame.pixels), 0)
        << "the frame the sampling leaves, " << where;
    EXPECT_EQ(file_contents(published.path), reference->log) << where;
    if (keys.looks > 7) {
      EXPECT_GT(keys.frames, 0) << where;
    }
    if (m.total >= 30 * refresh_period) {
      // The estimate's first character reaches the column where points land.
      EXPECT_NE(edge_cover(reference->picture.texts) >> 32, 0u) << where;
    }
  }
}

// Keys that stop the sampling after `refreshes` refreshes.
struct StopAfter {
  const MonteCarlo& m;
  std::int64_t refreshes;
  bool stopped = false;
  bool key_pressed() { return !stopped && m.total >= refreshes * refresh_period; }
  std::uint8_t read_key() {
    stopped = true;
    return ' ';
  }
  bool closed() { return false; }
};

// The sampling stops by itself at the first refresh that reaches the
// generator's period, 2^31 samples (2^32 draws), where every state has been
// drawn once: from state 0 (as from every even state) the whole period has
// 421 639 364 samples inside, and 16 * 421639364 / 2^31 is 3.14145806; an
// odd state pairs the draws the other way (421 639 257, 3.14145727).
TEST(MonteCarloRun, TheSamplingStopsAtTheEndOfThePeriod) {
  const struct {
    std::uint32_t seed;
    std::int64_t inside_over_the_period;
    const char* estimate;
  } cases[] = {{0, 421639364, "3.141458"}, {1, 421639257, "3.141457"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    PublishedRun run(c.seed, formatting_threads_for_this_machine());
    const MonteCarlo& m = run.run->model;
    StopAfter keys{m, 858994 + 10};  // should the period not end it
    EXPECT_EQ(run_sampling(*run.run, keys, Pace{}), SamplingEnd::period);
    EXPECT_EQ(finish_run(*run.run), 0);
    EXPECT_EQ(m.total, 2147485000);
    // Past the period the generator and the samples repeat those from the start.
    MonteCarlo start = model_for(479);
    start.random_state = c.seed;
    for (std::int64_t i = 0; i < m.total - generator_period_samples; ++i) sample_step(start, [](int, int) {});
    EXPECT_EQ(m.random_state, start.random_state);
    EXPECT_EQ(m.inside, c.inside_over_the_period + start.inside);
    const std::string log = file_contents(run.path);
    EXPECT_EQ(log.size(), std::size_t{858994} * log_line_length);
    char line[log_line_length];
    const FormattedRefresh last = format_refresh(m.inside, m.total, line);
    EXPECT_EQ(log.substr(log.size() - log_line_length), std::string(line, log_line_length));
    EXPECT_EQ(last.texts.estimate_text.view().substr(0, 8), c.estimate);
  }
}

// A capped rate looks at the keys about every millisecond's worth of
// samples, and lets samples come only once they are due.
TEST(MonteCarloRun, ACappedRate) {
  EXPECT_EQ(start_pace(0, 0).step, refresh_period);
  EXPECT_EQ(start_pace(200, 0).step, 1);
  EXPECT_EQ(start_pace(1000000, 0).step, 1000);
  EXPECT_EQ(start_pace(1000000000, 0).step, refresh_period);
  const Pace pace = start_pace(1000, 5000);
  EXPECT_TRUE(pace_allows(pace, 5000));
  EXPECT_FALSE(pace_allows(pace, 5000 + 1000000));  // due in 1000 s
  MonteCarlo m = model_for(479);
  m.total = 2 * refresh_period - 3;
  EXPECT_EQ(next_run(m, start_pace(1000000, m.total)), 3);
}

// Keys that come once the sampling has looked at them `looks` times without
// a sample in between (it waits for the publisher, and looks meanwhile), or
// once `given_up` is set.
struct KeyWhileWaiting {
  const MonteCarlo& m;
  int looks;
  const std::atomic<bool>& given_up;
  std::int64_t last_total = -1;
  int same = 0;
  bool stopped = false;
  bool key_pressed() {
    same = m.total == last_total ? same + 1 : 0;
    last_total = m.total;
    return !stopped && (same >= looks || given_up);
  }
  std::uint8_t read_key() {
    stopped = true;
    return 'q';
  }
  bool closed() { return false; }
};

// A log that takes nothing for a while (a FIFO whose reader has stopped
// reading): the chunks fill up, the sampling waits for a place for its next
// note and takes a key meanwhile; once the reader reads again, the log has
// every refresh sampled.
TEST(MonteCarloRun, AKeyIsTakenWhileTheLogIsBehind) {
  char folder[] = "/tmp/pi-montecarlo-fifo-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/ipi.dat";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    PublishedRun published(0x384E0C22u, 2, path.c_str());
    // The reader reads once the sampling has stopped, or after 20 s without
    // the key.
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
    std::atomic<bool> given_up{false};
    std::string received;
    std::thread reading([&] {
      {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return stopped; })) given_up = true;
      }
      fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
      char buffer[1 << 16];
      for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
    });
    KeyWhileWaiting keys{published.run->model, 20, given_up};
    EXPECT_EQ(run_sampling(*published.run, keys, Pace{}), SamplingEnd::key);
    {
      std::lock_guard lock(mutex);
      stopped = true;
    }
    changed.notify_all();
    EXPECT_EQ(finish_run(*published.run), 0);
    EXPECT_FALSE(given_up) << "no key was taken while the log was behind";
    const std::int64_t refreshes = published.run->model.total / refresh_period;
    EXPECT_EQ(published.run->model.total % refresh_period, 0);
    end_run(*published.run);  // closes the log: the reader reads to its end
    reading.join();
    EXPECT_EQ(received.size(), static_cast<std::size_t>(refreshes) * log_line_length);
  }
  close(reader);
  std::remove(path.c_str());
  rmdir(folder);
}

// ---- the window ------------------------------------------------------------

// A window that keeps what it is shown and types "q" once it has shown a few
// frames of the sampling.
class RecordingWindow final : public Window {
 public:
  bool start() override { return true; }
  bool open(const char*, int width, int height) override { return width == frame_width && height == frame_height; }
  std::int64_t refresh_interval_ns() override { return 1000000; }
  void show(const std::uint8_t* indices, const std::uint32_t*) override {
    std::lock_guard lock(mutex);
    shown.emplace_back(indices, indices + frame_width * frame_height);
  }
  bool next_event(WindowEvent& event, int timeout_ms) override {
    {
      std::lock_guard lock(mutex);
      if (!typed && shown.size() >= 6) {
        typed = true;
        event = WindowEvent{};
        event.kind = WindowEvent::Kind::text;
        event.text[0] = 'q';
        return true;
      }
    }
    if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return false;
  }
  void close() override { closed = true; }

  std::mutex mutex;
  std::vector<std::vector<std::uint8_t>> shown;
  bool typed = false;
  bool closed = false;
};

bool same_pixels(const std::vector<std::uint8_t>& shown, const Frame& frame) {
  return std::memcmp(shown.data(), frame.pixels, sizeof frame.pixels) == 0;
}

// The program's own sequence, with the window on its display thread: the
// window shows the empty frame, the picture, then only frames the run one
// sample at a time has right after a refresh, in their order, and last the
// frame the sampling leaves.
TEST(MonteCarloWindow, TheWindowShowsFramesOfRefreshesAndLastTheFrameTheSamplingLeaves) {
  RecordingWindow window;
  auto screen = std::make_unique<GraphicsScreen>();
  start_graphics(*screen, window);
  open_graphics(*screen);
  PublishedRun published(0x384E0C22u, 2);
  MonteCarloRun& run = *published.run;
  const MonteCarlo& m = run.model;
  show_frame(*screen, run.frame);
  show_frames_of(*screen, &run.publisher);
  ScreenKeys keys{*screen};
  EXPECT_EQ(run_sampling(run, keys, Pace{}), SamplingEnd::key);
  show_frames_of(*screen, nullptr);
  EXPECT_EQ(finish_run(run), 0);
  const Frame& frame = run.frame;
  show_frame(*screen, frame);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    {
      std::lock_guard lock(window.mutex);
      if (same_pixels(window.shown.back(), frame) || std::chrono::steady_clock::now() > deadline) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close_graphics(*screen);
  EXPECT_TRUE(window.closed);

  // The frames shown against the run one sample at a time: a frame is
  // looked for among the refreshes by its row of the total first.
  auto reference = std::make_unique<ReferenceRun>(0x384E0C22u);
  const std::vector<std::vector<std::uint8_t>>& shown = window.shown;
  ASSERT_GE(shown.size(), 4u);
  // A frame handed to the window before it has shown the previous one
  // replaces it: the empty frame may not be shown at all.
  Frame empty;
  frame_clear(empty, black);
  std::size_t next = same_pixels(shown[0], empty) ? 1 : 0;
  EXPECT_TRUE(same_pixels(shown[next], reference->picture.frame));
  ++next;
  const auto total_row_matches = [&reference](const std::vector<std::uint8_t>& pixels) {
    for (int line = 0; line < 8; ++line) {
      const std::uint8_t* row = &reference->picture.frame.pixels[total_y + line][0];
      if (std::memcmp(pixels.data() + (total_y + line) * frame_width, row, frame_width) != 0) return false;
    }
    return true;
  };
  const std::size_t last = shown.size() - 1;
  while (next < last && reference->picture.m.total < m.total) {
    reference->run_to(reference->picture.m.total + refresh_period);
    while (next < last && total_row_matches(shown[next])) {
      EXPECT_TRUE(same_pixels(shown[next], reference->picture.frame)) << "shown at " << reference->picture.m.total;
      ++next;
    }
  }
  EXPECT_EQ(next, last) << "frames shown that the run never had";
  reference->run_to(m.total);
  EXPECT_TRUE(same_pixels(shown[last], reference->picture.frame)) << "the last frame shown";
  EXPECT_TRUE(same_pixels(shown[last], frame));
}

// A window that hands out a cursor key and Enter back to back, as a display
// thread that was busy showing a frame takes them from the window system.
class TwoKeysAtOnce final : public Window {
 public:
  bool start() override { return true; }
  bool open(const char*, int, int) override { return true; }
  std::int64_t refresh_interval_ns() override { return 1000000; }
  void show(const std::uint8_t*, const std::uint32_t*) override {}
  bool next_event(WindowEvent& event, int timeout_ms) override {
    std::lock_guard lock(mutex);
    ++calls;
    if (handed_out < 2) {
      event = WindowEvent{};
      event.kind = WindowEvent::Kind::key;
      if (handed_out++ == 0) {
        event.key.kind = WindowKeyEvent::Kind::navigation;
        event.key.navigation = Navigation::left;
      } else {
        event.key.kind = WindowKeyEvent::Kind::enter;
      }
      return true;
    }
    if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return false;
  }
  void close() override {}
  // Once it is asked again after the second key, both are on their way.
  bool both_passed_on() {
    std::lock_guard lock(mutex);
    return handed_out == 2 && calls > 2;
  }

 private:
  std::mutex mutex;
  int handed_out = 0, calls = 0;
};

// Keys the window's side took at once come one look at a time: the cursor
// key changes nothing, and the Enter after it stops the sampling.
TEST(MonteCarloWindow, KeysTakenFromTheWindowAtOnceComeOneLookAtATime) {
  TwoKeysAtOnce window;
  auto screen = std::make_unique<GraphicsScreen>();
  start_graphics(*screen, window);
  open_graphics(*screen);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!window.both_passed_on() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(window.both_passed_on());
  ScreenKeys keys{*screen};
  EXPECT_EQ(poll_key(keys), 0);
  EXPECT_EQ(poll_key(keys), key_code::enter);
  EXPECT_EQ(poll_key(keys), 0);
  close_graphics(*screen);
}

// ---- the log --------------------------------------------------------------

TEST(MonteCarloLog, ABreakOrAnErrorKeepsTheWholeLines) {
  const std::string path = temporary_path();
  ChildResult result = run_in_child([&] {
    static std::unique_ptr<PublishedRun> published;
    published = std::make_unique<PublishedRun>(0x384E0C22u, 2, path.c_str());
    add_end_action([](void* run) { end_run(*static_cast<MonteCarloRun*>(run)); }, published->run.get());
    StopAfter keys{published->run->model, 7};
    run_sampling(*published->run, keys, Pace{});
    raise_runtime_error(215);
  });
  EXPECT_EQ(result.exit_code, 215);
  EXPECT_EQ(file_contents(path).size(), 7u * log_line_length);
  std::remove(path.c_str());
}

// Keys that send the program `signal` once `refreshes` refreshes are
// sampled, and look at the console as the program's keys do.
struct SignalAfter {
  const MonteCarlo& m;
  std::int64_t refreshes;
  int signal;
  bool sent = false;
  bool key_pressed() {
    if (!sent && m.total >= refreshes * refresh_period) {
      sent = true;
      kill(getpid(), signal);
    }
    return ::key_pressed();
  }
  std::uint8_t read_key() { return ::read_key(); }
  bool closed() { return false; }
};

// SIGTERM and SIGHUP end the program at its next look at the keys, once
// every refresh sampled is in the log, and then as the signal.
TEST(MonteCarloLog, AnEndingSignalLeavesEveryRefreshSampledInTheLog) {
  if (std::getenv("PI_RUNNER_SIGNAL_FAULT") != nullptr) {
    GTEST_SKIP() << "the emulator loses a program's threads on a signal (tests/e2e/terminal.py)";
  }
  for (const int signal : {SIGTERM, SIGHUP}) {
    const std::string path = temporary_path();
    const ChildResult result = run_in_child([&] {
      start_program(host_terminal(TerminalUse::keys_beside_a_window));
      defer_end_signals(2);
      static std::unique_ptr<PublishedRun> published;
      published = std::make_unique<PublishedRun>(0x384E0C22u, 2, path.c_str());
      add_end_action([](void* run) { end_run(*static_cast<MonteCarloRun*>(run)); }, published->run.get());
      SignalAfter keys{published->run->model, 3000, signal};
      run_sampling(*published->run, keys, Pace{});
      std::printf("the sampling went on after the signal\n");
    });
    EXPECT_EQ(result.signal, signal) << result.output;
    EXPECT_EQ(file_contents(path).size(), 3000u * log_line_length) << strsignal(signal);
    std::remove(path.c_str());
  }
}

// One that the program does not take within its grace ends it at once.
TEST(MonteCarloLog, AnEndingSignalTheProgramDoesNotTakeEndsItAfterTheGrace) {
  const auto start = std::chrono::steady_clock::now();
  const ChildResult result = run_in_child([] {
    start_program(host_terminal(TerminalUse::keys_beside_a_window));
    defer_end_signals(1);
    kill(getpid(), SIGTERM);
    // A long computation that never looks at the keys.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
    }
    std::printf("the grace did not end it\n");
  });
  EXPECT_EQ(result.signal, SIGTERM) << result.output;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(MonteCarloLog, WithoutARefreshTheLogStaysEmpty) {
  const std::string path = temporary_path();
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("an older run", f);
    std::fclose(f);
  }
  Log log;
  ASSERT_EQ(open_log(log, path.c_str()), 0);
  close_log(log);
  EXPECT_EQ(file_contents(path), "");
  std::remove(path.c_str());
}

TEST(MonteCarloLog, AFailedCreationGivesTheErrorCode) {
  Log log;
  EXPECT_EQ(open_log(log, "/tmp"), 5);  // a directory: access denied
  EXPECT_EQ(open_log(log, "/nonexistent/ipi.dat"), 3);  // a missing folder: path not found
}

TEST(MonteCarloLog, AFailedWriteStopsWith101) {
  ChildResult result = run_in_child([] {
    PublishedRun run(0x384E0C22u, 2, "/dev/full");
    StopAfter keys{run.run->model, 100000};
    run_sampling(*run.run, keys, Pace{});
  });
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_EQ(result.output.substr(0, 18), "Runtime error 101 ");
}

}  // namespace
