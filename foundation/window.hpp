// What the graphics screen needs from a desktop window: one picture of
// palette colours shown at a whole-number scale, and the window's events as
// plain records.  platform/sdl has the window of SDL.
#pragma once

#include <cstdint>

#include "foundation/keys.hpp"

// A key pressed in the window, named without the window system's codes.
struct WindowKeyEvent {
  enum class Kind : std::uint8_t { other, character, escape, enter, backspace, tab, function, navigation };
  Kind kind = Kind::other;
  char character = 0;  // Kind::character: the key's letter (lower case) or digit, other keys 0
  int function = 0;    // Kind::function: 1 ... 12
  Navigation navigation = Navigation::home;  // Kind::navigation
  bool shift = false, ctrl = false, alt = false;
};

struct WindowEvent {
  enum class Kind : std::uint8_t { none, closed, exposed, key, text };
  Kind kind = Kind::none;
  WindowKeyEvent key;  // Kind::key
  char text[32] = {};  // Kind::text: the characters a key typed, UTF-8, 0-terminated
};

class Window {
 public:
  virtual ~Window() = default;
  // False when there is no display to open a window on.  Asked first, and
  // from the thread that then opens the window and uses it.
  virtual bool start() = 0;
  // False when the window cannot be made.
  virtual bool open(const char* title, int width, int height) = 0;
  // How often the display shows a new picture.
  virtual std::int64_t refresh_interval_ns() = 0;
  // Shows `width` x `height` palette indices, row after row; `palette` holds
  // the 0xRRGGBB colour of each index.
  virtual void show(const std::uint8_t* indices, const std::uint32_t* palette) = 0;
  // The next event, waiting at most `timeout_ms` (0: only what is there);
  // false when none came.
  virtual bool next_event(WindowEvent& event, int timeout_ms) = 0;
  virtual void close() = 0;
};
