// The system's error numbers of files and devices, as the programs report them.
#pragma once

#include "foundation/output_file.hpp"

// The error code of a failed open (see open_output_file).
int open_error_code(int system_error);

// What a failed write means to the program.
WriteFailure write_failure_of(int system_error);
