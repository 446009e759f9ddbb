#include "montecarlo/graphics_screen.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/console.hpp"
#include "foundation/monotonic_clock.hpp"
#include "foundation/runtime_error.hpp"
#include "foundation/window.hpp"
#include "foundation/window_keys.hpp"
#include "montecarlo/publisher.hpp"
#include "platform/posix/quiet_thread.hpp"

namespace {

const char* const window_title = "pi_montecarlo - liczba pi metoda Monte Carlo";
const char* const no_graphics_message = "pi_montecarlo: Grafika nie zostala zainicjowana: brak ekranu graficznego.";

// Real input is looked for at most this often.
constexpr std::int64_t input_check_interval_ns = 1000000;
// How long the display thread waits for the window's events at most while
// frames come, and while they do not.
constexpr std::int64_t busy_wait_ns = 1000000;
constexpr int idle_wait_ms = 10;

// What the program's thread and the display thread share; `mutex` guards
// all but the atomics.
struct Display {
  Window* window = nullptr;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;

  enum class Request : std::uint8_t { none, open, close } request = Request::none;
  int started = -1, opened = -1;  // the answers: -1 not yet, 0 no, 1 yes

  // The window's events on their way to the program's thread.
  static constexpr int event_capacity = 64;
  WindowEvent events[event_capacity];
  int event_count = 0;
  std::atomic<bool> events_waiting{false};
  std::atomic<bool> closed{false};

  Publisher* publisher = nullptr;
  std::unique_ptr<Frame> own_frame = std::make_unique<Frame>();
  bool own_frame_new = false;

