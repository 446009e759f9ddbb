#include "foundation/real48.hpp"

// Weak, so that a test can link a program with its own answer.
[[gnu::weak]] bool has_floating_point_unit() { return true; }
