// Time that only goes forward, for deadlines and timeouts.
#pragma once

#include <chrono>
#include <cstdint>

inline std::int64_t monotonic_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline std::int64_t monotonic_ms() { return monotonic_ns() / 1000000; }
