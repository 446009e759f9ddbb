// The page that runs a program in a browser (web/page.js) offers it a small
// set of calls, `piHost`; these are their C++ faces.  The waits return to the
// page while they wait (Asyncify), so that the page goes on drawing and
// taking keys.
#pragma once

#include <cstdint>

namespace web_page {

// Terminal output, as bytes a Linux terminal would get.
void write(const char* bytes, int length);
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
  char key[32];  // the browser's KeyboardEvent.key, UTF-8
  bool ctrl, alt, shift;
};
bool take_window_event(KeyEvent& event);
// Hands the page a picture of `width` x `height` pixels, four bytes each in
// the order red, green, blue, alpha, to draw at its next display refresh.
// The picture stays as it is until the next one.
void present(const std::uint8_t* rgba, int width, int height);
// Gives the page a moment, as short as the browser allows, to draw and to
// take keys.
void yield();

bool tone_on(double hz);
void tone_off();
double now_ms();
// How often the display shows a new picture.
double frame_interval_ms();
// The time of day the page gives the program (a fixed one when the page was
// asked for a fixed seed).
void time_of_day(int& hour, int& minute, int& second, int& hundredths);

// The program has ended with `code`: the page is told, and the program's
// module stays where it is, never to run again.
[[noreturn]] void end_run(int code);

}  // namespace web_page
