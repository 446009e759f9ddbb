#include "platform/sdl/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/posix/quiet_stderr.hpp"

namespace {

// The video back ends SDL tries in turn complain on standard error (no
// Wayland here, no X display there).
bool start_video() {
  QuietStandardError quiet;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool is_no_display_driver(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool navigation_of(SDL_Keycode key, Navigation& navigation) {
  switch (key) {
    case SDLK_HOME: navigation = Navigation::home; return true;
    case SDLK_UP: navigation = Navigation::up; return true;
    case SDLK_PAGEUP: navigation = Navigation::page_up; return true;
    case SDLK_LEFT: navigation = Navigation::left; return true;
    case SDLK_RIGHT: navigation = Navigation::right; return true;
    case SDLK_END: navigation = Navigation::end; return true;
    case SDLK_DOWN: navigation = Navigation::down; return true;
    case SDLK_PAGEDOWN: navigation = Navigation::page_down; return true;
    case SDLK_INSERT: navigation = Navigation::insert; return true;
    case SDLK_DELETE: navigation = Navigation::del; return true;
    default: return false;
  }
}

WindowKeyEvent key_event(const SDL_Keysym& keysym) {
  using Kind = WindowKeyEvent::Kind;
  WindowKeyEvent e;
  const SDL_Keycode key = keysym.sym;
  e.shift = (keysym.mod & KMOD_SHIFT) != 0;
  e.ctrl = (keysym.mod & KMOD_CTRL) != 0;
  // Only the left Alt is Alt: the right one is AltGr, which types the
  // letters of national keyboards (the Polish a, l with their marks).
  e.alt = (keysym.mod & KMOD_LALT) != 0;
  if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) {
    e.kind = Kind::character;
    e.character = static_cast<char>(key);
  } else if (key >= SDLK_F1 && key <= SDLK_F12) {
    e.kind = Kind::function;
    e.function = static_cast<int>(key - SDLK_F1) + 1;
  } else if (navigation_of(key, e.navigation)) {
    e.kind = Kind::navigation;
  } else {
    switch (key) {
      case SDLK_ESCAPE: e.kind = Kind::escape; break;
      case SDLK_RETURN: case SDLK_KP_ENTER: e.kind = Kind::enter; break;
      case SDLK_BACKSPACE: e.kind = Kind::backspace; break;
      case SDLK_TAB: e.kind = Kind::tab; break;
      default: e.kind = Kind::other; break;
    }
  }
  return e;
}

bool translate(const SDL_Event& in, WindowEvent& out) {
  out = WindowEvent{};
  switch (in.type) {
    case SDL_QUIT:
      out.kind = WindowEvent::Kind::closed;
      return true;
    case SDL_WINDOWEVENT:
      out.kind = in.window.event == SDL_WINDOWEVENT_CLOSE ? WindowEvent::Kind::closed : WindowEvent::Kind::exposed;
      return true;
    case SDL_KEYDOWN:
      out.kind = WindowEvent::Kind::key;
      out.key = key_event(in.key.keysym);
      return true;
    case SDL_TEXTINPUT:
      out.kind = WindowEvent::Kind::text;
      std::memcpy(out.text, in.text.text, std::min(sizeof out.text, sizeof in.text.text));
      out.text[sizeof out.text - 1] = 0;
      return true;
    default:
      return false;
  }
}

class SdlWindow final : public Window {
 public:
  bool start() override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    bool started = start_video();
    // Without a display SDL falls back to a driver that shows nothing; that is
    // a display only when the user asked for it by name.
    const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (is_no_display_driver(driver) && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) started = false;
    if (!started) SDL_Quit();  // see close()
    return started;
  }

  bool open(const char* title, int width, int height) override {
    width_ = width;
    height_ = height;
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = std::max(1, std::min(usable.w / width, usable.h / height));
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
      refresh_interval_ns_ = 1000000000 / mode.refresh_rate;
    }
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale, height * scale,
                               SDL_WINDOW_RESIZABLE);
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr) {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (texture_ == nullptr) {
      if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
      if (window_ != nullptr) SDL_DestroyWindow(window_);
      renderer_ = nullptr;
      window_ = nullptr;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    SDL_RenderSetLogicalSize(renderer_, width, height);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_StartTextInput();
    return true;
  }

  std::int64_t refresh_interval_ns() override { return refresh_interval_ns_; }

  void show(const std::uint8_t* indices, const std::uint32_t* palette) override {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(pixels) + y * pitch);
        const std::uint8_t* from = indices + static_cast<std::ptrdiff_t>(y) * width_;
        for (int x = 0; x < width_; ++x) row[x] = 0xFF000000u | palette[from[x] & 15];
      }
      SDL_UnlockTexture(texture_);
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Waits by polling. SDL's own wait wakes itself with an X event sent to the
  // window over a second connection; the server may take that event only
  // after the window is gone, and Xlib then ends the program with a fatal
  // error when SDL shuts down.
  bool next_event(WindowEvent& event, int timeout_ms) override {
    const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(timeout_ms, 0));
    for (;;) {
      SDL_Event in;
      while (SDL_PollEvent(&in)) {
        if (translate(in, event)) return true;
      }
      if (SDL_GetTicks64() >= deadline) return false;
      SDL_Delay(1);
    }
  }

  void close() override {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL keeps its messages per thread until it is shut down entirely.
    if (SDL_WasInit(0) == 0) SDL_Quit();
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  std::int64_t refresh_interval_ns_ = 1000000000 / 60;
};

}  // namespace

Window& sdl_window() {
  static SdlWindow window;
  return window;
}
