// The local time of day, as the PC's clock gives it: to hundredths of a second.
#pragma once

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The system's side is in platform/posix/time_of_day.cpp.
TimeOfDay time_of_day();
