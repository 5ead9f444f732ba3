/*
 * Exercises event loop timers, loop timeouts and quitting on a virtual clock, so seconds of loop
 * time pass without waiting and fire times can be compared exactly. Running a loop moves the clock
 * on to the next timer or to the end of the time given. The expected times count from 0 in each
 * test.
 */
#include <vector>

#include <gtest/gtest.h>

#include "VirtualClock.h"
#include "carbon/CarbonEvents.h"
#include "carbon/DriverServices.h"
#include "corefoundation/Clock.h"

using tarvo::test::VirtualClockFixture;

namespace {

struct Ticks {
  std::vector<EventTime> times;
  // Left at 0 it does not match, because a tick is counted before the comparison.
  int removeAfter = 0;  // removes its own timer after that many ticks
};

void Tick(EventLoopTimerRef timer, void* data) {
  auto* ticks = static_cast<Ticks*>(data);
  ticks->times.push_back(GetCurrentEventTime());
  if (int(ticks->times.size()) == ticks->removeAfter) RemoveEventLoopTimer(timer);
}

class CarbonEventsTest : public VirtualClockFixture {};

TEST_F(CarbonEventsTest, ATimerMayRemoveItselfFromItsOwnProcedure) {
  Ticks ticks;
  ticks.removeAfter = 2;
  EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.01, 0.01, NewEventLoopTimerUPP(Tick), &ticks, &timer), noErr);
  // A full second would leave room for many more ticks at 0.01 apart; the removal inside the
  // second one stops them.
  RunCurrentEventLoop(kEventDurationSecond);
  EXPECT_EQ(ticks.times, (std::vector<EventTime>{0.01, 0.02}));
}

TEST_F(CarbonEventsTest, AnIdleEventLoopLetsTheTimeGivenPassAndAQuitEndsItEarly) {
  EXPECT_EQ(RunCurrentEventLoop(2.5), eventLoopTimedOutErr);
  EXPECT_EQ(GetCurrentEventTime(), 2.5);
  EXPECT_EQ(QuitEventLoop(GetCurrentEventLoop()), noErr);
  // The quit was requested before the loop ran and is kept for it, so even an endless run returns
  // at once and the clock stays at 2.5.
  EXPECT_EQ(RunCurrentEventLoop(kEventDurationForever), eventLoopQuitErr);
  EXPECT_EQ(GetCurrentEventTime(), 2.5);
}

TEST_F(CarbonEventsTest, ATimerCanBeRedatedAndBadArgumentsAreRefused) {
  Ticks ticks;
  EventLoopTimerRef timer = nullptr;
  // An interval of 0 makes the timer fire once. Its first date of 1.0 lies beyond the half second
  // run below, so the tick at 0.25 can only come from the new date.
  InstallEventLoopTimer(GetMainEventLoop(), 1.0, 0.0, Tick, &ticks, &timer);
  EXPECT_EQ(SetEventLoopTimerNextFireTime(timer, 0.25), noErr);
  RunCurrentEventLoop(0.5);
  EXPECT_EQ(ticks.times, (std::vector<EventTime>{0.25}));
  // A timer that has fired its one time still exists and has to be removed.
  EXPECT_EQ(RemoveEventLoopTimer(timer), noErr);
  EXPECT_EQ(InstallEventLoopTimer(nullptr, 1.0, 1.0, Tick, &ticks, &timer), paramErr);
  EXPECT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 1.0, 1.0, nullptr, &ticks, &timer), paramErr);
  EXPECT_EQ(RemoveEventLoopTimer(nullptr), paramErr);
}

TEST_F(CarbonEventsTest, MicrosecondsCountsTheVirtualClock) {
  corefoundation::Clock::Advance(5000.000001);
  UnsignedWide now;
  Microseconds(&now);
  // The value exceeds 32 bits: 5000000001 is 1 in the high word and 705032705 in the low word, so
  // both halves are tested.
  EXPECT_EQ((uint64_t(now.hi) << 32) | now.lo, 5000000001ull);
}

void QuitApplication(EventLoopTimerRef, void*) { QuitApplicationEventLoop(); }

TEST_F(CarbonEventsTest, TheApplicationEventLoopRunsUntilQuitAlsoWhenTheQuitCameBeforeIt) {
  EventLoopTimerRef timer = nullptr;
  InstallEventLoopTimer(GetMainEventLoop(), 0.5, 0.0, QuitApplication, nullptr, &timer);
  RunApplicationEventLoop();
  EXPECT_EQ(GetCurrentEventTime(), 0.5);
  RemoveEventLoopTimer(timer);

  // Quitting first makes the next run return immediately, without moving the clock from 0.5.
  QuitApplicationEventLoop();
  RunApplicationEventLoop();
  EXPECT_EQ(GetCurrentEventTime(), 0.5);
}

}  // namespace
