// Time that only goes forward, for deadlines and timeouts.
#pragma once

#include <cstdint>
#include <ctime>

inline std::int64_t monotonic_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

inline std::int64_t monotonic_ms() { return monotonic_ns() / 1000000; }
