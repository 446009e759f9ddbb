// The terminal of a program in a browser page.
#pragma once

#include "foundation/terminal.hpp"

// The one terminal of the page's program.
Terminal& web_terminal();
