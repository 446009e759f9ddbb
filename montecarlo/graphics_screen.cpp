#include "montecarlo/graphics_screen.hpp"

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "foundation/console.hpp"
#include "foundation/cp437.hpp"
#include "foundation/monotonic_clock.hpp"
#include "foundation/quiet_stderr.hpp"
#include "foundation/runtime_error.hpp"

namespace {

const char* const window_title = "pi_montecarlo - liczba pi metoda Monte Carlo";
const char* const no_graphics_message = "Grafika nie zostala zainicjowana: brak ekranu graficznego.";

struct Screen {
  bool open = false;
  bool closed = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::int64_t present_interval_ns = 1000000000 / 60;
  bool stale = true;  // the frame may differ from what the window shows
  std::int64_t next_present_ns = 0;
  std::int64_t next_input_check_ns = 0;
  bool terminal_keys = false;

  static constexpr int capacity = 64;
  std::uint8_t codes[capacity];
  int first = 0, count = 0;
};

Screen screen;
Frame frame;

void push_code(std::uint8_t code) {
  if (screen.count == Screen::capacity) return;
  screen.codes[(screen.first + screen.count) % Screen::capacity] = code;
  ++screen.count;
}

void push_scan(std::uint8_t scan) {
  push_code(0);
  push_code(scan);
}

// Ctrl-C in the window is the break key, as in the terminal.
[[noreturn]] void break_program() {
  raise(SIGINT);
  key_pressed();  // the console's next operation takes the break
  end_program(255);
}

int scan_code(SDL_Keycode key) {
  switch (key) {
    case SDLK_F1: case SDLK_F2: case SDLK_F3: case SDLK_F4: case SDLK_F5:
    case SDLK_F6: case SDLK_F7: case SDLK_F8: case SDLK_F9: case SDLK_F10:
      return 59 + static_cast<int>(key - SDLK_F1);
    case SDLK_F11: return 133;
    case SDLK_F12: return 134;
    case SDLK_HOME: return 71;
    case SDLK_UP: return 72;
    case SDLK_PAGEUP: return 73;
    case SDLK_LEFT: return 75;
    case SDLK_RIGHT: return 77;
    case SDLK_END: return 79;
    case SDLK_DOWN: return 80;
    case SDLK_PAGEDOWN: return 81;
    case SDLK_INSERT: return 82;
    case SDLK_DELETE: return 83;
    default: return -1;
  }
}

void key_down(const SDL_KeyboardEvent& event) {
  const SDL_Keycode key = event.keysym.sym;
  const bool control = (event.keysym.mod & KMOD_CTRL) != 0;
  if (control && key >= SDLK_a && key <= SDLK_z) {
    if (key == SDLK_c) break_program();
    push_code(static_cast<std::uint8_t>(key - SDLK_a + 1));
    return;
  }
  switch (key) {
    case SDLK_ESCAPE: return push_code(27);
    case SDLK_RETURN: case SDLK_KP_ENTER: return push_code(13);
    case SDLK_BACKSPACE: return push_code(8);
    case SDLK_TAB: return push_code(9);
    default: break;
  }
  const int scan = scan_code(key);
  if (scan >= 0) push_scan(static_cast<std::uint8_t>(scan));
  // Keys with a character come as text input.
}

void text_input(const char* text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  while (*bytes != 0) {
    char32_t c = *bytes;
    int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    c &= length == 1 ? 0x7F : length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07;
    for (int i = 1; i < length && bytes[i] != 0; ++i) c = (c << 6) | (bytes[i] & 0x3F);
    const int code = pc_code_of(c);
    if (code >= 0) push_code(static_cast<std::uint8_t>(code));
    for (int i = 0; i < length && *bytes != 0; ++i) ++bytes;
  }
}

void handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      screen.closed = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) screen.closed = true;
      screen.stale = true;  // exposed, resized: show the frame again
      screen.next_present_ns = 0;
      break;
    case SDL_KEYDOWN:
      key_down(event.key);
      break;
    case SDL_TEXTINPUT:
      text_input(event.text.text);
      break;
    default:
      break;
  }
}

