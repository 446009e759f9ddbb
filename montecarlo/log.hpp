// The log ipi.dat: one 51-byte line per refresh, the estimate and its error.
//
// Lines are gathered in a buffer of whole lines and written out when it is
// full and at least once a second, and at every end of the program, so the
// file always holds whole lines only.
#pragma once

#include <cstdint>

#include "foundation/output_file.hpp"
#include "foundation/real48.hpp"

constexpr int log_line_length = 51;

struct Log {
  OutputFile file;
  static constexpr int capacity = 80 * log_line_length;
  char buffer[capacity];
  int length = 0;
  std::int64_t last_write_ms = 0;
};

// Creates or empties the log; returns 0 or the error code to stop with (5
// access denied, 4 no free file handle, ...).
int open_log(Log& log, const char* path);

// " 3.20000000000073E+0000    5.84073464109344E-0002\r\n"
void format_log_line(char* line, Extended80 estimate, Extended80 error);

// Adds a line; a failed write stops the program with run-time error 101.
void log_line(Log& log, Extended80 estimate, Extended80 error);

// Writes out what is buffered (run-time error 101 on failure).
void flush_log(Log& log);
// Writes out the buffer and closes the file (run-time error 101 on failure).
void close_log(Log& log);
// Writes out the buffer without any check: for the ends of the program.
void save_log(Log& log);
