/*
 * Holds one Carbon callback for the object's lifetime and installs repeating timers on the main
 * event loop with it.
 */
#include "ZTimer.h"

namespace tarvo {

ZTimer::ZTimer(EventLoopTimerProcPtr callback) : callback(NewEventLoopTimerUPP(callback)) {}

ZTimer::~ZTimer() { DisposeEventLoopTimerUPP(callback); }

EventLoopTimerRef ZTimer::Start(uint64_t microseconds, void* userData) {
  // Carbon counts in seconds: 33333 becomes 0.033333, used as first delay and interval.
  const EventTimerInterval seconds = static_cast<double>(microseconds) * 0.000001;
  EventLoopTimerRef timer = nullptr;
  if (InstallEventLoopTimer(GetMainEventLoop(), seconds, seconds, callback, userData, &timer) != noErr) return nullptr;
  return timer;
}

OSStatus ZTimer::Stop(EventLoopTimerRef timer) { return RemoveEventLoopTimer(timer); }

}  // namespace tarvo
