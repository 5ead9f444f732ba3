// Carbon stand-in: event loops and event-loop timers.
//
// An event loop is the Carbon face of a thread's run loop (corefoundation/CFRunLoop.h): the main
// event loop is the main run loop. Event-loop timers are run-loop timers added in the common
// modes, so they fire whenever their loop runs, on the thread that runs it, whatever thread
// installed them. The event time is corefoundation::Clock's uptime, so tests step it with the
// virtual clock.
//
// Thread rule: timers may be installed, re-dated and removed from any thread; an event loop runs
// on its own thread.
#pragma once

#include "carbon/CarbonTypes.h"
#include "corefoundation/CFRunLoop.h"

typedef double EventTime;  // seconds
typedef EventTime EventTimeout;
typedef EventTime EventTimerInterval;

const EventTime kEventDurationSecond = 1.0;
const EventTime kEventDurationMillisecond = kEventDurationSecond / 1000;
const EventTime kEventDurationMicrosecond = kEventDurationSecond / 1000000;
const EventTime kEventDurationNoWait = 0.0;
const EventTime kEventDurationForever = -1.0;

enum : OSStatus {
  eventLoopTimedOutErr = -9875,
  eventLoopQuitErr = -9876,
};

typedef struct OpaqueEventLoopRef* EventLoopRef;
typedef struct OpaqueEventLoopTimerRef* EventLoopTimerRef;
typedef void (*EventLoopTimerProcPtr)(EventLoopTimerRef timer, void* userData);
typedef EventLoopTimerProcPtr EventLoopTimerUPP;

EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc);
void DisposeEventLoopTimerUPP(EventLoopTimerUPP upp);

EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();
// The run loop behind the event loop (a CFRunLoopRef), not retained.
CFTypeRef GetCFRunLoopFromEventLoop(EventLoopRef loop);

// Seconds since an arbitrary origin on a clock that never steps back.
EventTime GetCurrentEventTime();

// A repeating timer first due `fireDelay` seconds from now, then every `interval` seconds
// (interval 0: it fires once). paramErr for a null loop, procedure or result pointer.
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer);
// Removes and frees the timer; safe inside its own procedure. paramErr for null.
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
// The next firing comes `nextFire` seconds from now.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);

// Runs the current event loop for the time given (kEventDurationForever: until it is quit), firing
// its timers: eventLoopTimedOutErr when the time has passed, eventLoopQuitErr when QuitEventLoop
// ended it.
OSStatus RunCurrentEventLoop(EventTimeout timeout);
OSStatus QuitEventLoop(EventLoopRef loop);

// The application event loop of a stand-alone program: the main event loop, run on the main
// thread until QuitApplicationEventLoop. A quit asked for while the loop is not running ends its
// next run at once.
void RunApplicationEventLoop();
void QuitApplicationEventLoop();
