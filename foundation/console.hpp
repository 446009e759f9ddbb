// The text console and keyboard the programs talk to: an 80 x 25 screen of
// PC character codes with a window, line input and key reading.
//
// On a terminal the screen is drawn on the terminal's normal screen and its
// modes are restored at every end.  When standard input or output is not a
// terminal the programs still work: output is the plain text written, and
// input is a script of key presses read one after another; at its end the
// program ends with exit code 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Terminal;
class Speaker;

// The start of every program: the floating-point settings, then the console
// on `terminal`.  Without a speaker, sound rings the terminal's bell.
void start_program(Terminal& terminal, Speaker* speaker = nullptr);

// The console alone, for its tests: opened on a terminal, and closed (at an
// end of the program, or by the test) with everything it held forgotten.
void open_console(Terminal& terminal, Speaker* speaker);
void close_console();

// True when keys come from a terminal rather than from a script.
bool keys_from_terminal();
// True while the console is open (a program's parts run without it in their
// tests and benchmarks).
bool console_open();
// The break key pressed elsewhere (the graphics window): it takes effect at
// the next console operation.
void press_break();
// SIGTERM and SIGHUP, too, take effect at the next console operation: the
// end actions run (the program's log gets what it has), then the signal
// ends the program.  One that no console operation takes within
// `grace_seconds` ends it at once (Terminal::defer_end_signals).
void defer_end_signals(unsigned grace_seconds);

void clear_screen();
void set_text_color(int color);
void set_window(int x1, int y1, int x2, int y2);
void write_text(std::string_view text);  // PC character codes
void write_line();                       // CR LF
void write_line(std::string_view text);  // the text, then CR LF
std::string read_line();
std::uint8_t read_key();
bool key_pressed();
void sound(unsigned hz);
void no_sound();
void delay(unsigned ms);
void flush_type_ahead();
