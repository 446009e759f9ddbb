// The back ends a program runs on, as the build chose them: on Linux the
// terminal of the system (platform/posix) and SDL's audio and window
// (platform/sdl); in a browser the page's terminal, speaker and canvas
// (platform/web).  A program's main takes its back ends from here, so the
// same main sequence builds for both.
#pragma once

#include "foundation/speaker.hpp"
#include "foundation/terminal.hpp"
#include "foundation/translation.hpp"
#include "foundation/window.hpp"

// The one terminal of the program (CMake: host_terminal).
Terminal& host_terminal(TerminalUse use = TerminalUse::screen);
// The user's language: how the Polish texts are translated, for
// set_translation (CMake: host_terminal).
Translation host_translation();
// The speaker and the graphics window (CMake: host_desktop).
Speaker& host_speaker();
Window& host_window();
