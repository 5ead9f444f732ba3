// Carbon stand-in: the microsecond clock, read from corefoundation::Clock's uptime, so tests step
// it with the virtual clock.
#pragma once

#include <cstdint>

// The 64-bit count in the Intel byte order: low word first.
struct UnsignedWide {
  uint32_t lo;
  uint32_t hi;
};

// Microseconds since an arbitrary origin, never stepping back.
void Microseconds(UnsignedWide* microTickCount);
