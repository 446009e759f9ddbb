// The page that runs a program in a browser (web/page.js) offers it a small
// set of calls, `piHost`; these are their C++ faces.  The waits return to the
// page while they wait (Asyncify), so that the page goes on drawing and
// taking keys.
#pragma once

#include <cstdint>

namespace web_host {

// Terminal output, as bytes a Linux terminal would get.
void write(const char* bytes, int length);
void write_error(const char* bytes, int length);
// Waits at most `ms` (-1: without end) for a typed byte or a break request.
void wait_for_input(int ms);
// The next typed byte, or no_input when none waits.
constexpr int no_input = -1;
int take_input();
// True once after Ctrl-C was typed, the break key.
bool take_break();
// The graphics window: waits at most `ms` for an event; takes the next one
// into the fields below, false when none waits.
void wait_for_window_event(int ms);
struct KeyEvent {
  char key[24];  // the browser's KeyboardEvent.key, UTF-8
  bool ctrl, alt, shift;
};
bool take_window_event(KeyEvent& event);
// Shows a frame of palette indices and gives the page a moment to draw it.
void present(const std::uint8_t* indices, int width, int height);
void yield();
bool tone_on(double hz);
void tone_off();
double now_ms();
// The time of day the page gives the program (a fixed one when the page was
// asked for a fixed seed).
void time_of_day(int& hour, int& minute, int& second, int& hundredths);
// The run has ended with `code`.
void ended(int code);

}  // namespace web_host
