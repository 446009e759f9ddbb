// What pi_montecarlo shows and logs after a number of refreshes from a given
// generator state, computed natively: the reference for the browser's canvas
// and its ipi.dat.
//
//   montecarlo_frame STATE REFRESHES PICTURE LOG
//
// PICTURE gets the 640 x 480 picture as 0xRRGGBB colours, three bytes a
// pixel, row after row, as the window shows it; LOG the log's lines.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "montecarlo/display.hpp"
#include "montecarlo/frame.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/model.hpp"
#include "montecarlo/publisher.hpp"
#include "montecarlo/sampling.hpp"

namespace {

Frame frame;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: montecarlo_frame STATE REFRESHES PICTURE LOG\n");
    return 2;
  }
  MonteCarlo m;
  m.random_state = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 0));
  const long refreshes = std::strtol(argv[2], nullptr, 0);
  Log log;
  if (open_log(log, argv[4]) != 0) {
    std::perror(argv[4]);
    return 1;
  }

  // As the program draws them, on a screen of 640 x 480, and publishes its
  // refreshes.
  const std::int16_t max_y = frame_height - 1;
  frame_clear(frame, black);
  frame.draw_color = white;
  setup_model(m, max_y);
  draw_square_and_circle(frame, max_y);
  reset_counters(m);
  ValueTexts texts;
  draw_labels_and_pi(frame, m.edge, texts);
  start_sampling(m);
  auto publisher = std::make_unique<Publisher>();
  start_publisher(*publisher, frame, m.edge, texts, log, 1);
  for (long r = 0; r < refreshes; ++r) {
    sample_into_frame(m, refresh_period, frame);
    publish_refresh_note(*publisher, m, frame);
  }
  const int error = finish_publisher(*publisher, frame);
  stop_publisher(*publisher);
  close_log(log);
  if (error != 0) return 1;

  std::FILE* picture = std::fopen(argv[3], "wb");
  if (picture == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  for (const auto& row : frame.pixels) {
    for (const std::uint8_t index : row) {
      const std::uint32_t rgb = palette_rgb(index);
      const unsigned char bytes[3] = {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                                      static_cast<unsigned char>(rgb)};
      std::fwrite(bytes, 1, 3, picture);
    }
  }
  return std::fclose(picture) == 0 ? 0 : 1;
}
