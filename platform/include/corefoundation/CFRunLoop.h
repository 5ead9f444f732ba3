// Core Foundation stand-in: run loops and run-loop timers, with modes.
//
// Every thread has one run loop, made when the thread first asks for it; the main run loop belongs
// to the process's initial thread. A run loop fires its timers only while it runs, on the thread
// that runs it, and only those added in the mode it runs in (a timer added in the common modes
// fires in every mode marked common, the default mode among them). A repeating timer that fires
// late skips the firings it missed; a timer with interval 0 fires once and is then invalid.
//
// Time comes from corefoundation::Clock (corefoundation/Clock.h). In virtual time a running loop
// never waits: it moves the clock to the next due timer, fires it, and so on up to the end of its
// run, so a test that runs a loop for 0.1 s sees exactly the firings of those 0.1 s at once.
//
// Thread rule: any thread may add, remove, invalidate and re-date timers and stop any run loop;
// a run loop runs only on its own thread. Callouts run with no lock held.
#pragma once

#include <cstdint>

#include "corefoundation/CFDate.h"
#include "corefoundation/CFString.h"

typedef int32_t SInt32;
typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopTimer* CFRunLoopTimerRef;

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);

struct CFRunLoopTimerContext {
  CFIndex version;
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
};

// Results of CFRunLoopRunInMode.
enum : SInt32 {
  kCFRunLoopRunFinished = 1,       // the mode has no timers
  kCFRunLoopRunStopped = 2,        // CFRunLoopStop
  kCFRunLoopRunTimedOut = 3,       // the time given has passed
  kCFRunLoopRunHandledSource = 4,  // never answered here: timers do not end a run
};

// The mode names, constant strings as on the Mac.
CFStringRef __CFRunLoopDefaultMode();
CFStringRef __CFRunLoopCommonModes();
#define kCFRunLoopDefaultMode __CFRunLoopDefaultMode()
#define kCFRunLoopCommonModes __CFRunLoopCommonModes()

// Not retained for the caller.
CFRunLoopRef CFRunLoopGetCurrent();
CFRunLoopRef CFRunLoopGetMain();

// Runs the current thread's run loop in the default mode until it is stopped or has no timers.
void CFRunLoopRun();
// Runs the current thread's run loop in `mode` for `seconds` (0: fire what is due and return).
// A stop requested while the loop was not running ends the next run at once.
SInt32 CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
void CFRunLoopStop(CFRunLoopRef loop);
void CFRunLoopWakeUp(CFRunLoopRef loop);
// The mode the loop runs in, or null when it is not running; the caller releases it.
CFStringRef CFRunLoopCopyCurrentMode(CFRunLoopRef loop);
// Marks `mode` common: timers added in kCFRunLoopCommonModes fire in it too.
void CFRunLoopAddCommonMode(CFRunLoopRef loop, CFStringRef mode);

// A timer first due at `fireDate`, then every `interval` seconds (0: once). The flags and the
// order are not used. The context is copied; its retain callback, when there is one, is applied to
// the info, and its release callback when the timer goes.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef alloc, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
// A timer belongs to one run loop, in any number of its modes; the run loop retains it.
void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode);
void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode);
// Takes the timer out of its run loop for good; safe inside the timer's own callout.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);
