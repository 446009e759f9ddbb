// pi_montecarlo: random points in a square with a circle in it; the share of
// points inside the circle, times 16, approaches pi.  The four figures are
// rewritten every 2500 points, and each refresh adds a line to ipi.dat.  A key
// stops the sampling, a second key ends the program.
#include "foundation/console.hpp"
#include "foundation/runtime_error.hpp"
#include "montecarlo/display.hpp"
#include "montecarlo/graphics_screen.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/model.hpp"
#include "platform/host.hpp"

namespace {

const char* const log_name = "ipi.dat";

MonteCarlo model;
Log run_log;

// Whatever ends the program, the log keeps every line published so far.
void save_run_log() { save_log(run_log); }

}  // namespace

int main() {
  start_program(host_terminal(TerminalUse::keys_beside_a_window));
  seed_from_clock(model);
  if (const int error = open_log(run_log, log_name); error != 0) raise_runtime_error(error);
  add_end_action(save_run_log);
  add_emergency_action(save_run_log);

  open_graphics(host_window());
  set_background_color(black);
  set_draw_color(white);
  Frame& frame = graphics_frame();
  setup_model(model, max_y());
  draw_square_and_circle(frame, max_y());
  reset_counters(model);
  ValueTexts texts;
  draw_labels_and_pi(frame, model.edge, texts);
  start_sampling(model);

  // The keys are looked at after every sample; ScreenKeys finds nothing new
  // in less than a millisecond, so the samples up to the next refresh are
  // drawn at once, and the keys looked at after them.
  ScreenKeys keys;
  for (;;) {
    sample_many(model, refresh_period - model.total % refresh_period,
                [&frame](int px, int py) { frame.pixels[py][px] = light_grey; });
    if (refresh_due(model)) publish_refresh(frame, model, texts, run_log);
    present_if_due();
    if (poll_key(keys) != 0 || window_closed()) break;
  }
  flush_log(run_log);
  while (!window_closed() && poll_key(keys) == 0) keys.wait_for_input();

  close_graphics();
  close_log(run_log);
  return 0;
}