void gather_input() {
  if (screen.open) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
  }
  if (screen.terminal_keys) {
    while (::key_pressed()) push_code(::read_key());
  }
}

void present() {
  screen.stale = false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(screen.texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < frame_height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(pixels) + y * pitch);
      for (int x = 0; x < frame_width; ++x) row[x] = 0xFF000000u | palette_rgb(frame.pixels[y][x]);
    }
    SDL_UnlockTexture(screen.texture);
  }
  SDL_RenderClear(screen.renderer);
  SDL_RenderCopy(screen.renderer, screen.texture, nullptr, nullptr);
  SDL_RenderPresent(screen.renderer);
}

// The video back ends SDL tries in turn complain on standard error (no
// Wayland here, no X display there).
bool start_video() {
  QuietStandardError quiet;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool is_no_display_driver(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

bool open_graphics() {
  frame_clear(frame, black);
  screen.terminal_keys = isatty(STDIN_FILENO) == 1;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!start_video()) return false;
  // Without a display SDL falls back to a driver that shows nothing; that is
  // a display only when the user asked for it by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (is_no_display_driver(driver) && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::max(1, std::min(usable.w / frame_width, usable.h / frame_height));
  }
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    screen.present_interval_ns = 1000000000 / mode.refresh_rate;
  }
  screen.window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, frame_width * scale,
                                   frame_height * scale, SDL_WINDOW_RESIZABLE);
  if (screen.window != nullptr) screen.renderer = SDL_CreateRenderer(screen.window, -1, 0);
  if (screen.renderer != nullptr) {
    screen.texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       frame_width, frame_height);
  }
  if (screen.texture == nullptr) {
    if (screen.renderer != nullptr) SDL_DestroyRenderer(screen.renderer);
    if (screen.window != nullptr) SDL_DestroyWindow(screen.window);
    screen.renderer = nullptr;
    screen.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_RenderSetLogicalSize(screen.renderer, frame_width, frame_height);
  SDL_RenderSetIntegerScale(screen.renderer, SDL_TRUE);
  SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
  SDL_StartTextInput();
  screen.open = true;
  add_end_action(close_graphics);
  present();
  return true;
}

Frame& graphics_frame() { return frame; }

std::int16_t max_y() { return frame_height - 1; }

void set_background_color(std::uint8_t colour) {
  if (!screen.open) {
    write_line(no_graphics_message);
    end_program(1);
  }
  (void)colour;  // the frame's background is black from the start: the program asks for black
}

void set_draw_color(std::uint8_t colour) { frame.draw_color = colour; }

void present_if_due() {
  if (!screen.open) return;
  screen.stale = true;  // asked while the frame is being drawn
  const std::int64_t now = monotonic_ns();
  if (now < screen.next_present_ns) return;
  screen.next_present_ns = now + screen.present_interval_ns;
  present();
}

void close_graphics() {
  if (!screen.open) return;
  screen.open = false;
  SDL_DestroyTexture(screen.texture);
  SDL_DestroyRenderer(screen.renderer);
  SDL_DestroyWindow(screen.window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool window_closed() { return screen.closed; }

bool ScreenKeys::key_pressed() {
  if (screen.count > 0) return true;
  const std::int64_t now = monotonic_ns();
  if (now < screen.next_input_check_ns) return false;
  screen.next_input_check_ns = now + 1000000;
  gather_input();
  return screen.count > 0;
}

std::uint8_t ScreenKeys::read_key() {
  while (screen.count == 0) {
    gather_input();
    if (screen.count == 0) wait_for_input();
  }
  const std::uint8_t code = screen.codes[screen.first];
  screen.first = (screen.first + 1) % Screen::capacity;
  --screen.count;
  return code;
}

// Nothing is drawn while the program waits: the window is shown again only
// when it needs it.
void ScreenKeys::wait_for_input() {
  if (screen.open && screen.stale) present();
  if (screen.open) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 10)) handle(event);
  } else {
    usleep(10000);
  }
  screen.next_input_check_ns = 0;
}
