// Keeps standard error off the screen for a while: the audio and video back
// ends of SDL write complaints there while they look for a device.
#pragma once

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};
