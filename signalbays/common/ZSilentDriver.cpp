/*
 * Paces a signal looper from a thread of its own. Start raises an atomic flag and launches Body,
 * which alternates Step with a timed wait until Stop clears the flag, signals the semaphore and
 * joins the thread.
 */
#include "ZSilentDriver.h"

#include <exception>

#include "PluginLogs.h"
#include "ZException.h"
#include "ZSignalLooper.h"
#include "carbon/DriverServices.h"

namespace tarvo {

namespace {

uint64_t NowMicroseconds() {
  UnsignedWide now;
  Microseconds(&now);
  return (uint64_t(now.hi) << 32) | now.lo;
}

}  // namespace

ZSilentDriver::ZSilentDriver() : running(false) {}

ZSilentDriver::~ZSilentDriver() { ZSilentDriver::Stop(); }

int32_t ZSilentDriver::Open() {
  // ConfigureDriver sizes the FIFOs after this call, so 500 frames given through SetBlockSizes
  // have already become 512 by then.
  if (ZSignalLooper* looper = GetLooper()) looper->SetBlockSize(GetBlockSize());
  return 0;
}

bool ZSilentDriver::IsStopped() { return !running.load(std::memory_order_acquire); }

bool ZSilentDriver::IsRunning() { return running.load(std::memory_order_acquire); }

void ZSilentDriver::Stop() {
  if (!running.load(std::memory_order_acquire)) return;
  // Cleared before the signal, so the woken thread finds it false at its loop test. A signal sent
  // before the wait begins stays counted and ends that wait at once.
  running.store(false, std::memory_order_release);
  if (waiter) waiter->Signal();
  if (thread) thread->Join();
}

// A running thread is left alone: a second one would render the same looper beside it.
void ZSilentDriver::Start() {
  if (running.load(std::memory_order_acquire)) return;
  thread.reset();
  waiter.reset(new ZSemaphore("waiter", 0));
  // Set before the thread starts, or Body could find the driver stopped and return without a step.
  running.store(true, std::memory_order_release);
  thread.reset(new ZThread("silent", &ZSilentDriver::Body, this));
  thread->SetPriority(5);
  thread->Start();
}

int32_t ZSilentDriver::PauseAfterStep(uint64_t start, uint64_t end) {
  // Unsigned subtraction survives a wrap of the low half: start 0xFFFFFF00 and end 0x100 give 512,
  // which leaves a pause of 92367.
  return kStepPeriod - int32_t(uint32_t(end) - uint32_t(start));
}

void ZSilentDriver::WaitBeforeNextStep(int32_t microseconds) {
  if (microseconds > 0) waiter->TimedWait(uint64_t(microseconds));
}

// Nothing may leave a thread's entry: a failed step is logged and the next one follows.
void ZSilentDriver::Step() {
  ZSignalLooper* looper = GetLooper();
  if (!looper) return;
  try {
    looper->DispatchAll();
    looper->ProcessBlock(GetBlockSize());
  } catch (const ZException& e) {
    TARVO_LOG(PluginErrorLog(), "silent driver step failed: " << e.GetMessage().ToStdString() << " (code "
                                                              << e.GetCode() << ")");
  } catch (const std::exception& e) {
    TARVO_LOG(PluginErrorLog(), "silent driver step failed: " << e.what());
  }
}

void* ZSilentDriver::Body(void* argument) {
  ZSilentDriver* driver = static_cast<ZSilentDriver*>(argument);
  while (!driver->IsStopped()) {
    const uint64_t start = NowMicroseconds();
    driver->Step();
    driver->WaitBeforeNextStep(PauseAfterStep(start, NowMicroseconds()));
  }
  return nullptr;
}

}  // namespace tarvo
