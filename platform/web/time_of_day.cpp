// The time of day of a program in a browser: the page's clock, or the fixed
// time it was asked for.
#include "foundation/time_of_day.hpp"

#include "platform/web/host.hpp"

TimeOfDay time_of_day() {
  TimeOfDay t;
  web_host::time_of_day(t.hour, t.minute, t.second, t.hundredths);
  return t;
}
