// The speaker of a program in a browser page.
#pragma once

#include "foundation/speaker.hpp"

Speaker& web_speaker();
