// The desktop window of SDL: the largest whole-number scale of the picture
// that fits the desktop, shown at the display's refresh rate at most.
#pragma once

#include "foundation/window.hpp"

// The one window of the process.
Window& sdl_window();
