// The window's side of the graphics screen in a build without threads (the
// browser's): the program's own thread shows the latest frame the publisher
// completed, at the display's pace, and takes the window's events, at most
// once a millisecond, whenever it looks for keys.
#include "foundation/monotonic_clock.hpp"
#include "montecarlo/publisher.hpp"
#include "montecarlo/screen_window.hpp"

namespace {

constexpr std::int64_t event_check_interval_ns = 1000000;

}  // namespace

struct ScreenWindow {
  ScreenWindow(Window& shown_in, const std::uint32_t* colors) : window(shown_in), palette(colors) {}
  Window& window;
  const std::uint32_t* palette;
  bool open = false;
  std::int64_t refresh_interval_ns = 1000000000 / 60;
  std::int64_t next_frame_ns = 0;
  std::int64_t next_event_check_ns = 0;
  Publisher* publisher = nullptr;
  Snapshot* held = nullptr;  // the publisher's frame being shown
  WindowEventQueue events;  // taken from the window, not yet by the program
};

void ScreenWindowDelete::operator()(ScreenWindow* w) const {
  close_window(*w);
  delete w;
}

namespace {

void give_back_held(ScreenWindow& w) {
  if (w.held != nullptr && w.publisher != nullptr) give_back_frame(*w.publisher, w.held);
  w.held = nullptr;
}

// The latest frame the publisher completed, at the display's pace, and the
// window's events, at most once a millisecond.
void serve_window(ScreenWindow& w) {
  if (!w.open) return;
  const std::int64_t now = monotonic_ns();
  if (w.publisher != nullptr && now >= w.next_frame_ns) {
    if (Snapshot* s = take_frame(*w.publisher)) {
      w.window.show(&s->frame.pixels[0][0], w.palette);
      give_back_held(w);
      w.held = s;
      w.next_frame_ns = now + w.refresh_interval_ns;
    }
    want_frame(*w.publisher);
  }
  if (now < w.next_event_check_ns) return;
  w.next_event_check_ns = now + event_check_interval_ns;
  WindowEvent event;
  while (w.window.next_event(event, 0)) queue_event(w.events, event);
}

}  // namespace

std::unique_ptr<ScreenWindow, ScreenWindowDelete> make_screen_window(Window& window, const std::uint32_t* palette) {
  return std::unique_ptr<ScreenWindow, ScreenWindowDelete>(new ScreenWindow(window, palette));
}

bool start_window(ScreenWindow& w) { return w.window.start(); }

bool open_window(ScreenWindow& w, const char* title) {
  if (!w.window.open(title, frame_width, frame_height)) return false;
  w.refresh_interval_ns = w.window.refresh_interval_ns();
  w.open = true;
  return true;
}

void show_frames_of(ScreenWindow& w, Publisher* publisher) {
  give_back_held(w);
  w.publisher = publisher;
}

void show_frame(ScreenWindow& w, const Frame& frame) {
  if (!w.open) return;
  give_back_held(w);
  w.window.show(&frame.pixels[0][0], w.palette);
}

void close_window(ScreenWindow& w) {
  if (!w.open) return;
  give_back_held(w);
  w.window.close();
  w.open = false;
}

bool window_events_waiting(ScreenWindow& w) {
  serve_window(w);
  return w.events.count > 0;
}

int take_window_events(ScreenWindow& w, WindowEvent* events, int capacity) {
  serve_window(w);
  return take_events(w.events, events, capacity);
}

void wait_for_window_event(ScreenWindow& w, int timeout_ms) {
  WindowEvent event;
  if (w.open && w.window.next_event(event, timeout_ms)) queue_event(w.events, event);
}
