// The Audio Unit view application's own virtual operations keep their slots: ZPlugin is a virtual
// base, so the view application's own table holds every operation it overrides, in the order
// declared. The destructor was once declared first, which put its two entries before the three
// operations and moved each of them by two.
#include <cstddef>

#include <gtest/gtest.h>

#include "VirtualSlot.h"
#include "ZPluginAUView.h"

namespace {

using tarvo::ZPluginAUView;
using tarvo::test::VirtualSlotOf;

// A class of the view application's own: its first new operation takes the first slot after the
// view application's table, which tells how many entries that table has.
struct AUViewSlotProbe : ZPluginAUView {
  virtual void FirstOperationAfterTheTable() {}
};

TEST(ZPluginAUViewSlots, TheAudioManagerAndTheGesturesComeFirstAndTheTwoOfTheDestructorLast) {
  const struct {
    const char* operation;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
  } rows[] = {
      {"AddAudioManager", VirtualSlotOf(&ZPluginAUView::AddAudioManager), 0},
      {"BeginParameterGesture", VirtualSlotOf(&ZPluginAUView::BeginParameterGesture), 1},
      {"EndParameterGesture", VirtualSlotOf(&ZPluginAUView::EndParameterGesture), 2},
      // Slots 3 and 4 are the destructor's: the table ends there.
      {"the table's end", VirtualSlotOf(&AUViewSlotProbe::FirstOperationAfterTheTable), 5},
  };
  for (const auto& row : rows) EXPECT_EQ(row.slot, row.expected) << row.operation;
}

}  // namespace
