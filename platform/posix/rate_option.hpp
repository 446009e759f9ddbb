// The one option of pi_montecarlo, read with getopt_long:
//
//   pi_montecarlo [--rate N]
//
// --rate N caps the sampling at N samples a second, so that the points can
// be seen pouring in; without it the sampling runs as fast as it can.
#pragma once

#include <cstdint>

// N, or 0 without the option.  A wrong use ends the program with a one-line
// message on standard error and exit code 2.
std::int64_t read_rate_option(int argc, char** argv);
