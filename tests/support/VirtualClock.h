// A fixture that runs each test on the virtual clock, starting at 0 s, and puts real time back
// afterwards. Time then moves only when the test moves it or runs a run loop.
#pragma once

#include <gtest/gtest.h>

#include "corefoundation/CFDate.h"

namespace tarvo {
namespace test {

class VirtualClockFixture : public ::testing::Test {
 protected:
  void SetUp() override { corefoundation::Clock::UseVirtualTime(0.0); }
  void TearDown() override { corefoundation::Clock::UseRealTime(); }
};

}  // namespace test
}  // namespace tarvo
