/*
 * Runs the event-loop calls on Core Foundation run loops. An EventLoopRef is a run-loop reference
 * under another type, so loops are only cast here, never created or freed. A timer's record joins
 * a run-loop timer to a procedure and its data, and lives from InstallEventLoopTimer to
 * RemoveEventLoopTimer. Quitting stops the run loop, which the run calls report as
 * eventLoopQuitErr.
 */
#include "carbon/CarbonEvents.h"

#include "corefoundation/Clock.h"
#include "corefoundation/EventLoopRun.h"

struct OpaqueEventLoopTimerRef {
  CFRunLoopTimerRef timer;  // owned
  EventLoopTimerUPP proc;
  void* userData;
};

namespace {

// The run-loop callout of every event-loop timer. The procedure may remove its own timer, which
// frees the record, so nothing of it is read after the call.
void FireEventLoopTimer(CFRunLoopTimerRef, void* info) {
  auto* timer = static_cast<EventLoopTimerRef>(info);
  EventLoopTimerUPP proc = timer->proc;
  void* userData = timer->userData;
  if (proc) proc(timer, userData);
}

CFRunLoopRef RunLoopOf(EventLoopRef loop) { return reinterpret_cast<CFRunLoopRef>(loop); }

}  // namespace

EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }

void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

EventLoopRef GetMainEventLoop() { return reinterpret_cast<EventLoopRef>(CFRunLoopGetMain()); }

EventLoopRef GetCurrentEventLoop() { return reinterpret_cast<EventLoopRef>(CFRunLoopGetCurrent()); }

CFTypeRef GetCFRunLoopFromEventLoop(EventLoopRef loop) { return RunLoopOf(loop); }

EventTime GetCurrentEventTime() { return corefoundation::Clock::Uptime(); }

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer) {
  if (!loop || !proc || !outTimer) return paramErr;
  // Made before the run-loop timer because its address is the info that the callout receives; the
  // timer field is filled in next.
  auto* record = new OpaqueEventLoopTimerRef{nullptr, proc, userData};
  CFRunLoopTimerContext context{0, record, nullptr, nullptr, nullptr};
  // The delay is relative but the run loop wants an absolute date, hence the addition. With an
  // interval of 0 the timer fires once, yet its record remains until it is removed.
  record->timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + fireDelay, interval, 0, 0,
                                       FireEventLoopTimer, &context);
  CFRunLoopAddTimer(RunLoopOf(loop), record->timer, kCFRunLoopCommonModes);
  *outTimer = record;
  return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
  if (!timer) return paramErr;
  // Must come before the delete: an invalidated timer no longer fires, so no callout can arrive
  // with the freed record.
  CFRunLoopTimerInvalidate(timer->timer);
  CFRelease(timer->timer);
  delete timer;
  return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire) {
  if (!timer) return paramErr;
  CFRunLoopTimerSetNextFireDate(timer->timer, CFAbsoluteTimeGetCurrent() + nextFire);
  return noErr;
}

OSStatus RunCurrentEventLoop(EventTimeout timeout) {
  // A negative timeout means no limit, expressed as 1.0e10 seconds, which is over 300 years.
  const CFTimeInterval seconds = timeout < 0.0 ? 1.0e10 : timeout;
  SInt32 result = __CFRunLoopRunEventLoop(kCFRunLoopDefaultMode, seconds);
  // Any result other than a stop counts as a timeout, even when the run ended early for another
  // reason.
  return result == kCFRunLoopRunStopped ? eventLoopQuitErr : eventLoopTimedOutErr;
}

OSStatus QuitEventLoop(EventLoopRef loop) {
  if (!loop) return paramErr;
  CFRunLoopStop(RunLoopOf(loop));
  return noErr;
}

void RunApplicationEventLoop() {
  while (RunCurrentEventLoop(kEventDurationForever) != eventLoopQuitErr) {
  }
}

// Stops the main loop whichever thread calls it, so it ends RunApplicationEventLoop only if that
// runs on the main thread.
void QuitApplicationEventLoop() { QuitEventLoop(GetMainEventLoop()); }
