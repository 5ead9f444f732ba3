/*
 * Supplies the current time as seconds since 1 January 2001, either from the system clocks or from
 * a virtual clock that moves only when told to. The mode flag and the virtual time are shared by
 * the whole process and are read and written under one lock. In virtual mode wall time and uptime
 * return the same value.
 */
#include "corefoundation/CFDate.h"

#include <chrono>
#include <mutex>

#include "corefoundation/Clock.h"

namespace {

// Seconds between the Unix epoch and 1 January 2001.
const double kUnixToAbsolute = 978307200.0;

std::mutex gLock;
bool gVirtual = false;
CFAbsoluteTime gVirtualNow = 0.0;

}  // namespace

CFAbsoluteTime CFAbsoluteTimeGetCurrent() { return corefoundation::Clock::Now(); }

namespace corefoundation {

void Clock::UseVirtualTime(CFAbsoluteTime start) {
  std::lock_guard<std::mutex> guard(gLock);
  gVirtual = true;
  gVirtualNow = start;
}

void Clock::UseRealTime() {
  std::lock_guard<std::mutex> guard(gLock);
  gVirtual = false;
}

bool Clock::IsVirtual() {
  std::lock_guard<std::mutex> guard(gLock);
  return gVirtual;
}

// Ignored in real time, and for zero, negative or NaN amounts, so these steps never move virtual
// time backwards.
void Clock::Advance(CFTimeInterval seconds) {
  std::lock_guard<std::mutex> guard(gLock);
  if (gVirtual && seconds > 0.0) gVirtualNow += seconds;
}

void Clock::AdvanceTo(CFAbsoluteTime when) {
  std::lock_guard<std::mutex> guard(gLock);
  if (gVirtual && when > gVirtualNow) gVirtualNow = when;
}

CFAbsoluteTime Clock::Now() {
  {
    // The lock covers only the virtual state and is dropped before the system clock is read.
    std::lock_guard<std::mutex> guard(gLock);
    if (gVirtual) return gVirtualNow;
  }
  using namespace std::chrono;
  double unix = duration<double>(system_clock::now().time_since_epoch()).count();
  return unix - kUnixToAbsolute;
}

CFTimeInterval Clock::Uptime() {
  {
    std::lock_guard<std::mutex> guard(gLock);
    if (gVirtual) return gVirtualNow;
  }
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace corefoundation
