/*
 * Splits one reading of the real-time clock into local time.
 */
#include "foundation/time_of_day.hpp"

#include <time.h>

TimeOfDay time_of_day() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // Division truncates: 999999999 ns gives 99, never 100.
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}
