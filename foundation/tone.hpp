// A speaker tone through the computer's audio device, where there is one.
#pragma once

// Starts a square-wave tone; false when no audio device can be opened.
bool tone_on(double hz);
void tone_off();
void tone_close();
