/*
 * Lets the program use the page's Module.piHost object and ties the end of the program to it.
 * Plain calls return at once, while the waits and the yield suspend the C++ stack until the page
 * resumes it. A static initializer registers end_run as the program's exit before main starts, and
 * pi_end_program leads a normal return from main into end_program.
 */
#include "platform/web/page.hpp"

#include <emscripten.h>

#include "foundation/runtime_error.hpp"

// clang-format off
EM_JS(void, pi_page_write, (const char* bytes, int length), {
  Module.piHost.write(HEAPU8.slice(bytes, bytes + length));
});
EM_ASYNC_JS(void, pi_page_wait_for_input, (int ms), {
  await Module.piHost.waitForInput(ms);
});
EM_JS(int, pi_page_take_input, (), {
  return Module.piHost.takeInput();
});
EM_JS(int, pi_page_take_break, (), {
  return Module.piHost.takeBreak() ? 1 : 0;
});
EM_ASYNC_JS(void, pi_page_wait_for_window_event, (int ms), {
  await Module.piHost.waitForWindowEvent(ms);
});
// The name is cut to capacity - 1 bytes and always closed with a zero, which the string
// comparisons in window.cpp rely on. With no event waiting, neither output is touched.
EM_JS(int, pi_page_take_window_event, (char* key, int capacity, int* modifiers), {
  const event = Module.piHost.takeWindowEvent();
  if (!event) return 0;
  stringToUTF8(event.key, key, capacity);
  HEAP32[modifiers >> 2] = (event.ctrl ? 1 : 0) | (event.alt ? 2 : 0) | (event.shift ? 4 : 0);
  return 1;
});
// Only the address crosses, not a copy, and no length goes with it: width * height * 4 bytes must
// be readable there.
EM_JS(void, pi_page_present, (const std::uint8_t* rgba, int width, int height), {
  Module.piHost.present(rgba, width, height);
});
EM_ASYNC_JS(void, pi_page_yield, (), {
  await Module.piHost.yieldNow();
});
EM_JS(int, pi_page_tone_on, (double hz), {
  return Module.piHost.toneOn(hz) ? 1 : 0;
});
EM_JS(void, pi_page_tone_off, (), {
  Module.piHost.toneOff();
});
EM_JS(double, pi_page_now_ms, (), {
  return Module.piHost.now();
});
// A double, because window.cpp multiplies it by 1000000 to get nanoseconds: 16.5 becomes 16500000,
// where an int would lose the half.
EM_JS(double, pi_page_frame_interval_ms, (), {
  return Module.piHost.frameIntervalMs();
});
// The address divided by 4 is the HEAP32 index of the first of four adjacent ints, in the order
// that time_of_day unpacks them.
EM_JS(void, pi_page_time_of_day, (int* fields), {
  const t = Module.piHost.timeOfDay();
  HEAP32[fields >> 2] = t.hour;
  HEAP32[(fields >> 2) + 1] = t.minute;
  HEAP32[(fields >> 2) + 2] = t.second;
  HEAP32[(fields >> 2) + 3] = t.hundredths;
});
EM_JS(void, pi_page_ended, (int code), {
  Module.piHost.ended(code);
});
// A wait that never ends: the module's stack is put aside for good, and the
// page goes on without it.
EM_ASYNC_JS(void, pi_page_stop, (), {
  await new Promise(() => {});
});
// clang-format on

namespace web_page {

void write(const char* bytes, int length) { pi_page_write(bytes, length); }
void wait_for_input(int ms) { pi_page_wait_for_input(ms); }
int take_input() { return pi_page_take_input(); }
bool take_break() { return pi_page_take_break() != 0; }
void wait_for_window_event(int ms) { pi_page_wait_for_window_event(ms); }

// The bits are 1 for Ctrl, 2 for Alt and 4 for Shift, so Alt with Shift arrives as 6.
bool take_window_event(KeyEvent& event) {
  int modifiers = 0;
  if (pi_page_take_window_event(event.key, sizeof event.key, &modifiers) == 0) return false;
  event.ctrl = (modifiers & 1) != 0;
  event.alt = (modifiers & 2) != 0;
  event.shift = (modifiers & 4) != 0;
  return true;
}

void present(const std::uint8_t* rgba, int width, int height) { pi_page_present(rgba, width, height); }
void yield() { pi_page_yield(); }
bool tone_on(double hz) { return pi_page_tone_on(hz) != 0; }
void tone_off() { pi_page_tone_off(); }
double now_ms() { return pi_page_now_ms(); }
double frame_interval_ms() { return pi_page_frame_interval_ms(); }

void time_of_day(int& hour, int& minute, int& second, int& hundredths) {
  int fields[4] = {};
  pi_page_time_of_day(fields);
  hour = fields[0];
  minute = fields[1];
  second = fields[2];
  hundredths = fields[3];
}

// The page must be told first, since nothing after pi_page_stop runs: its promise never settles.
// That is also what makes the [[noreturn]] promise and the unreachable mark below hold.
void end_run(int code) {
  pi_page_ended(code);
  pi_page_stop();
  __builtin_unreachable();
}

}  // namespace web_page

namespace {

// Every end of the program (the end actions have run) goes to the page.
[[maybe_unused]] const bool exit_set = (set_program_exit(web_page::end_run), true);

}  // namespace

// The page calls this when main has returned: the same end as the C
// library's exit gives on Linux, the end actions first.
extern "C" EMSCRIPTEN_KEEPALIVE void pi_end_program(int code) { end_program(code); }
