// A program on a Linux desktop sounds its tones and shows its window through SDL.
#include "platform/host.hpp"

#include "platform/sdl/tone.hpp"
#include "platform/sdl/window.hpp"

Speaker& host_speaker() { return sdl_speaker(); }
Window& host_window() { return sdl_window(); }
