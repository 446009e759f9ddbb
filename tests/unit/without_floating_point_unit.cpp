// pi_bounds on a machine without a floating-point unit: the program's own
// main, linked with this answer in place of the library's.
#include "foundation/real48.hpp"

bool has_floating_point_unit() { return false; }
