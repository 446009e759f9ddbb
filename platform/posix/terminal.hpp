// The terminal of a Unix system: standard input and output, termios, the
// signals of the break key, suspending, resizing and ending.
#pragma once

#include "foundation/terminal.hpp"

// How a program uses its terminal.
enum class TerminalUse {
  screen,  // the text programs: their screen and their keys
  // A program with a window of its own: keys from the terminal while it is
  // the terminal's foreground job, and its few lines as plain text.  In the
  // background (started with &, or sent there) it leaves the terminal alone
  // and is never stopped for it.
  keys_beside_a_window,
};

// The one terminal of the process.
Terminal& posix_terminal(TerminalUse use = TerminalUse::screen);
