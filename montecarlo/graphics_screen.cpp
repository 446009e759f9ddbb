// The program's side of the graphics screen: starting, opening and closing
// the window, and the keys.  The window's side is in the design the build
// chose (screen_window.hpp).
#include "montecarlo/graphics_screen.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "foundation/console.hpp"
#include "foundation/monotonic_clock.hpp"
#include "foundation/runtime_error.hpp"
#include "foundation/translation.hpp"
#include "montecarlo/screen_window.hpp"

namespace {

const char* const window_title = polish_text("pi_montecarlo - liczba pi metoda Monte Carlo");
const char* const no_graphics_message =
    polish_text("pi_montecarlo: Grafika nie zostala zainicjowana: brak ekranu graficznego.");

// Real input is looked for at most this often; a wait for input lasts at
// most this long.
constexpr std::int64_t input_check_interval_ns = 1000000;
constexpr int idle_wait_ms = 10;

[[noreturn]] void end_without_graphics(GraphicsScreen& screen) {
  close_window(*screen.window);
  run_end_actions();  // the terminal as it was, before the message
  std::fprintf(stderr, "%s\n", translated(no_graphics_message));
  end_program(1);
}

// Ctrl-C in the window is the break key, as in the terminal.
[[noreturn]] void break_program() {
  press_break();
  key_pressed();  // the console's next operation takes the break
  end_program(255);
}

void handle(GraphicsScreen& screen, const WindowEvent& event) {
  switch (event.kind) {
    case WindowEvent::Kind::closed:
      screen.closed = true;
      break;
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

// The window's keys one look at a time.  The window's side may take several
// keys from the window system at once, typed far apart, when it has been
// busy (showing a frame takes long on a slow machine); the sampling, which
// looks far more often, would have seen them one by one, and would not
// discard the second as typed together with the first (poll_key).
void gather_window_events(GraphicsScreen& screen) {
  const int waiting = screen.keys.keys.count;
  WindowEvent event;
  while (screen.keys.keys.count == waiting && take_window_events(*screen.window, &event, 1) == 1) {
    handle(screen, event);
  }
}

void gather_input(GraphicsScreen& screen) {
  gather_window_events(screen);
  // Keys from the terminal when the console reads it; and the console's
  // look takes a break request whatever the keys come from.
  while (console_open() && ::key_pressed()) {
    const std::uint8_t code = ::read_key();
    queue_push(screen.keys.keys, Key{code, code == key_code::none ? ::read_key() : std::uint8_t{0}});
  }
}

}  // namespace

void start_graphics(GraphicsScreen& screen, Window& window) {
  for (int i = 0; i < 16; ++i) screen.palette[i] = palette_rgb(static_cast<std::uint8_t>(i));
  screen.window = make_screen_window(window, screen.palette);
  if (!start_window(*screen.window)) end_without_graphics(screen);
}

void open_graphics(GraphicsScreen& screen) {
  if (!open_window(*screen.window, translated(window_title))) end_without_graphics(screen);
  Frame empty;
  frame_clear(empty, black);
  show_frame(screen, empty);
}

std::int16_t max_y(const GraphicsScreen&) { return frame_height - 1; }

void show_frames_of(GraphicsScreen& screen, Publisher* publisher) { show_frames_of(*screen.window, publisher); }

void show_frame(GraphicsScreen& screen, const Frame& frame) { show_frame(*screen.window, frame); }

void queue_event(WindowEventQueue& queue, const WindowEvent& event) {
  if (queue.count < WindowEventQueue::capacity) {
    queue.events[queue.count++] = event;
  } else if (event.kind == WindowEvent::Kind::closed) {
    queue.events[WindowEventQueue::capacity - 1] = event;
  }
}

int take_events(WindowEventQueue& queue, WindowEvent* out, int capacity) {
  const int count = std::min(queue.count, capacity);
  std::copy(queue.events, queue.events + count, out);
  std::copy(queue.events + count, queue.events + queue.count, queue.events);
  queue.count -= count;
  return count;
}

void close_graphics(GraphicsScreen& screen) {
  if (screen.window != nullptr) close_window(*screen.window);
}

// The window's events are there to take at once; the console is looked at
// at most once a millisecond, which costs a system call.
bool ScreenKeys::key_pressed() {
  if (queue_has_code(screen.keys.keys)) return true;
  // The codes just read were all this look had: new input waits for the
  // next one.
  if (std::exchange(screen.look_has_read, false)) return false;
  if (window_events_waiting(*screen.window)) {
    gather_window_events(screen);
    if (queue_has_code(screen.keys.keys)) return true;
  }
  const std::int64_t now = monotonic_ns();
  if (now < screen.next_input_check_ns) return false;
  screen.next_input_check_ns = now + input_check_interval_ns;
  gather_input(screen);
  return queue_has_code(screen.keys.keys);
}

std::uint8_t ScreenKeys::read_key() {
  while (!queue_has_code(screen.keys.keys)) {
    gather_input(screen);
    if (!queue_has_code(screen.keys.keys)) wait_for_input();
  }
  screen.look_has_read = true;
  return queue_take_code(screen.keys.keys);
}

void ScreenKeys::wait_for_input() {
  wait_for_window_event(*screen.window, idle_wait_ms);
  screen.next_input_check_ns = 0;
}
