// pi_montecarlo: random points in a square with a circle in it; the share of
// points inside the circle, times 16, approaches pi.  The four figures are
// rewritten every 2500 points, and each refresh adds a line to ipi.dat.  A key
// stops the sampling, a second key ends the program.
#include "foundation/console.hpp"
#include "foundation/monotonic_clock.hpp"
#include "foundation/runtime_error.hpp"
#include "montecarlo/display.hpp"
#include "montecarlo/graphics_screen.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/model.hpp"
#include "montecarlo/publisher.hpp"
#include "montecarlo/run_loop.hpp"
#include "platform/posix/terminal.hpp"
#include "platform/sdl/window.hpp"

namespace {

const char* const log_name = "ipi.dat";

MonteCarlo model;
Log run_log;
Publisher publisher;

// Whatever ends the program, the log gets every line of the refreshes so far.
void end_publisher() {
  drain_publisher(publisher);
  stop_publisher(publisher);
}

// The keys of the window and the terminal; asked after every run of
// samples, they also bring the window the latest frame at the display's pace.
struct WindowKeys {
  ScreenKeys keys;
  std::int64_t next_frame_ns = 0;
  bool key_pressed() {
    const std::int64_t now = monotonic_ns();
    if (now >= next_frame_ns) {
      next_frame_ns = now + present_interval_ns();
      if (Snapshot* s = take_frame(publisher)) {
        show_frame(s->frame);
        give_back_frame(publisher, s);
      }
      want_frame(publisher);
    }
    return keys.key_pressed();
  }
  std::uint8_t read_key() { return keys.read_key(); }
  bool closed() { return window_closed(); }
};

}  // namespace

int main() {
  start_program(posix_terminal(TerminalUse::keys_beside_a_window));
  seed_from_clock(model);
  if (const int error = open_log(run_log, log_name); error != 0) raise_runtime_error(error);

  open_graphics(sdl_window());
  set_background_color(black);
  set_draw_color(white);
  Frame& frame = graphics_frame();
  setup_model(model, max_y());
  draw_square_and_circle(frame, max_y());
  reset_counters(model);
  ValueTexts texts;
  draw_labels_and_pi(frame, model.edge, texts);
  start_sampling(model);

  start_publisher(publisher, frame, model.edge, texts, run_log, formatting_threads_for_this_machine());
  add_end_action(end_publisher);
  WindowKeys keys;
  const SamplingEnd end = run_sampling(model, frame, publisher, keys, start_pace(0, model.total));
  if (const int error = finish_publisher(publisher, frame); error != 0) raise_runtime_error(error);
  show_frame(frame);
  if (end != SamplingEnd::window_closed) {
    while (!window_closed() && poll_key(keys) == 0) keys.keys.wait_for_input();
  }

  close_graphics();
  end_publisher();
  close_log(run_log);
  return 0;
}
