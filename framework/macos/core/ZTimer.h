// ZTimer: a repeating timer on the main Carbon event loop, whatever thread starts it, that calls a
// fixed procedure with user data. The looper drains its queue with one (every 33333 microseconds)
// and each window ticks its animations and view timers with one.
//
// Thread rule: start and stop from any thread; the procedure runs on the thread that runs the
// main event loop.
#pragma once

#include <cstdint>

#include "carbon/CarbonEvents.h"

namespace tarvo {

class ZTimer {
 public:
  explicit ZTimer(EventLoopTimerProcPtr callback);
  // Removes nothing: the owner stops its timers first.
  virtual ~ZTimer();
  ZTimer(const ZTimer&) = delete;
  ZTimer& operator=(const ZTimer&) = delete;

  // Installs a timer that first fires `microseconds` from now and then every `microseconds`, until
  // it is stopped; the procedure gets the timer and `userData`. Answers the timer, which the caller
  // keeps (null when it could not be installed).
  virtual EventLoopTimerRef Start(uint64_t microseconds, void* userData);
  // Removes that timer; the platform status (paramErr for null).
  virtual OSStatus Stop(EventLoopTimerRef timer);

 private:
  EventLoopTimerUPP callback;
};

}  // namespace tarvo
