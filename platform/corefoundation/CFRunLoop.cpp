#include "corefoundation/CFRunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "corefoundation/Clock.h"
#include "corefoundation/EventLoopRun.h"

namespace {

const char kDefaultMode[] = "kCFRunLoopDefaultMode";
const char kCommonModes[] = "kCFRunLoopCommonModes";

// One lock guards every run loop and timer: their lists, dates and flags are small and touched
// briefly; callouts and context callbacks always run without it.
std::mutex gLock;

}  // namespace

struct __CFRunLoopTimer : __CFObject {
  CFAbsoluteTime fireDate = 0.0;
  CFTimeInterval interval = 0.0;
  CFRunLoopTimerCallBack callout = nullptr;
  CFRunLoopTimerContext context{};
  bool valid = true;
  __CFRunLoop* loop = nullptr;  // the run loop it was added to; null when in none

  ~__CFRunLoopTimer() override {
    if (context.release) context.release(context.info);
  }
};

struct __CFRunLoop : __CFObject {
  // Timers by mode name; kCommonModes holds the timers added in the common modes.
  std::map<std::string, std::vector<__CFRunLoopTimer*>> timers;
  std::set<std::string> commonModes{kDefaultMode};
  std::vector<std::string> runningModes;  // innermost last
  bool stopRequested = false;
  std::condition_variable wake;

  ~__CFRunLoop() override;
};

