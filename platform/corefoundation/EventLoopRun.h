// Core Foundation stand-in, inside the platform library: how the Carbon event loop
// (carbon/CarbonEvents.h) runs the run loop behind it. Not for the framework.
#pragma once

#include "corefoundation/CFRunLoop.h"

// For the Carbon event loop, which always has its event source: runs like CFRunLoopRunInMode but
// also without timers, until the time has passed (kCFRunLoopRunTimedOut) or the loop is stopped
// (kCFRunLoopRunStopped). In virtual time an idle wait moves the clock to the end of the run.
SInt32 __CFRunLoopRunEventLoop(CFStringRef mode, CFTimeInterval seconds);
