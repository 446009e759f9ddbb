// What the console's sound needs from a speaker.  platform/sdl has a tone on
// the computer's audio device; a program without one has the terminal's bell.
#pragma once

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Starts a square-wave tone; false when there is no device to sound it.
  virtual bool tone_on(double hz) = 0;
  virtual void tone_off() = 0;
  virtual void close() = 0;
};
