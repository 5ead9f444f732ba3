// Every test of this program runs on the virtual clock: the instances' application and MIDI
// timers fire a fixed number of times per tick, however loaded the machine is.
#include <gtest/gtest.h>

#include "VirtualClock.h"

namespace {

::testing::Environment* const kVirtualClock =
    ::testing::AddGlobalTestEnvironment(new tarvo::test::VirtualClockEnvironment);

}  // namespace
