// The graphics screen of pi_montecarlo: the frame, shown in a desktop window
// (foundation/window.hpp).
// The sampling loop only writes into the frame; the window is brought up to
// date at the display's refresh rate at most, when present_if_due finds the
// time has come.  Keys typed into the window and, when standard input is a
// terminal, into the terminal arrive as the console's key codes.
#pragma once

#include <cstdint>

#include "montecarlo/frame.hpp"

class Window;

// Opens the window; false when graphics cannot start (no display).
bool open_graphics(Window& window);
Frame& graphics_frame();
std::int16_t max_y();
// The first drawing request: when graphics did not start, it writes a
// message on the text console and ends the program with exit code 1.
void set_background_color(std::uint8_t color);
void set_draw_color(std::uint8_t color);
// Called while the frame is being drawn: shows it when the time has come.
void present_if_due();
// Shows `frame` now; the time between two frames the display shows.
void show_frame(const Frame& frame);
std::int64_t present_interval_ns();
void close_graphics();
// True once the user has closed the window.
bool window_closed();

// Keys from the window and the terminal.  key_pressed looks for real input at
// most once a millisecond, so it is cheap enough to ask after every sample.
struct ScreenKeys {
  bool key_pressed();
  std::uint8_t read_key();
  // Sleeps until input comes or a short while has passed.
  void wait_for_input();
};
