#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "BaySupport.h"
#include "LooperSupport.h"
#include "VirtualClock.h"
#include "ZOutputBay.h"
#include "ZSemaphore.h"
#include "ZSignalLooper.h"
#include "ZSilentDriver.h"
#include "corefoundation/Clock.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A source whose every block takes `step` seconds of the virtual clock.
class SlowSource : public TestBay {
 public:
  explicit SlowSource(double step) : TestBay("slow", 0, 2), step(step) {}
  void ProcessBuffer(uint64_t position, uint32_t frames, int32_t value, int32_t exports) override {
    corefoundation::Clock::Advance(step);
    TestBay::ProcessBuffer(position, frames, value, exports);
  }

 private:
  double step;  // seconds
};

// A silent driver that notes the waits it is asked for instead of waiting them out, and after
// two steps waits until it is stopped.
class PacedDriver : public ZSilentDriver {
 public:
  ~PacedDriver() override { Stop(); }
  void WaitBeforeNextStep(int32_t microseconds) override {
    pauses.push_back(microseconds);
    if (pauses.size() < 2) return;
    if (pauses.size() == 2) twoSteps.Signal();
    ZSilentDriver::WaitBeforeNextStep(INT32_MAX);
  }
  std::vector<int32_t> pauses;  // the "silent" thread's until Stop has joined it
  ZSemaphore twoSteps{"two steps", 0};
};

typedef VirtualClockFixture ZSilentDriverPacing;

TEST_F(ZSilentDriverPacing, EachStepWaitsOutTheRestOfItsPeriodOnTheMicrosecondClock) {
  struct Case {
    double step;    // seconds a block takes
    int32_t pause;  // microseconds left of the period; negative: no wait
  } cases[] = {{0.010, 92879 - 10000}, {0.100, 92879 - 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    TestApp app;
    SlowSource source(c.step);
    ZSignalLooper looper(&app);
    boost::shared_ptr<PacedDriver> driver(new PacedDriver());
    looper.GetOutputBay()->Route(0, &source, 0);
    looper.GetOutputBay()->Route(1, &source, 1);
    looper.SetDriver(driver);
    looper.ConfigureDriver();
    looper.StartFill();
    driver->twoSteps.Wait();
    looper.StopFill();
    EXPECT_EQ(driver->pauses, (std::vector<int32_t>{c.pause, c.pause}));
  }
}

TEST(ZSilentDriver, ThePauseIsReckonedOnTheLowWordsOfTheClock) {
  EXPECT_EQ(ZSilentDriver::PauseAfterStep(0xFFFFFF00u, 0x100000000ull + 10000 - 256), 92879 - 10000);
  EXPECT_EQ(ZSilentDriver::PauseAfterStep(0x1FFFFFF00ull, 0x200000000ull + 10000 - 256), 92879 - 10000);
}

TEST(ZSilentDriver, OpeningRoundsTheLoopersBlockSizeToAPowerOfTwo) {
  TestApp app;
  ZSignalLooper looper(&app);
  boost::shared_ptr<ZSilentDriver> driver(new ZSilentDriver());
  looper.SetDriver(driver);
  looper.SetBlockSizes(300, 300);
  looper.ConfigureDriver();
  EXPECT_EQ(looper.GetBlockFrames(), 512u);
  EXPECT_EQ(looper.GetInputFramesWritable(0), 512u);
  EXPECT_FALSE(driver->IsOpen());
}

TEST(ZSilentDriver, StoppingADriverThatNeverStartedDoesNothing) {
  ZSilentDriver driver;
  driver.Stop();
  EXPECT_TRUE(driver.IsStopped());
  EXPECT_FALSE(driver.IsRunning());
}

}  // namespace
