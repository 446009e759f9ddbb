// The graphics window of a program in a browser page: its canvas.
#pragma once

#include "foundation/window.hpp"

Window& web_window();
