/*
 * Answers the uptime in whole microseconds, split into 32-bit halves: 2^32 + 5 gives hi 1, lo 5.
 */
#include "carbon/DriverServices.h"

#include <cmath>

#include "corefoundation/Clock.h"

void Microseconds(UnsignedWide* microTickCount) {
  if (!microTickCount) return;
  const uint64_t count = uint64_t(std::llround(corefoundation::Clock::Uptime() * 1.0e6));
  microTickCount->lo = uint32_t(count);
  microTickCount->hi = uint32_t(count >> 32);
}