namespace {

std::string ModeName(CFStringRef mode) { return mode ? __CFStringToUTF8(mode) : std::string(); }

bool Holds(const std::vector<__CFRunLoopTimer*>& list, const __CFRunLoopTimer* timer) {
  return std::find(list.begin(), list.end(), timer) != list.end();
}

bool InAnyMode(const __CFRunLoop* loop, const __CFRunLoopTimer* timer) {
  for (const auto& entry : loop->timers)
    if (Holds(entry.second, timer)) return true;
  return false;
}

// Takes the timer out of every mode of its loop; the references the loop held are appended to
// `drop`, to be released once the lock is given up.
void Detach(__CFRunLoopTimer* timer, std::vector<CFTypeRef>& drop) {
  __CFRunLoop* loop = timer->loop;
  if (!loop) return;
  for (auto& entry : loop->timers) {
    auto& list = entry.second;
    for (auto it = list.begin(); it != list.end();) {
      if (*it == timer) {
        drop.push_back(timer);
        it = list.erase(it);
      } else {
        ++it;
      }
    }
  }
  timer->loop = nullptr;
  loop->wake.notify_all();
}

void ReleaseAll(const std::vector<CFTypeRef>& drop) {
  for (CFTypeRef object : drop) CFRelease(object);
}

// The valid timer of `mode` that is due first, or null.
__CFRunLoopTimer* NextTimer(__CFRunLoop* loop, const std::string& mode) {
  __CFRunLoopTimer* next = nullptr;
  auto consider = [&](const std::string& key) {
    auto it = loop->timers.find(key);
    if (it == loop->timers.end()) return;
    for (__CFRunLoopTimer* t : it->second)
      if (t->valid && (!next || t->fireDate < next->fireDate)) next = t;
  };
  consider(mode);
  if (loop->commonModes.count(mode)) consider(kCommonModes);
  return next;
}

// The main thread is the one whose thread id is the process id. A thread's answer never changes
// while the process lives, so each thread asks the kernel once (the host's loop asks between every
// two audio blocks); a forked child's only thread is its main thread, so the fork forgets the
// forking thread's answer. The handler is registered before any thread keeps an answer.
enum class MainAnswer : signed char { kUnknown, kMain, kOther };
thread_local MainAnswer tMainAnswer = MainAnswer::kUnknown;

void ForgetMainAnswer() { tMainAnswer = MainAnswer::kUnknown; }

bool IsMainThread() {
  static const int registered = pthread_atfork(nullptr, nullptr, ForgetMainAnswer);
  (void)registered;
  if (tMainAnswer == MainAnswer::kUnknown)
    tMainAnswer = syscall(SYS_gettid) == getpid() ? MainAnswer::kMain : MainAnswer::kOther;
  return tMainAnswer == MainAnswer::kMain;
}

__CFRunLoop* MainLoop() {
  static __CFRunLoop* loop = new __CFRunLoop;  // lives as long as the process
  return loop;
}

// The run loop of a thread other than the main one, released when the thread ends.
struct ThreadLoop {
  __CFRunLoop* loop = nullptr;
  ~ThreadLoop() {
    if (loop) CFRelease(loop);
  }
};
thread_local ThreadLoop tThreadLoop;

// Fires `timer`, due at or before `now`: dates its next firing (or invalidates a one-shot timer)
// first, so the callout may re-date or invalidate it, then calls the callout without the lock.
void Fire(__CFRunLoopTimer* timer, CFAbsoluteTime now, std::unique_lock<std::mutex>& guard) {
  CFRetain(timer);
  std::vector<CFTypeRef> drop;
  if (timer->interval > 0.0) {
    double missed = std::floor((now - timer->fireDate) / timer->interval);
    timer->fireDate += (missed + 1.0) * timer->interval;
  } else {
    timer->valid = false;
    Detach(timer, drop);
  }
  CFRunLoopTimerCallBack callout = timer->callout;
  void* info = timer->context.info;
  guard.unlock();
  ReleaseAll(drop);
  if (callout) callout(timer, info);
  CFRelease(timer);
  guard.lock();
}

// The run of both CFRunLoopRunInMode and the Carbon event loop; `idleWaits` keeps a loop without
// timers running until the time has passed.
SInt32 Run(__CFRunLoop* loop, const std::string& mode, CFTimeInterval seconds, bool idleWaits) {
  using corefoundation::Clock;
  std::unique_lock<std::mutex> guard(gLock);
  if (loop->stopRequested) {
    loop->stopRequested = false;
    return kCFRunLoopRunStopped;
  }
  const CFAbsoluteTime deadline = Clock::Now() + std::max(seconds, 0.0);
  loop->runningModes.push_back(mode);
  SInt32 result;
  for (;;) {
    if (loop->stopRequested) {
      loop->stopRequested = false;
      result = kCFRunLoopRunStopped;
      break;
    }
    __CFRunLoopTimer* next = NextTimer(loop, mode);
    if (!next && !idleWaits) {
      result = kCFRunLoopRunFinished;
      break;
    }
    const CFAbsoluteTime now = Clock::Now();
    if (next && next->fireDate <= now) {
      Fire(next, now, guard);
      continue;
    }
    if (deadline <= now) {
      result = kCFRunLoopRunTimedOut;
      break;
    }
    const CFAbsoluteTime until = next ? std::min(next->fireDate, deadline) : deadline;
    if (Clock::IsVirtual()) {
      Clock::AdvanceTo(until);
      continue;
    }
    // Long waits go in steps of a day: a wait of many years overflows the clock's count.
    loop->wake.wait_for(guard, std::chrono::duration<double>(std::min(until - now, 86400.0)));
  }
  loop->runningModes.pop_back();
  return result;
}

}  // namespace

__CFRunLoop::~__CFRunLoop() {
  std::vector<CFTypeRef> drop;
  {
    std::lock_guard<std::mutex> guard(gLock);
    for (auto& entry : timers)
      for (__CFRunLoopTimer* t : entry.second) {
        t->loop = nullptr;
        drop.push_back(t);
      }
    timers.clear();
  }
  ReleaseAll(drop);
}

CFStringRef __CFRunLoopDefaultMode() { return CFSTR(kDefaultMode); }
CFStringRef __CFRunLoopCommonModes() { return CFSTR(kCommonModes); }

CFRunLoopRef CFRunLoopGetMain() { return MainLoop(); }

CFRunLoopRef CFRunLoopGetCurrent() {
  if (IsMainThread()) return MainLoop();
  if (!tThreadLoop.loop) tThreadLoop.loop = new __CFRunLoop;
  return tThreadLoop.loop;
}

void CFRunLoopRun() {
  SInt32 result;
  do {
    result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0e10, false);
  } while (result != kCFRunLoopRunStopped && result != kCFRunLoopRunFinished);
}

