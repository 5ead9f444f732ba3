#include <boost/shared_ptr.hpp>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LooperSupport.h"
#include "VirtualClock.h"
#include "ZException.h"
#include "ZTimer.h"
#include "carbon/CarbonEvents.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

struct Firings {
  std::vector<EventTime> times;
  std::vector<pthread_t> threads;
};

void RecordFiring(EventLoopTimerRef, void* data) {
  auto* firings = static_cast<Firings*>(data);
  firings->times.push_back(GetCurrentEventTime());
  firings->threads.push_back(pthread_self());
}

class ZTimerTest : public VirtualClockFixture {};

TEST_F(ZTimerTest, APeriodOf33333MicrosecondsFiresAt0_033333SecondsAndEveryPeriodUntilStopped) {
  ZTimer timer(RecordFiring);
  Firings firings;
  EventLoopTimerRef ref = timer.Start(33333, &firings);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(RunCurrentEventLoop(0.1), eventLoopTimedOutErr);
  ASSERT_EQ(firings.times.size(), 3u);
  EXPECT_DOUBLE_EQ(firings.times[0], 0.033333);
  EXPECT_DOUBLE_EQ(firings.times[1], 0.066666);
  EXPECT_DOUBLE_EQ(firings.times[2], 0.099999);
  EXPECT_EQ(timer.Stop(ref), noErr);
  RunCurrentEventLoop(1.0);
  EXPECT_EQ(firings.times.size(), 3u);
  EXPECT_EQ(timer.Stop(nullptr), paramErr);
}

TEST_F(ZTimerTest, ATimerStartedOnAnyThreadFiresOnTheThreadRunningTheMainEventLoop) {
  ZTimer timer(RecordFiring);
  Firings firings;
  EventLoopTimerRef ref = nullptr;
  std::thread([&] { ref = timer.Start(1000, &firings); }).join();
  RunCurrentEventLoop(0.0015);
  ASSERT_EQ(firings.threads.size(), 1u);
  EXPECT_TRUE(pthread_equal(firings.threads[0], pthread_self()));
  timer.Stop(ref);
}

class ZLooperTimerTest : public VirtualClockFixture {
 protected:
  DeliveryLog log;
  std::unique_ptr<RecordingLooper> looper{new RecordingLooper("looper", &log)};
  RecordingHandler handler{"h", looper.get(), &log};

  int Drains() const {
    int n = 0;
    for (const Delivery& d : log) n += d.receiver == "looper" && d.what == ZQUEUECHANGED;
    return n;
  }
};

TEST_F(ZLooperTimerTest, EachTickDrainsTheQueueEvery33333Microseconds) {
  looper->StartTimer();
  handler.PostMessage(ZBUTTON);
  RunCurrentEventLoop(0.03);
  EXPECT_EQ(looper->CountQueued(), 1);
  RunCurrentEventLoop(0.004);
  EXPECT_EQ(looper->CountQueued(), 0);
  EXPECT_EQ(Receivers(log), (std::vector<std::string>{"looper", "h"}));
  RunCurrentEventLoop(0.0666);
  EXPECT_EQ(Drains(), 3);
}

// Nothing may leave a timer procedure: a failing handler ends the tick, its exception is dropped,
// and the record behind it is delivered on the next tick.
TEST_F(ZLooperTimerTest, AHandlerThatRaisesEndsItsTickAndTheRestFollowsOnTheNext) {
  handler.onMessage = [](boost::shared_ptr<ZMessage> m) {
    if (m->what == ZBUTTON) ZTHROW(-1, "Couldn't find ClickPoint in Message");
  };
  looper->StartTimer();
  handler.PostMessage(ZBUTTON);
  handler.PostMessage(ZKNOB);
  RunCurrentEventLoop(0.034);
  EXPECT_EQ(looper->CountQueued(), 1);
  RunCurrentEventLoop(0.034);
  EXPECT_EQ(looper->CountQueued(), 0);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().what, ZKNOB);
}

// A second start used to leave the first timer running, still pointing at the looper after it
// was gone. Starting again replaces it, and destroying the looper stops its timer.
TEST_F(ZLooperTimerTest, StartingAgainReplacesTheTimerAndDestroyingTheLooperStopsIt) {
  looper->StartTimer();
  looper->StartTimer();
  RunCurrentEventLoop(0.1);
  EXPECT_EQ(Drains(), 3);
  handler.SetLooper(nullptr);
  looper.reset();
  RunCurrentEventLoop(0.1);  // would reach the destroyed looper if a timer were left
  EXPECT_EQ(Drains(), 3);
}

}  // namespace
