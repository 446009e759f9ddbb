// The keys of a desktop window as the codes a PC keyboard gives
// (foundation/keys.hpp), the same as the terminal's key decoder gives for the
// same keys.
#pragma once

#include "foundation/key_queue.hpp"
#include "foundation/window.hpp"

struct WindowKeys {
  KeyQueue keys;
  // The window's text that comes with a key already turned into a code (Alt
  // or Ctrl with a letter) is not typed a second time.
  bool text_taken = false;
};

// A key pressed; false for Ctrl-C, the break key, which queues nothing.
bool window_key_down(WindowKeys& keys, const WindowKeyEvent& event);
// The characters a key typed (UTF-8).
void window_text(WindowKeys& keys, const char* text);
