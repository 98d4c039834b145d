// Milliseconds of the monotonic clock, which is never set back as the wall clock may
// be: for waits bounded in time and for the runtime's own timers.
#pragma once

#include <time.h>

#include <cstdint>

inline uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}
