// Files and devices the programs write to: a log file, a printer.
#pragma once

#include <string_view>

struct OutputFile {
  int fd = -1;
};

// Opens `path` for writing, created if missing; a regular file is emptied
// and a terminal device is put into raw mode, so that bytes pass unchanged.
// Returns 0, or the error code the run-time error reports (below).
int open_output_file(OutputFile& file, const char* path);

// Writes all of `bytes`; returns 0 or the system's error number (errno).
int write_output(OutputFile& file, std::string_view bytes);

void close_output_file(OutputFile& file);

// The error code of a failed open, as the programs report it: 2 file not
// found, 3 path not found, 4 too many open files, 5 access denied; any other
// failure as the system numbers it.
int open_error_code(int system_error);
