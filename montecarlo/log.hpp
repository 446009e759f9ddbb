// The log ipi.dat: one 51-byte line per refresh, the estimate and its error.
//
// Lines are written in whole lines only, a run of them at a time, so the
// file always holds whole lines, whatever ends the program.
#pragma once

#include <string>
#include <string_view>

#include "foundation/output_file.hpp"
#include "foundation/real48.hpp"

constexpr int log_line_length = 51;

struct Log {
  OutputFile file;
  const char* path = "ipi.dat";
  WriteFailure failure = write_done;  // why the last write failed
};

// Creates or empties the log; returns 0 or the error code to stop with (5
// access denied, 4 no free file handle, ...).
int open_log(Log& log, const char* path);
// Why the log could not be created: "nie mozna utworzyc ipi.dat: ...".
std::string log_open_reason(const Log& log, int code);

// " 3.20000000000073E+0000    5.84073464109344E-0002\r\n"
void format_log_line(char* line, Extended80 estimate, Extended80 error);

// Appends whole lines; returns 0, or 101 when they cannot be written.
int write_log(Log& log, std::string_view lines);
// Why they could not: "nie mozna pisac do ipi.dat: ...".
std::string log_write_reason(const Log& log);

void close_log(Log& log);
