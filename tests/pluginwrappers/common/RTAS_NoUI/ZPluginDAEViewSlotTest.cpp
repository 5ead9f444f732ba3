// The view application's own virtual operations keep their slots: ZPlugin is a virtual base, so
// the view application's own table holds every operation it overrides, in the order declared, and
// the wrapper's editor half is called through it. The destructor was once declared first, which
// put its two entries before the parameter operations and moved each of them by two.
#include <cstddef>

#include <gtest/gtest.h>

#include "VirtualSlot.h"
#include "ZPluginDAEView.h"

namespace {

using tarvo::ZPluginDAEView;
using tarvo::test::VirtualSlotOf;

// A class of the view application's own: its first new operation takes the first slot after the
// view application's table, which tells how many entries that table has.
struct DAEViewSlotProbe : ZPluginDAEView {
  virtual void FirstOperationAfterTheTable() {}
};

TEST(ZPluginDAEViewSlots, TheParameterOperationsComeFirstAndTheTwoOfTheDestructorLast) {
  const struct {
    const char* operation;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
  } rows[] = {
      {"BeginParameterGesture", VirtualSlotOf(&ZPluginDAEView::BeginParameterGesture), 0},
      {"EndParameterGesture", VirtualSlotOf(&ZPluginDAEView::EndParameterGesture), 1},
      {"GetParameter", VirtualSlotOf(&ZPluginDAEView::GetParameter), 2},
      {"AddElementsRecursive", VirtualSlotOf(&ZPluginDAEView::AddElementsRecursive), 3},
      {"GetParameterValue", VirtualSlotOf(&ZPluginDAEView::GetParameterValue), 4},
      {"SetParameterValue", VirtualSlotOf(&ZPluginDAEView::SetParameterValue), 5},
      // Slots 6 and 7 are the destructor's: the table ends there.
      {"the table's end", VirtualSlotOf(&DAEViewSlotProbe::FirstOperationAfterTheTable), 8},
  };
  for (const auto& row : rows) EXPECT_EQ(row.slot, row.expected) << row.operation;
}

}  // namespace
