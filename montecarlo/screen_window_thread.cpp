// The window's side of the graphics screen on a display thread of its own:
// it shows the publisher's frames at the display's refresh rate and passes
// the window's events on at once.  So the sampling never waits for the
// window, and a key reaches the program within the millisecond it takes to
// look.  The program's thread and the display thread meet under one mutex.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "foundation/monotonic_clock.hpp"
#include "montecarlo/publisher.hpp"
#include "montecarlo/screen_window.hpp"
#include "platform/posix/quiet_thread.hpp"

namespace {

// How long the display thread waits for the window's events at most while
// frames come, and while they do not.
constexpr std::int64_t busy_wait_ns = 1000000;
constexpr int idle_wait_ms = 10;

}  // namespace

struct ScreenWindow {
  ScreenWindow(Window& shown_in, const std::uint32_t* colors) : window(shown_in), palette(colors) {}
  Window& window;
  const std::uint32_t* palette;
  const char* title = nullptr;
  std::thread thread;

  // Under `mutex`:
  std::mutex mutex;
  std::condition_variable changed;
  enum class Request : std::uint8_t { none, open, close } request = Request::none;
  int started = -1, opened = -1;  // the display thread's answers: -1 not yet, 0 no, 1 yes
  WindowEventQueue events;
  Publisher* publisher = nullptr;
  std::unique_ptr<Frame> own_frame = std::make_unique<Frame>();  // a frame the program shows itself
  bool own_frame_new = false;
  std::int64_t refresh_interval_ns = 1000000000 / 60;
};

void ScreenWindowDelete::operator()(ScreenWindow* w) const {
  close_window(*w);
  delete w;
}

namespace {

// ---- the display thread ------------------------------------------------

void pass_on(ScreenWindow& w, const WindowEvent& event) {
  {
    std::lock_guard lock(w.mutex);
    queue_event(w.events, event);
  }
  w.changed.notify_all();
}

void answer(ScreenWindow& w, int& slot, bool yes) {
  {
    std::lock_guard lock(w.mutex);
    slot = yes ? 1 : 0;
  }
  w.changed.notify_all();
}

ScreenWindow::Request wait_for_request(ScreenWindow& w) {
  std::unique_lock lock(w.mutex);
  w.changed.wait(lock, [&w] { return w.request != ScreenWindow::Request::none; });
  const ScreenWindow::Request request = w.request;
  w.request = ScreenWindow::Request::none;
  return request;
}

// Shows frames and passes events on until the program asks to close.
void run_window(ScreenWindow& w) {
  const Frame* shown = nullptr;  // what the window shows, to show again when exposed
  Snapshot* held = nullptr;      // the publisher's frame being shown
  Publisher* from = nullptr;
  auto own = std::make_unique<Frame>();
  std::int64_t next_frame_ns = 0;
  for (;;) {
    bool own_new = false;
    {
      std::lock_guard lock(w.mutex);
      if (w.request == ScreenWindow::Request::close) break;
      from = w.publisher;
      if (w.own_frame_new) {
        std::memcpy(own->pixels, w.own_frame->pixels, sizeof own->pixels);
        w.own_frame_new = false;
        own_new = true;
      }
    }
    const std::int64_t now = monotonic_ns();
    if (own_new) {
      w.window.show(&own->pixels[0][0], w.palette);
      shown = own.get();
      if (held != nullptr && from != nullptr) give_back_frame(*from, held);
      held = nullptr;
    } else if (from != nullptr && now >= next_frame_ns) {
      if (Snapshot* s = take_frame(*from)) {
        w.window.show(&s->frame.pixels[0][0], w.palette);
        give_back_frame(*from, held);
        held = s;
        shown = &s->frame;
        next_frame_ns = now + w.refresh_interval_ns;
      }
      want_frame(*from);
    }
    const std::int64_t wait_ns = from != nullptr ? std::min(busy_wait_ns, std::max<std::int64_t>(next_frame_ns - now, 0))
                                                 : std::int64_t{idle_wait_ms} * 1000000;
    WindowEvent event;
    bool first = true;
    while (w.window.next_event(event, first ? static_cast<int>((wait_ns + 999999) / 1000000) : 0)) {
      first = false;
      if (event.kind == WindowEvent::Kind::exposed) {
        if (shown != nullptr) w.window.show(&shown->pixels[0][0], w.palette);
      } else {
        pass_on(w, event);
      }
    }
  }
  if (held != nullptr && from != nullptr) give_back_frame(*from, held);
  w.window.close();
}

void display_thread(ScreenWindow& w) {
  const bool started = w.window.start();
  answer(w, w.started, started);
  if (!started) return;
  if (wait_for_request(w) == ScreenWindow::Request::open) {
    const bool opened = w.window.open(w.title, frame_width, frame_height);
    if (opened) w.refresh_interval_ns = w.window.refresh_interval_ns();
    answer(w, w.opened, opened);
    if (opened) {
      run_window(w);
      return;
    }
  }
  // Started, but no window shown (an error before it opened, or none could
  // be made): the back end is shut down all the same.
  w.window.close();
}

// ---- the program's thread ----------------------------------------------

int wait_for_answer(ScreenWindow& w, const int& slot) {
  std::unique_lock lock(w.mutex);
  w.changed.wait(lock, [&slot] { return slot >= 0; });
  return slot;
}

void ask(ScreenWindow& w, ScreenWindow::Request request) {
  {
    std::lock_guard lock(w.mutex);
    w.request = request;
  }
  w.changed.notify_all();
}

}  // namespace

std::unique_ptr<ScreenWindow, ScreenWindowDelete> make_screen_window(Window& window, const std::uint32_t* palette) {
  return std::unique_ptr<ScreenWindow, ScreenWindowDelete>(new ScreenWindow(window, palette));
}

bool start_window(ScreenWindow& w) {
  w.thread = start_quiet_thread([&w] { display_thread(w); });
  return wait_for_answer(w, w.started) == 1;
}

bool open_window(ScreenWindow& w, const char* title) {
  w.title = title;
  ask(w, ScreenWindow::Request::open);
  return wait_for_answer(w, w.opened) == 1;
}

void show_frames_of(ScreenWindow& w, Publisher* publisher) {
  std::lock_guard lock(w.mutex);
  w.publisher = publisher;
}

void show_frame(ScreenWindow& w, const Frame& frame) {
  std::lock_guard lock(w.mutex);
  std::memcpy(w.own_frame->pixels, frame.pixels, sizeof frame.pixels);
  w.own_frame_new = true;
}

void close_window(ScreenWindow& w) {
  // The display thread ends the program itself only when a library exits
  // on it (Xlib on a fatal error): it cannot wait for itself.
  if (!w.thread.joinable() || w.thread.get_id() == std::this_thread::get_id()) return;
  ask(w, ScreenWindow::Request::close);
  w.thread.join();
}

bool window_events_waiting(ScreenWindow& w) {
  std::lock_guard lock(w.mutex);
  return w.events.count > 0;
}

int take_window_events(ScreenWindow& w, WindowEvent* events, int capacity) {
  std::lock_guard lock(w.mutex);
  return take_events(w.events, events, capacity);
}

void wait_for_window_event(ScreenWindow& w, int timeout_ms) {
  std::unique_lock lock(w.mutex);
  w.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&w] { return w.events.count > 0; });
}
