// Core Foundation stand-in, test control: the one clock behind every time the stand-ins answer
// (CFAbsoluteTimeGetCurrent in corefoundation/CFDate.h, the run loop's timers, the Carbon event
// time and Microseconds).
//
// The clock runs on real time unless it is switched to virtual time. Virtual time stands still
// until it is moved: by Clock::Advance and Clock::AdvanceTo, or by a run loop, which moves it to the
// fire date of each timer it fires instead of waiting. Tests switch it on and step it by hand.
#pragma once

#include "corefoundation/CFDate.h"

namespace corefoundation {

class Clock {
 public:
  // Stops the clock at `start` (seconds); from now on only Advance, AdvanceTo and running run
  // loops move it.
  static void UseVirtualTime(CFAbsoluteTime start);
  // Back to real time (the default).
  static void UseRealTime();
  static bool IsVirtual();

  // Virtual time only: moves the clock forward by `seconds` (a negative step is ignored), or to
  // `when` when that lies ahead. In real time both do nothing. Moving the clock fires nothing by
  // itself: timers that came due fire when their run loop next runs.
  static void Advance(CFTimeInterval seconds);
  static void AdvanceTo(CFAbsoluteTime when);

  // The absolute time: the virtual time, or the system clock's seconds since 2001.
  static CFAbsoluteTime Now();
  // Seconds on a clock that never steps back: the virtual time, or a monotonic clock's count since
  // an arbitrary origin (in practice the system's start). The Carbon event time and Microseconds
  // read this one.
  static CFTimeInterval Uptime();
};

}  // namespace corefoundation
