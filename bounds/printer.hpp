// The printer copy of pi_bounds: a device or a file, written raw.
#pragma once

#include <string_view>

#include "foundation/output_file.hpp"

// The printer's status code for a failed write, as run-time error 150 plus
// it reports: 2 not ready, 9 out of paper, 10 write fault, 12 general failure.
int printer_status_code(WriteFailure failure);

// Sends one line and CR LF to the printer at once; a failure stops the
// program with run-time error 150 plus the printer's status code.
void print_line(OutputFile& printer, std::string_view line);
