// The terminal of a Unix system: standard input and output, termios, the
// signals of the break key, suspending, resizing and ending.
#pragma once

#include "foundation/terminal.hpp"

// The one terminal of the process.
Terminal& posix_terminal(TerminalUse use = TerminalUse::screen);
