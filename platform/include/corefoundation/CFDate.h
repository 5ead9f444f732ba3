// Core Foundation stand-in: absolute time. CFAbsoluteTimeGetCurrent reads the one clock behind
// every time the stand-ins answer (the run loop's timers, the Carbon event time and Microseconds
// too): real time, unless a test or a host program switched it to virtual time
// (corefoundation/Clock.h).
#pragma once

#include "corefoundation/CFBase.h"

typedef double CFTimeInterval;   // seconds
typedef CFTimeInterval CFAbsoluteTime;  // seconds since 1 January 2001, 00:00 GMT

CFAbsoluteTime CFAbsoluteTimeGetCurrent();
