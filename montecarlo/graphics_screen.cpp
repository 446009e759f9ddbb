#include "montecarlo/graphics_screen.hpp"

#include <chrono>
#include <thread>

#include "foundation/console.hpp"
#include "foundation/monotonic_clock.hpp"
#include "foundation/runtime_error.hpp"
#include "foundation/window.hpp"
#include "foundation/window_keys.hpp"

namespace {

const char* const window_title = "pi_montecarlo - liczba pi metoda Monte Carlo";
const char* const no_graphics_message = "Grafika nie zostala zainicjowana: brak ekranu graficznego.";

// Real input is looked for at most this often.
constexpr std::int64_t input_check_interval_ns = 1000000;
// How long a wait for input sleeps at most before it looks again.
constexpr int wait_ms = 10;

struct Screen {
  Window* window = nullptr;  // while open
  bool closed = false;
  std::int64_t present_interval_ns = 1000000000 / 60;
  bool stale = true;  // the frame may differ from what the window shows
  std::int64_t next_present_ns = 0;
  std::int64_t next_input_check_ns = 0;
  WindowKeys keys;  // from the window and the terminal, in the order they came
  std::uint32_t palette[16];
};

Screen screen;
Frame frame;

// Ctrl-C in the window is the break key, as in the terminal.
[[noreturn]] void break_program() {
  press_break();
  key_pressed();  // the console's next operation takes the break
  end_program(255);
}

void handle(const WindowEvent& event) {
  switch (event.kind) {
    case WindowEvent::Kind::closed:
      screen.closed = true;
      break;
    case WindowEvent::Kind::exposed:
      screen.stale = true;  // exposed, resized: show the frame again
      screen.next_present_ns = 0;
      break;
    case WindowEvent::Kind::key:
      if (!window_key_down(screen.keys, event.key)) break_program();
      break;
    case WindowEvent::Kind::text:
      window_text(screen.keys, event.text);
      break;
    case WindowEvent::Kind::none:
      break;
  }
}

void gather_input() {
  if (screen.window != nullptr) {
    WindowEvent event;
    while (screen.window->next_event(event, 0)) handle(event);
  }
  // Keys from the terminal when the console reads it; and the console's
  // look takes a break request whatever the keys come from.
  while (::key_pressed()) {
    const std::uint8_t code = ::read_key();
    queue_push(screen.keys.keys, Key{code, code == key_code::none ? ::read_key() : std::uint8_t{0}});
  }
}

void present(const Frame& shown) {
  screen.stale = false;
  screen.window->show(&shown.pixels[0][0], screen.palette);
}

}  // namespace

bool open_graphics(Window& window) {
  frame_clear(frame, black);
  if (!window.open(window_title, frame_width, frame_height)) return false;
  screen.window = &window;
  screen.present_interval_ns = window.refresh_interval_ns();
  for (int i = 0; i < 16; ++i) screen.palette[i] = palette_rgb(static_cast<std::uint8_t>(i));
  add_end_action(close_graphics);
  present(frame);
  return true;
}

Frame& graphics_frame() { return frame; }

std::int16_t max_y() { return frame_height - 1; }

void set_background_color(std::uint8_t color) {
  if (screen.window == nullptr) {
    write_line(no_graphics_message);
    end_program(1);
  }
  (void)color;  // the frame's background is black from the start: the program asks for black
}

void set_draw_color(std::uint8_t color) { frame.draw_color = color; }

void present_if_due() {
  if (screen.window == nullptr) return;
  screen.stale = true;  // asked while the frame is being drawn
  const std::int64_t now = monotonic_ns();
  if (now < screen.next_present_ns) return;
  screen.next_present_ns = now + screen.present_interval_ns;
  present(frame);
}

void show_frame(const Frame& shown) {
  if (screen.window != nullptr) present(shown);
}

std::int64_t present_interval_ns() { return screen.present_interval_ns; }

void close_graphics() {
  if (screen.window == nullptr) return;
  screen.window->close();
  screen.window = nullptr;
}

bool window_closed() { return screen.closed; }

bool ScreenKeys::key_pressed() {
  if (queue_has_code(screen.keys.keys)) return true;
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

// Nothing is drawn while the program waits: the window is shown again only
// when it needs it.
void ScreenKeys::wait_for_input() {
  if (screen.window != nullptr) {
    if (screen.stale) present(frame);
    WindowEvent event;
    if (screen.window->next_event(event, wait_ms)) handle(event);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
  }
  screen.next_input_check_ns = 0;
}