SInt32 CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, Boolean) {
  return Run(CFRunLoopGetCurrent(), ModeName(mode), seconds, false);
}

SInt32 __CFRunLoopRunEventLoop(CFStringRef mode, CFTimeInterval seconds) {
  return Run(CFRunLoopGetCurrent(), ModeName(mode), seconds, true);
}

void CFRunLoopStop(CFRunLoopRef loop) {
  if (!loop) return;
  std::lock_guard<std::mutex> guard(gLock);
  loop->stopRequested = true;
  loop->wake.notify_all();
}

void CFRunLoopWakeUp(CFRunLoopRef loop) {
  if (!loop) return;
  std::lock_guard<std::mutex> guard(gLock);
  loop->wake.notify_all();
}

CFStringRef CFRunLoopCopyCurrentMode(CFRunLoopRef loop) {
  if (!loop) return nullptr;
  std::string mode;
  {
    std::lock_guard<std::mutex> guard(gLock);
    if (loop->runningModes.empty()) return nullptr;
    mode = loop->runningModes.back();
  }
  return CFStringCreateWithCString(kCFAllocatorDefault, mode.c_str(), kCFStringEncodingUTF8);
}

void CFRunLoopAddCommonMode(CFRunLoopRef loop, CFStringRef mode) {
  if (!loop || !mode) return;
  std::lock_guard<std::mutex> guard(gLock);
  loop->commonModes.insert(ModeName(mode));
  loop->wake.notify_all();
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags, CFIndex, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context) {
  auto* timer = new __CFRunLoopTimer;
  timer->fireDate = fireDate;
  timer->interval = interval > 0.0 ? interval : 0.0;
  timer->callout = callout;
  if (context) {
    timer->context = *context;
    if (context->retain) timer->context.info = const_cast<void*>(context->retain(context->info));
  }
  return timer;
}

void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode) {
  if (!loop || !timer || !mode) return;
  std::lock_guard<std::mutex> guard(gLock);
  if (!timer->valid) return;
  if (timer->loop && timer->loop != loop) return;  // a timer serves one run loop only
  auto& list = loop->timers[ModeName(mode)];
  if (Holds(list, timer)) return;
  CFRetain(timer);
  list.push_back(timer);
  timer->loop = loop;
  loop->wake.notify_all();
}

void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode) {
  if (!loop || !timer || !mode) return;
  std::vector<CFTypeRef> drop;
  {
    std::lock_guard<std::mutex> guard(gLock);
    auto it = loop->timers.find(ModeName(mode));
    if (it == loop->timers.end()) return;
    auto& list = it->second;
    auto found = std::find(list.begin(), list.end(), timer);
    if (found == list.end()) return;
    list.erase(found);
    drop.push_back(timer);
    if (timer->loop == loop && !InAnyMode(loop, timer)) timer->loop = nullptr;
  }
  ReleaseAll(drop);
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode) {
  if (!loop || !timer || !mode) return false;
  std::lock_guard<std::mutex> guard(gLock);
  const std::string name = ModeName(mode);
  auto in = [&](const std::string& key) {
    auto it = loop->timers.find(key);
    return it != loop->timers.end() && Holds(it->second, timer);
  };
  return in(name) || (loop->commonModes.count(name) && in(kCommonModes));
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
  if (!timer) return;
  std::vector<CFTypeRef> drop;
  {
    std::lock_guard<std::mutex> guard(gLock);
    timer->valid = false;
    Detach(timer, drop);
  }
  ReleaseAll(drop);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
  if (!timer) return false;
  std::lock_guard<std::mutex> guard(gLock);
  return timer->valid;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer) {
  if (!timer) return 0.0;
  std::lock_guard<std::mutex> guard(gLock);
  return timer->fireDate;
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate) {
  if (!timer) return;
  std::lock_guard<std::mutex> guard(gLock);
  timer->fireDate = fireDate;
  if (timer->loop) timer->loop->wake.notify_all();
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer) {
  if (!timer) return 0.0;
  std::lock_guard<std::mutex> guard(gLock);
  return timer->interval;
}
