// The graphics screen of pi_montecarlo: the frame, shown in a desktop window
// (foundation/window.hpp).
//
// The window lives on a thread of its own, the display thread: it shows the
// frames the publisher completes, at the display's refresh rate, and passes
// the window's events on.  So the sampling never waits for the window, and a
// key reaches the program within the millisecond it takes to look.  Keys
// typed into the window and, when standard input is a terminal, into the
// terminal arrive as the console's key codes.
#pragma once

#include <cstdint>

#include "montecarlo/frame.hpp"

class Window;
struct Publisher;

// Whether a window can open at all (a display is there); when it cannot,
// the program ends with a one-line message on standard error and exit code 1,
// and nothing else has been touched.
void start_graphics(Window& window);
// Opens the window, showing the (empty) frame.
void open_graphics();
Frame& graphics_frame();
std::int16_t max_y();
void set_background_color(std::uint8_t color);
void set_draw_color(std::uint8_t color);
// From now on the window shows the frames `publisher` completes (nullptr:
// no longer).
void show_frames_of(Publisher* publisher);
// Shows `frame` (a copy of it) from now on.
void show_frame(const Frame& frame);
void close_graphics();
// True once the user has closed the window.
bool window_closed();

// Keys from the window and the terminal.  key_pressed looks for real input at
// most once a millisecond, so it is cheap enough to ask after every sample.
struct ScreenKeys {
  bool key_pressed();
  std::uint8_t read_key();
  bool closed() { return window_closed(); }
  // Sleeps until input comes or a short while has passed.
  void wait_for_input();
};
