/*
 * Joins the C++ functions of web_host to the page's Module.piHost object. The EM_JS bodies are
 * JavaScript that runs at once and returns; the EM_ASYNC_JS ones suspend the C++ stack until the
 * page's promise settles. Pointers cross as byte addresses into the module's memory, which the
 * scripts read and write through HEAPU8 and HEAP32. A wait returns no result, so a caller learns
 * what arrived from the matching take call.
 */
#include "platform/web/host.hpp"

#include <emscripten.h>

#include <cstring>

// clang-format off
EM_JS(void, pi_host_write, (const char* bytes, int length), {
  Module.piHost.write(HEAPU8.slice(bytes, bytes + length));
});
// The page receives a string here, not bytes: UTF8ArrayToString decodes the range and ends early
// at a zero byte.
EM_JS(void, pi_host_write_error, (const char* bytes, int length), {
  Module.piHost.writeError(UTF8ArrayToString(HEAPU8.subarray(bytes, bytes + length)));
});
EM_ASYNC_JS(void, pi_host_wait_for_input, (int ms), {
  await Module.piHost.waitForInput(ms);
});
EM_JS(int, pi_host_take_input, (), {
  return Module.piHost.takeInput();
});
EM_JS(int, pi_host_take_break, (), {
  return Module.piHost.takeBreak() ? 1 : 0;
});
EM_ASYNC_JS(void, pi_host_wait_for_window_event, (int ms), {
  await Module.piHost.waitForWindowEvent(ms);
});
// Returns 0 before writing anything when no event waits. The capacity includes the closing zero,
// so a longer name is cut to fit. HEAP32 counts in ints, hence the shift of the address by 2.
EM_JS(int, pi_host_take_window_event, (char* key, int capacity, int* modifiers), {
  const event = Module.piHost.takeWindowEvent();
  if (!event) return 0;
  stringToUTF8(event.key, key, capacity);
  HEAP32[modifiers >> 2] = (event.ctrl ? 1 : 0) | (event.alt ? 2 : 0) | (event.shift ? 4 : 0);
  return 1;
});
EM_JS(void, pi_host_present, (const std::uint8_t* indices, int width, int height), {
  Module.piHost.present(indices, width, height);
});
EM_ASYNC_JS(void, pi_host_yield, (), {
  await Module.piHost.yieldNow();
});
EM_JS(int, pi_host_tone_on, (double hz), {
  return Module.piHost.toneOn(hz) ? 1 : 0;
});
EM_JS(void, pi_host_tone_off, (), {
  Module.piHost.toneOff();
});
EM_JS(double, pi_host_now_ms, (), {
  return Module.piHost.now();
});
// Writes four ints in a row; their order must match the reading in time_of_day below.
EM_JS(void, pi_host_time_of_day, (int* fields), {
  const t = Module.piHost.timeOfDay();
  HEAP32[fields >> 2] = t.hour;
  HEAP32[(fields >> 2) + 1] = t.minute;
  HEAP32[(fields >> 2) + 2] = t.second;
  HEAP32[(fields >> 2) + 3] = t.hundredths;
});
EM_JS(void, pi_host_ended, (int code), {
  Module.piHost.ended(code);
});
// clang-format on

namespace web_host {

void write(const char* bytes, int length) { pi_host_write(bytes, length); }
void write_error(const char* bytes, int length) { pi_host_write_error(bytes, length); }
void wait_for_input(int ms) { pi_host_wait_for_input(ms); }
int take_input() { return pi_host_take_input(); }
bool take_break() { return pi_host_take_break() != 0; }
void wait_for_window_event(int ms) { pi_host_wait_for_window_event(ms); }

// Unpacks the modifier bits set by the script: Ctrl with Shift arrives as 1 + 4 = 5. On false the
// event keeps its old contents.
bool take_window_event(KeyEvent& event) {
  int modifiers = 0;
  if (pi_host_take_window_event(event.key, sizeof event.key, &modifiers) == 0) return false;
  event.ctrl = (modifiers & 1) != 0;
  event.alt = (modifiers & 2) != 0;
  event.shift = (modifiers & 4) != 0;
  return true;
}

void present(const std::uint8_t* indices, int width, int height) { pi_host_present(indices, width, height); }
void yield() { pi_host_yield(); }
bool tone_on(double hz) { return pi_host_tone_on(hz) != 0; }
void tone_off() { pi_host_tone_off(); }
double now_ms() { return pi_host_now_ms(); }

void time_of_day(int& hour, int& minute, int& second, int& hundredths) {
  int fields[4] = {};
  pi_host_time_of_day(fields);
  hour = fields[0];
  minute = fields[1];
  second = fields[2];
  hundredths = fields[3];
}

void ended(int code) { pi_host_ended(code); }

}  // namespace web_host
