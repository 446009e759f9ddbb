// What pi_montecarlo shows and logs after a number of refreshes from a given
// generator state, computed natively: the reference for the browser's canvas
// and its ipi.dat.
//
//   montecarlo_frame STATE REFRESHES PICTURE LOG
//
// PICTURE gets the 640 x 480 picture as 0xRRGGBB colours, three bytes a
// pixel, row after row, as the window shows it; LOG the log's lines.  The
// labels are in the language of the environment, as the program's.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "montecarlo/run.hpp"
#include "platform/posix/translation.hpp"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: montecarlo_frame STATE REFRESHES PICTURE LOG\n");
    return 2;
  }
  set_translation(posix_translation());
  auto run = std::make_unique<MonteCarloRun>();
  run->model.random_state = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 0));
  const long refreshes = std::strtol(argv[2], nullptr, 0);
  if (open_log(run->log, argv[4]) != 0) {
    std::perror(argv[4]);
    return 1;
  }

  // As the program draws them, on a screen of 640 x 480, and publishes its
  // refreshes.
  start_run(*run, frame_height - 1, 1);
  sample_refreshes(*run, refreshes);
  const int error = finish_run(*run);
  end_run(*run);
  if (error != 0) return 1;

  std::FILE* picture = std::fopen(argv[3], "wb");
  if (picture == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  for (const auto& row : run->frame.pixels) {
    for (const std::uint8_t index : row) {
      const std::uint32_t rgb = palette_rgb(index);
      const unsigned char bytes[3] = {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                                      static_cast<unsigned char>(rgb)};
      std::fwrite(bytes, 1, 3, picture);
    }
  }
  return std::fclose(picture) == 0 ? 0 : 1;
}
