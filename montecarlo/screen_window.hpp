// The window's side of the graphics screen (graphics_screen.hpp), in the
// design the build chose: screen_window_thread.cpp (a display thread) or
// screen_window_in_turns.cpp (the program's own thread, in a build without
// threads).  graphics_screen.cpp is the program's side and calls only these.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/window.hpp"
#include "montecarlo/frame.hpp"
#include "montecarlo/graphics_screen.hpp"

struct Publisher;

// The window's events on their way to the program's side.  A full queue
// drops an event, as a full keyboard buffer drops a key; the close of the
// window always gets in.
struct WindowEventQueue {
  static constexpr int capacity = 64;
  WindowEvent events[capacity];
  int count = 0;
};
void queue_event(WindowEventQueue& queue, const WindowEvent& event);
// The first events, at most `capacity`, into `out`: their count.
int take_events(WindowEventQueue& queue, WindowEvent* out, int capacity);

// The window's side of `window`, showing its frames in `palette`.
std::unique_ptr<ScreenWindow, ScreenWindowDelete> make_screen_window(Window& window, const std::uint32_t* palette);

// Whether a window can open at all; asked first, on the thread that then
// uses the window.
bool start_window(ScreenWindow& w);
bool open_window(ScreenWindow& w, const char* title);
void show_frames_of(ScreenWindow& w, Publisher* publisher);
void show_frame(ScreenWindow& w, const Frame& frame);
// Closed and shut down, whether it was opened or not; again does nothing.
void close_window(ScreenWindow& w);

// Whether events of the window wait (cheap enough for every look at the
// keys; in turns it shows the latest frame here when one is due).
bool window_events_waiting(ScreenWindow& w);
// The events that came since the last call, at most `capacity`: their count.
int take_window_events(ScreenWindow& w, WindowEvent* events, int capacity);
// Waits at most `timeout_ms` for an event.
void wait_for_window_event(ScreenWindow& w, int timeout_ms);
