// ZSilentDriver: the driver of last resort, used when no device driver can be made. On its own
// thread ("silent", priority class 5) it keeps the looper's queue drained and the graph cycling in
// real-time steps, without any device: each step drains the queue and renders one block, then
// waits out the rest of a fixed period of 92879 microseconds, measured on the monotonic
// microsecond clock (Microseconds), whatever the block size and sample rate. It neither writes
// the input FIFOs nor reads the output FIFOs, so the graph sees empty input and, once the output
// FIFOs are full, blocks produce nothing.
//
// Thread rule: Start, Stop, Open and destruction on the looper thread; IsStopped and IsRunning
// from any thread. While the driver runs no other thread may render its looper.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "ZSemaphore.h"
#include "ZSignalDriver.h"
#include "ZThread.h"

namespace tarvo {

class ZSilentDriver : public ZSignalDriver {
 public:
  static constexpr int32_t kStepPeriod = 92879;  // microseconds from the start of one step to the next

  // Stopped, no thread.
  ZSilentDriver();
  // Stops the thread when it still runs, so that it never outlives the driver.
  ~ZSilentDriver() override;

  // Sets the looper's block size to this driver's, which the looper rounds up to a power of two;
  // does not set the open flag; 0.
  int32_t Open() override;
  bool IsStopped() override;
  bool IsRunning() override;
  // Ends the thread's loop, wakes it from its wait and joins it; nothing when not running.
  void Stop() override;
  // Starts the "silent" thread; nothing when it runs already.
  void Start() override;

  // What is left of the period after a step that ran from `start` to `end` (microseconds of the
  // monotonic clock), computed on their low 32 bits as the clock's callers always have: negative
  // when the step overran the period.
  static int32_t PauseAfterStep(uint64_t start, uint64_t end);

 protected:
  // Waits `microseconds` before the next step, or not at all for 0 or less; Stop cuts the wait
  // short. The "silent" thread.
  virtual void WaitBeforeNextStep(int32_t microseconds);

 private:
  static void* Body(void* driver);
  void Step();

  std::atomic<bool> running;
  std::unique_ptr<ZThread> thread;     // "silent"; made by Start, joined by Stop
  std::unique_ptr<ZSemaphore> waiter;  // "waiter", count 0; paces the thread, signalled by Stop
};

}  // namespace tarvo
