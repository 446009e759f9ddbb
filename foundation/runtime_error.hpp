// The common run-time error report and the actions that run at every end of
// a program.
//
// A failure the programs do not handle themselves stops the program at once:
// "Runtime error NNN at XXXX:XXXX." and CR LF on the standard output, after
// the screen's text, with the terminal restored, and the error number as the
// exit code.  The place is the offset of the failing operation in the
// program's image, so the same fault in the same build always reports the
// same place.
#pragma once

#include <cstdint>
#include <string>

// Stops the program with run-time error `code`; the place is the caller's.
[[noreturn, gnu::noinline, gnu::cold]] void raise_runtime_error(int code);
[[noreturn, gnu::cold]] void raise_runtime_error_at(int code, const void* address);

// The offset of `address` from the start of the program's image.
std::uint32_t image_offset(const void* address);

// "Runtime error 205 at 0000:1A2B.\r\n"
std::string runtime_error_text(int code, std::uint32_t place);

// End actions restore what a program changed (the terminal, a window, a log).
// They run once each, the latest first, at a normal end, at a run-time error
// and on break; `run_end_actions` runs them now.
using EndAction = void (*)();
void add_end_action(EndAction action);
void run_end_actions();

// Emergency actions run when a signal ends the program (SIGTERM, SIGHUP, a
// crash): they may only do what a signal handler may (write, close).
void add_emergency_action(EndAction action);
void run_emergency_actions();

// Ends the program after the end actions.
[[noreturn]] void end_program(int exit_code);

// How a program leaves at its end, after the end actions and with standard
// output and error flushed: by default the C library's exit.  A back end
// that runs the program inside a host (a browser page) sets its own, which
// hands the exit code to the host and does not return.
using ProgramExit = void (*)(int exit_code);
void set_program_exit(ProgramExit leave);
