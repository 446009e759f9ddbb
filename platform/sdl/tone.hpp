// The speaker as a square-wave tone on the computer's audio device (SDL).
#pragma once

#include "foundation/speaker.hpp"

// The one speaker of the process; its device is opened at the first tone.
Speaker& sdl_speaker();