  std::int64_t refresh_interval_ns = 1000000000 / 60;
  std::uint32_t palette[16];
};

// The program's side: the frame it draws, its keys.
struct Screen {
  std::int64_t next_input_check_ns = 0;
  WindowKeys keys;  // from the window and the terminal, in the order they came
};

Display display;
Screen screen;
Frame frame;

// ---- the display thread ------------------------------------------------

void pass_on(const WindowEvent& event) {
  std::lock_guard lock(display.mutex);
  if (event.kind == WindowEvent::Kind::closed) display.closed.store(true, std::memory_order_relaxed);
  if (display.event_count < Display::event_capacity) display.events[display.event_count++] = event;
  display.events_waiting.store(true, std::memory_order_release);
  display.changed.notify_all();
}

void answer(int& slot, bool yes) {
  std::lock_guard lock(display.mutex);
  slot = yes ? 1 : 0;
  display.changed.notify_all();
}

Display::Request wait_for_request() {
  std::unique_lock lock(display.mutex);
  display.changed.wait(lock, [] { return display.request != Display::Request::none; });
  const Display::Request request = display.request;
  display.request = Display::Request::none;
  return request;
}

// Shows frames and passes events on until the program asks to close.
void run_window() {
  Window& window = *display.window;
  const Frame* shown = nullptr;        // what the window shows, to show again when exposed
  Snapshot* held = nullptr;            // the publisher's frame being shown
  Publisher* from = nullptr;
  auto own = std::make_unique<Frame>();
  std::int64_t next_frame_ns = 0;
  for (;;) {
    bool own_new = false;
    {
      std::lock_guard lock(display.mutex);
      if (display.request == Display::Request::close) break;
      from = display.publisher;
      if (display.own_frame_new) {
        std::memcpy(own->pixels, display.own_frame->pixels, sizeof own->pixels);
        display.own_frame_new = false;
        own_new = true;
      }
    }
    const std::int64_t now = monotonic_ns();
    if (own_new) {
      window.show(&own->pixels[0][0], display.palette);
      shown = own.get();
      if (held != nullptr && from != nullptr) give_back_frame(*from, held);
      held = nullptr;
    } else if (from != nullptr && now >= next_frame_ns) {
      if (Snapshot* s = take_frame(*from)) {
        window.show(&s->frame.pixels[0][0], display.palette);
        give_back_frame(*from, held);
        held = s;
        shown = &s->frame;
        next_frame_ns = now + display.refresh_interval_ns;
      }
      want_frame(*from);
    }
    const std::int64_t wait_ns = from != nullptr ? std::min(busy_wait_ns, std::max<std::int64_t>(next_frame_ns - now, 0))
                                                 : std::int64_t{idle_wait_ms} * 1000000;
    WindowEvent event;
    bool first = true;
    while (window.next_event(event, first ? static_cast<int>((wait_ns + 999999) / 1000000) : 0)) {
      first = false;
      if (event.kind == WindowEvent::Kind::exposed) {
        if (shown != nullptr) window.show(&shown->pixels[0][0], display.palette);
      } else {
        pass_on(event);
      }
    }
  }
  if (held != nullptr && from != nullptr) give_back_frame(*from, held);
  window.close();
}

void display_thread() {
  Window& window = *display.window;
  const bool started = window.start();
  answer(display.started, started);
  if (!started) return;
  if (wait_for_request() == Display::Request::open) {
    const bool opened = window.open(window_title, frame_width, frame_height);
    if (opened) display.refresh_interval_ns = window.refresh_interval_ns();
    answer(display.opened, opened);
    if (opened) {
      run_window();
      return;
    }
  }
  // Started, but no window shown (an error before it opened, or none could
  // be made): the back end is shut down all the same.
  window.close();
}

int wait_for_answer(const int& slot) {
  std::unique_lock lock(display.mutex);
  display.changed.wait(lock, [&slot] { return slot >= 0; });
  return slot;
}

void ask(Display::Request request) {
  std::lock_guard lock(display.mutex);
  display.request = request;
  display.changed.notify_all();
}

// ---- the program's thread ----------------------------------------------

[[noreturn]] void end_without_graphics() {
  if (display.thread.joinable()) {
    ask(Display::Request::close);
    display.thread.join();
  }
  run_end_actions();  // the terminal as it was, before the message
  std::fprintf(stderr, "%s\n", no_graphics_message);
  std::exit(1);
}

// Ctrl-C in the window is the break key, as in the terminal.
[[noreturn]] void break_program() {
  press_break();
  key_pressed();  // the console's next operation takes the break
  end_program(255);
}

void handle(const WindowEvent& event) {
  switch (event.kind) {
    case WindowEvent::Kind::key:
      if (!window_key_down(screen.keys, event.key)) break_program();
      break;
    case WindowEvent::Kind::text:
      window_text(screen.keys, event.text);
      break;
    default:
      break;
  }
}

void gather_input() {
  if (display.events_waiting.load(std::memory_order_acquire)) {
    WindowEvent events[Display::event_capacity];
    int count;
    {
      std::lock_guard lock(display.mutex);
      count = display.event_count;
      std::copy(display.events, display.events + count, events);
      display.event_count = 0;
      display.events_waiting.store(false, std::memory_order_relaxed);
    }
    for (int i = 0; i < count; ++i) handle(events[i]);
  }
  // Keys from the terminal when the console reads it; and the console's
  // look takes a break request whatever the keys come from.
  while (console_open() && ::key_pressed()) {
    const std::uint8_t code = ::read_key();
    queue_push(screen.keys.keys, Key{code, code == key_code::none ? ::read_key() : std::uint8_t{0}});
  }
}

// ---- without a display thread -------------------------------------------
//
// A build without threads (the browser's) shows the frames and takes the
// window's events on the program's thread, when the program looks for keys.

struct OwnThreadWindow {
  bool open = false;
  std::int64_t next_frame_ns = 0;
  std::int64_t next_event_check_ns = 0;
  Snapshot* held = nullptr;  // the publisher's frame being shown
};

OwnThreadWindow own_thread;

void give_back_held() {
  if (own_thread.held != nullptr && display.publisher != nullptr) give_back_frame(*display.publisher, own_thread.held);
  own_thread.held = nullptr;
}

// The latest frame the publisher completed, at the display's pace, and the
// window's events, at most once a millisecond.
void serve_window() {
  const std::int64_t now = monotonic_ns();
  if (display.publisher != nullptr && now >= own_thread.next_frame_ns) {
    if (Snapshot* s = take_frame(*display.publisher)) {
      display.window->show(&s->frame.pixels[0][0], display.palette);
      give_back_held();
      own_thread.held = s;
      own_thread.next_frame_ns = now + display.refresh_interval_ns;
    }
    want_frame(*display.publisher);
  }
  if (now < own_thread.next_event_check_ns) return;
  own_thread.next_event_check_ns = now + input_check_interval_ns;
  WindowEvent event;
  while (display.window->next_event(event, 0)) pass_on(event);
}

}  // namespace

