// The looper's virtual operations keep their slots: applications, plug-ins and the signal looper
// derive from it and are called through its table, so the order is part of its interface. An
// operation that answers an application's serial was once declared virtual before WaitUntilAlive,
// which moved every slot from WaitUntilAlive on, and every slot of the applications after them,
// by one; it is not virtual now.
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

#include "ZLooper.h"
#include "ZMessage.h"
#include "VirtualSlot.h"

namespace {

using tarvo::ZHandler;
using tarvo::ZLooper;
using tarvo::ZMessage;
using tarvo::test::VirtualSlotOf;

TEST(ZLooperSlots, TheObjectsTheHandlersAndTheLoopersOperationsFollowTheTwoOfTheDestructorInOrder) {
  typedef int32_t (ZLooper::*PostToTarget)(boost::shared_ptr<ZMessage>, ZHandler*);
  const struct {
    const char* operation;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
  } rows[] = {
      {"IsKindOf", VirtualSlotOf(&ZLooper::IsKindOf), 2},
      {"GetClassName", VirtualSlotOf(&ZLooper::GetClassName), 3},
      {"ExtractHeader", VirtualSlotOf(&ZLooper::ExtractHeader), 4},
      {"ExtractBody", VirtualSlotOf(&ZLooper::ExtractBody), 5},
      {"Load", VirtualSlotOf(&ZLooper::Load), 6},
      {"Dump", VirtualSlotOf(&ZLooper::Dump), 7},
      {"GetApp", VirtualSlotOf(&ZLooper::GetApp), 8},
      {"SetLooper", VirtualSlotOf(&ZLooper::SetLooper), 9},
      {"GetLooper", VirtualSlotOf(&ZLooper::GetLooper), 10},
      {"HandleZMessage", VirtualSlotOf(&ZLooper::HandleZMessage), 11},
      {"WaitUntilAlive", VirtualSlotOf(&ZLooper::WaitUntilAlive), 12},
      {"StartTimer", VirtualSlotOf(&ZLooper::StartTimer), 13},
      {"OnHandlerAdded", VirtualSlotOf(&ZLooper::OnHandlerAdded), 14},
      {"OnHandlerRemoved", VirtualSlotOf(&ZLooper::OnHandlerRemoved), 15},
      {"Run", VirtualSlotOf(&ZLooper::Run), 16},
      {"Quit", VirtualSlotOf(&ZLooper::Quit), 17},
      {"MessageLoop", VirtualSlotOf(&ZLooper::MessageLoop), 18},
      {"IsElementChangePending", VirtualSlotOf(&ZLooper::IsElementChangePending), 19},
      {"PostMessage", VirtualSlotOf(static_cast<PostToTarget>(&ZLooper::PostMessage)), 20},
      {"Broadcast", VirtualSlotOf(&ZLooper::Broadcast), 21},
      {"DispatchAll", VirtualSlotOf(&ZLooper::DispatchAll), 22},
      {"Startup", VirtualSlotOf(&ZLooper::Startup), 23},
      {"DispatchOne", VirtualSlotOf(&ZLooper::DispatchOne), 24},
  };
  for (const auto& row : rows) EXPECT_EQ(row.slot, row.expected) << row.operation;
}

}  // namespace
