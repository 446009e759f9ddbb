// The time of day of a program in a browser: the page's clock, or the fixed
// time it was asked for.
#include "foundation/time_of_day.hpp"

#include "platform/web/page.hpp"

TimeOfDay time_of_day() {
  TimeOfDay t;
  web_page::time_of_day(t.hour, t.minute, t.second, t.hundredths);
  return t;
}
