// The graphics screen of pi_montecarlo: the run's frames, shown in a desktop
// window (foundation/window.hpp), and the keys of the window and the
// terminal in one queue.
//
// The window's side comes in one of two designs, which the build chooses
// (montecarlo/CMakeLists.txt): on a display thread of its own
// (screen_window_thread.cpp), which shows the publisher's frames at the
// display's refresh rate and passes the window's events on at once, so that
// the sampling never waits for the window; or, in a build without threads
// (the browser's), on the program's own thread whenever it looks for keys
// (screen_window_in_turns.cpp).  Keys typed into the window and, when
// standard input is a terminal, into the terminal arrive as the console's
// key codes.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/window_keys.hpp"
#include "montecarlo/frame.hpp"

class Window;
struct Publisher;
struct ScreenWindow;  // the window's side, as the build chose it
struct ScreenWindowDelete {
  void operator()(ScreenWindow* window) const;
};

struct GraphicsScreen {
  std::unique_ptr<ScreenWindow, ScreenWindowDelete> window;
  std::uint32_t palette[16];
  // The program's side: its keys, from the window and the terminal in the
  // order they came; when it looks at the terminal next; whether codes were
  // read since the keys were last looked for.
  WindowKeys keys;
  std::int64_t next_input_check_ns = 0;
  bool look_has_read = false;
  bool closed = false;  // the user has closed the window
};

// Whether a window can open at all (a display is there); when it cannot,
// the program ends with a one-line message on standard error and exit code 1,
// and nothing else has been touched.
void start_graphics(GraphicsScreen& screen, Window& window);
// Opens the window, showing an empty frame.
void open_graphics(GraphicsScreen& screen);
std::int16_t max_y(const GraphicsScreen& screen);
// From now on the window shows the frames `publisher` completes (nullptr:
// no longer).
void show_frames_of(GraphicsScreen& screen, Publisher* publisher);
// Shows `frame` (a copy of it) from now on.
void show_frame(GraphicsScreen& screen, const Frame& frame);
void close_graphics(GraphicsScreen& screen);

// Keys from the window and the terminal.  key_pressed looks for real input at
// most once a millisecond, so it is cheap enough to ask after every sample.
struct ScreenKeys {
  GraphicsScreen& screen;
  bool key_pressed();
  std::uint8_t read_key();
  // True once the user has closed the window.
  bool closed() const { return screen.closed; }
  // Sleeps until input comes or a short while has passed.
  void wait_for_input();
};
