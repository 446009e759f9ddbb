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
#include <string_view>

// Stops the program with run-time error `code`; the place is the caller's.
// After the report, one line on the standard error gives the program's name
// and the reason in words: `reason`, or without one the error's own reason
// (runtime_error_reason).  Scripts that read the standard output see the
// report alone.
[[noreturn, gnu::noinline, gnu::cold]] void raise_runtime_error(int code);
[[noreturn, gnu::noinline, gnu::cold]] void raise_runtime_error(int code, std::string_view reason);
[[noreturn, gnu::cold]] void raise_runtime_error_at(int code, const void* address, std::string_view reason = {});

// True once a run-time error is being reported: a failure that its end
// actions meet (a write to a closed standard output) is not a second error.
bool runtime_error_raised();

// What run-time error `code` means, in the programs' language: "brak
// dostepu" (5), "dzielenie przez zero" (200), ...
std::string runtime_error_reason(int code);

// Where the report is written: the standard output as it is, or as the
// terminal's back end writes it there (a line end as the device wants it).
using ReportOutput = void (*)(std::string_view text);
void set_report_output(ReportOutput output);

// The name the reason's line begins with ("pi_bounds"); read_command_line
// sets it.
void set_program_name(const char* name);

// The offset of `address` from the start of the program's image.
std::uint32_t image_offset(const void* address);

// "Runtime error 205 at 0000:1A2B.\r\n"
std::string runtime_error_text(int code, std::uint32_t place);

// End actions restore what a program changed (the terminal, a window, a log).
// They run once each, the latest first, at a normal end, at a run-time error
// and on break; `run_end_actions` runs them now.  An action may be given the
// thing it ends (`context`).
using EndAction = void (*)();
using EndActionOn = void (*)(void* context);
void add_end_action(EndAction action);
void add_end_action(EndActionOn action, void* context);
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
