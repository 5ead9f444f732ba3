/*
 * Exercises the run loop's timers, modes, stopping and per-thread loops. The fixture's tests run
 * on a virtual clock and can compare firing times exactly, while the tests without it use real
 * threads, a fork and real time. A Probe travels as the timer's context pointer to Record, which
 * notes the clock and then runs the probe's optional action inside the callout. Timers made
 * through Add stay listed in the fixture until TearDown, after the test's own probes are gone, so
 * no loop may run in between.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "VirtualClock.h"
#include "corefoundation/Clock.h"
#include "corefoundation/CoreFoundation.h"

using tarvo::test::VirtualClockFixture;

namespace {

// What a timer's callout saw: the clock at each firing, and an action to take inside it.
struct Probe {
  std::vector<CFAbsoluteTime> firings;
  // Runs after the firing is recorded, so firings.size() already counts the current one; null
  // means only record.
  void (*inside)(CFRunLoopTimerRef timer, Probe* probe) = nullptr;
  // The count of firings at which to act, except in the current-mode test, which stores its 0 or 1
  // answer here.
  int limit = 0;  // for `inside`
};

void Record(CFRunLoopTimerRef timer, void* info) {
  auto* probe = static_cast<Probe*>(info);
  probe->firings.push_back(CFAbsoluteTimeGetCurrent());
  if (probe->inside) probe->inside(timer, probe);
}

// The context has no retain or release callback, so the timer does not keep the probe alive: it
// must outlive any firing. The caller owns the timer returned.
CFRunLoopTimerRef MakeTimer(CFAbsoluteTime first, CFTimeInterval interval, Probe* probe) {
  CFRunLoopTimerContext context{0, probe, nullptr, nullptr, nullptr};
  return CFRunLoopTimerCreate(kCFAllocatorDefault, first, interval, 0, 0, Record, &context);
}

class CFRunLoopTest : public VirtualClockFixture {
 protected:
  void TearDown() override {
    // Invalidating takes the timer out of the loop, which holds a reference of its own; a release
    // alone would leave it scheduled for later tests on this thread.
    for (CFRunLoopTimerRef t : made) {
      CFRunLoopTimerInvalidate(t);
      CFRelease(t);
    }
    VirtualClockFixture::TearDown();
  }
  // The creation reference goes into `made`, so a test must not release the timer it gets back.
  CFRunLoopTimerRef Add(CFAbsoluteTime first, CFTimeInterval interval, Probe* probe, CFStringRef mode) {
    CFRunLoopTimerRef t = MakeTimer(first, interval, probe);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), t, mode);
    made.push_back(t);
    return t;
  }
  std::vector<CFRunLoopTimerRef> made;
};

TEST_F(CFRunLoopTest, ARepeatingTimerFiresAtItsDatesInVirtualTime) {
  Probe probe;
  // 0.5 and 0.25 are exact in binary, so the dates 0.5, 0.75 and 1.0 can be compared with ==. The
  // last falls on the run's limit and still fires.
  Add(0.5, 0.25, &probe, kCFRunLoopDefaultMode);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false), kCFRunLoopRunTimedOut);
  EXPECT_EQ(probe.firings, (std::vector<CFAbsoluteTime>{0.5, 0.75, 1.0}));
  EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 1.0);
}

TEST_F(CFRunLoopTest, ALateRepeatingTimerFiresOnceAndSkipsWhatItMissed) {
  Probe probe;
  CFRunLoopTimerRef t = Add(0.1, 0.1, &probe, kCFRunLoopDefaultMode);
  // The clock passes 0.1, 0.2 and 0.3 while no loop runs. The zero-second run then fires once, at
  // 0.35, and the next date stays on the timer's own grid: 0.4, not 0.45.
  corefoundation::Clock::Advance(0.35);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, false);
  EXPECT_EQ(probe.firings, (std::vector<CFAbsoluteTime>{0.35}));
  EXPECT_DOUBLE_EQ(CFRunLoopTimerGetNextFireDate(t), 0.4);
}

TEST_F(CFRunLoopTest, TimersFireOnlyInTheModesTheyWereAddedIn) {
  const CFStringRef tracking = CFSTR("tracking");
  const CFStringRef modal = CFSTR("modal");
  CFRunLoopAddCommonMode(CFRunLoopGetCurrent(), tracking);
  struct Row {
    const char* name;
    CFStringRef addedIn;
    CFStringRef runIn;
    size_t firings;
  };
  const Row rows[] = {
      {"default in default", kCFRunLoopDefaultMode, kCFRunLoopDefaultMode, 1},
      {"default in another mode", kCFRunLoopDefaultMode, modal, 0},
      {"common in default", kCFRunLoopCommonModes, kCFRunLoopDefaultMode, 1},
      {"common in a mode made common", kCFRunLoopCommonModes, tracking, 1},
      {"common in a mode that is not", kCFRunLoopCommonModes, modal, 0},
      {"a named mode in itself", modal, modal, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Probe probe;
    // A timer in the run mode keeps the loop running for the whole second.
    Probe keepAlive;
    Add(CFAbsoluteTimeGetCurrent() + 5.0, 0.0, &keepAlive, row.runIn);
    // Dates are relative because each row moves the clock on by a second: the second row starts at
    // 1.0 and its probe is due at 1.5.
    Add(CFAbsoluteTimeGetCurrent() + 0.5, 0.0, &probe, row.addedIn);
    CFRunLoopRunInMode(row.runIn, 1.0, false);
    EXPECT_EQ(probe.firings.size(), row.firings);
    EXPECT_TRUE(keepAlive.firings.empty());
    // Must happen before this row's probes go out of scope. The second row's default-mode timer
    // never fires there, and the third row's run in that mode would otherwise call it with a dead
    // Probe.
    for (CFRunLoopTimerRef t : made) CFRunLoopTimerInvalidate(t);
  }
}

TEST_F(CFRunLoopTest, ATimerWithoutIntervalFiresOnceAndIsThenInvalid) {
  Probe probe;
  CFRunLoopTimerRef t = Add(0.2, 0.0, &probe, kCFRunLoopDefaultMode);
  // Finished, not timed out: once its only timer has fired and become invalid, the mode has
  // nothing left to wait for.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false), kCFRunLoopRunFinished);
  EXPECT_EQ(probe.firings, (std::vector<CFAbsoluteTime>{0.2}));
  EXPECT_FALSE(CFRunLoopTimerIsValid(t));
  EXPECT_FALSE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), t, kCFRunLoopDefaultMode));
}

TEST_F(CFRunLoopTest, ACalloutMayInvalidateItsTimerOrStopTheLoop) {
  Probe invalidating;
  invalidating.inside = [](CFRunLoopTimerRef timer, Probe* p) {
    if (int(p->firings.size()) == p->limit) CFRunLoopTimerInvalidate(timer);
  };
  invalidating.limit = 2;
  Add(0.1, 0.1, &invalidating, kCFRunLoopDefaultMode);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false);
  EXPECT_EQ(invalidating.firings.size(), 2u);

  Probe stopping;
  stopping.inside = [](CFRunLoopTimerRef, Probe* p) {
    if (int(p->firings.size()) == p->limit) CFRunLoopStop(CFRunLoopGetCurrent());
  };
  stopping.limit = 3;
  // The first half has already moved the clock, so the date counts from now. CFRunLoopRun has no
  // time limit and this timer repeats, so only the stop in the third callout ends the run.
  Add(CFAbsoluteTimeGetCurrent() + 0.1, 0.1, &stopping, kCFRunLoopDefaultMode);
  CFRunLoopRun();
  EXPECT_EQ(stopping.firings.size(), 3u);
}

TEST_F(CFRunLoopTest, AStopBeforeTheRunEndsTheNextRunAtOnce) {
  Probe probe;
  Add(0.1, 0.1, &probe, kCFRunLoopDefaultMode);
  // No run is in progress, so the stop is kept for the next one and used up by it: the second run
  // goes its full 0.15 and meets the date 0.1.
  CFRunLoopStop(CFRunLoopGetCurrent());
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false), kCFRunLoopRunStopped);
  EXPECT_TRUE(probe.firings.empty());
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.15, false), kCFRunLoopRunTimedOut);
  EXPECT_EQ(probe.firings.size(), 1u);
}

TEST_F(CFRunLoopTest, TheCurrentModeIsKnownOnlyWhileTheLoopRuns) {
  EXPECT_EQ(CFRunLoopCopyCurrentMode(CFRunLoopGetCurrent()), nullptr);
  Probe probe;
  probe.inside = [](CFRunLoopTimerRef, Probe* p) {
    CFStringRef mode = CFRunLoopCopyCurrentMode(CFRunLoopGetCurrent());
    // Stays 0 if the timer never fires, so the final check also proves that the callout ran.
    p->limit = mode && CFStringCompare(mode, kCFRunLoopDefaultMode, 0) == kCFCompareEqualTo;
    if (mode) CFRelease(mode);
  };
  Add(0.1, 0.0, &probe, kCFRunLoopDefaultMode);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false);
  EXPECT_EQ(probe.limit, 1);
}

TEST(CFRunLoop, EachThreadHasItsOwnLoopAndTheMainOneBelongsToTheFirstThread) {
  CFRunLoopRef mine = CFRunLoopGetCurrent();
  EXPECT_EQ(mine, CFRunLoopGetMain());
  CFRunLoopRef other = nullptr;
  CFRunLoopRef mainSeenThere = nullptr;
  std::thread([&] {
    other = CFRunLoopGetCurrent();
    mainSeenThere = CFRunLoopGetMain();
  }).join();
  EXPECT_NE(other, mine);
  EXPECT_EQ(mainSeenThere, mine);
}

// A forked child's only thread is its main thread, whichever thread forked. Each thread asks for
// its loop before the fork, so an answer kept from the parent would show here.
TEST(CFRunLoop, AForkedChildsOnlyThreadHasTheMainLoop) {
  const struct {
    const char* forker;
    bool fromMainThread;
  } rows[] = {{"the main thread", true}, {"another thread", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.forker);
    bool mainBefore = false;
    // Stays -1 if the fork fails, which WIFEXITED does not take for a normal exit.
    int status = -1;
    auto forkAndWait = [&] {
      mainBefore = CFRunLoopGetCurrent() == CFRunLoopGetMain();
      const pid_t child = fork();
      // _exit skips the exit handlers and buffered output inherited from the parent; the exit code
      // carries the child's answer.
      if (child == 0) _exit(CFRunLoopGetCurrent() == CFRunLoopGetMain() ? 0 : 1);
      if (child > 0) waitpid(child, &status, 0);
    };
    if (row.fromMainThread)
      forkAndWait();
    else
      std::thread(forkAndWait).join();
    EXPECT_EQ(mainBefore, row.fromMainThread);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// In real time a waiting loop sleeps until another thread stops it.
TEST(CFRunLoop, AWaitingLoopWakesWhenAnotherThreadStopsIt) {
  std::atomic<CFRunLoopRef> loop{nullptr};
  SInt32 result = 0;
  std::thread runner([&] {
    Probe far;
    CFRunLoopTimerRef t = MakeTimer(CFAbsoluteTimeGetCurrent() + 3600.0, 0.0, &far);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), t, kCFRunLoopDefaultMode);
    // Published once the timer is in place but before the run begins. A stop that arrives in that
    // gap still ends the run, as it is kept for the next one.
    loop = CFRunLoopGetCurrent();
    result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 3600.0, false);
    CFRunLoopTimerInvalidate(t);
    CFRelease(t);
  });
  while (!loop.load()) std::this_thread::yield();
  CFRunLoopStop(loop.load());
  // `result` is not atomic; the join is what makes it readable here.
  runner.join();
  EXPECT_EQ(result, kCFRunLoopRunStopped);
}

}  // namespace
