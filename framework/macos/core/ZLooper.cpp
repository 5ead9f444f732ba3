// The platform half of ZLooper: its timer on the main event loop and the default message loop.
#include "ZLooper.h"

#include "ZTimer.h"

namespace tarvo {

namespace {
const uint64_t kLooperTimerPeriod = 33333;  // microseconds
}  // namespace

EventLoopTimerRef ZLooper::StartTimer() {
  StopTimer();
  timer.reset(new ZTimer(TimerCallback));
  timerRef = timer->Start(kLooperTimerPeriod, this);
  return timerRef;
}

void ZLooper::StopTimer() {
  if (timer && timerRef) timer->Stop(timerRef);
  timerRef = nullptr;
  timer.reset();
}

void ZLooper::MessageLoop() { ZTHROW(-2, "Implement ZLooper::MessageLoop"); }

// Nothing may leave a timer procedure: an exception of a tick is dropped, and what the failing
// handler left queued is delivered on a later tick.
void ZLooper::TimerCallback(EventLoopTimerRef, void* userData) {
  auto* looper = static_cast<ZLooper*>(userData);
  if (!looper) return;
  try {
    looper->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZQUEUECHANGED)));
  } catch (...) {
  }
}

}  // namespace tarvo