void start_graphics(Window& window) {
  display.window = &window;
  for (int i = 0; i < 16; ++i) display.palette[i] = palette_rgb(static_cast<std::uint8_t>(i));
  if (threads_available) {
    display.thread = start_quiet_thread(display_thread);
    if (wait_for_answer(display.started) != 1) end_without_graphics();
  } else {
    if (!window.start()) end_without_graphics();
  }
  add_end_action(close_graphics);
}

void open_graphics() {
  frame_clear(frame, black);
  if (threads_available) {
    ask(Display::Request::open);
    if (wait_for_answer(display.opened) != 1) end_without_graphics();
  } else {
    if (!display.window->open(window_title, frame_width, frame_height)) end_without_graphics();
    display.refresh_interval_ns = display.window->refresh_interval_ns();
    own_thread.open = true;
  }
  show_frame(frame);
}

Frame& graphics_frame() { return frame; }

std::int16_t max_y() { return frame_height - 1; }

void set_background_color(std::uint8_t color) {
  (void)color;  // the frame's background is black from the start: the program asks for black
}

void set_draw_color(std::uint8_t color) { frame.draw_color = color; }

void show_frames_of(Publisher* publisher) {
  std::lock_guard lock(display.mutex);
  if (!threads_available) give_back_held();
  display.publisher = publisher;
}

void show_frame(const Frame& shown) {
  std::lock_guard lock(display.mutex);
  std::memcpy(display.own_frame->pixels, shown.pixels, sizeof shown.pixels);
  if (threads_available) {
    display.own_frame_new = true;
  } else if (own_thread.open) {
    give_back_held();
    display.window->show(&display.own_frame->pixels[0][0], display.palette);
  }
}

void close_graphics() {
  if (!threads_available && own_thread.open) {
    give_back_held();
    display.window->close();
    own_thread.open = false;
  }
  // The display thread ends the program itself only when a library exits
  // on it (Xlib on a fatal error): it cannot wait for itself.
  if (!display.thread.joinable() || display.thread.get_id() == std::this_thread::get_id()) return;
  ask(Display::Request::close);
  display.thread.join();
}

bool window_closed() { return display.closed.load(std::memory_order_relaxed); }

// The window's events are there to take at once; the console is looked at
// at most once a millisecond, which costs a system call.
bool ScreenKeys::key_pressed() {
  if (!threads_available && own_thread.open) serve_window();
  if (queue_has_code(screen.keys.keys)) return true;
  if (display.events_waiting.load(std::memory_order_acquire)) {
    gather_input();
    if (queue_has_code(screen.keys.keys)) return true;
  }
  const std::int64_t now = monotonic_ns();
  if (now < screen.next_input_check_ns) return false;
  screen.next_input_check_ns = now + input_check_interval_ns;
  gather_input();
  return queue_has_code(screen.keys.keys);
}

std::uint8_t ScreenKeys::read_key() {
  while (!queue_has_code(screen.keys.keys)) {
    gather_input();
    if (!queue_has_code(screen.keys.keys)) wait_for_input();
  }
  return queue_take_code(screen.keys.keys);
}

void ScreenKeys::wait_for_input() {
  if (!threads_available && own_thread.open) {
    WindowEvent event;
    if (display.window->next_event(event, idle_wait_ms)) pass_on(event);
  } else {
    std::unique_lock lock(display.mutex);
    display.changed.wait_for(lock, std::chrono::milliseconds(idle_wait_ms),
                             [] { return display.events_waiting.load(std::memory_order_relaxed); });
  }
  screen.next_input_check_ns = 0;
}
