// The virtual clock for tests: time then moves only when a test moves it or runs a run loop, so
// how many timers fire in a span never depends on the machine's load.
#pragma once

#include <gtest/gtest.h>

#include "corefoundation/Clock.h"

namespace tarvo {
namespace test {

// A fixture that runs each test on the virtual clock, starting at 0 s, and puts real time back
// afterwards.
class VirtualClockFixture : public ::testing::Test {
 protected:
  void SetUp() override { corefoundation::Clock::UseVirtualTime(0.0); }
  void TearDown() override { corefoundation::Clock::UseRealTime(); }
};

// Runs a whole test program on one virtual clock that only ever moves forward, starting at 0 s.
// For programs whose objects keep run-loop timers between ticks: their fire dates were set on
// this clock, and a clock that stepped back (say to real time between ticks) would leave them
// dated ahead of the next ticks, which then fire few of them or none. Register it once per
// program, with ::testing::AddGlobalTestEnvironment; a test that sets the clock elsewhere puts it
// back where it found it.
class VirtualClockEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { corefoundation::Clock::UseVirtualTime(0.0); }
  void TearDown() override { corefoundation::Clock::UseRealTime(); }
};

}  // namespace test
}  // namespace tarvo
