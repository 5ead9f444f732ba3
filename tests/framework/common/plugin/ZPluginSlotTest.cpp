// The plug-in application's own virtual operations follow the application's: the wrappers' view
// applications derive from it and override some of them. The gesture operations were once the
// application's, which put them among the application's slots and moved every slot of the
// plug-in's by two; the windows now reach them through ZParameterGestures, and their slots are the
// plug-in's, between GetParameter and GetParameterValue.
#include <cstddef>

#include <gtest/gtest.h>

#include "ZPlugin.h"
#include "VirtualSlot.h"

namespace {

using tarvo::ZPlugin;
using tarvo::test::VirtualSlotOf;

TEST(ZPluginSlots, ThePlugInsOwnOperationsFollowTheApplicationsInOrder) {
  const struct {
    const char* operation;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
  } rows[] = {
      {"StartTimer", VirtualSlotOf(&ZPlugin::StartTimer), 13},
      {"Quit", VirtualSlotOf(&ZPlugin::Quit), 17},
      {"AddAudioManager", VirtualSlotOf(&ZPlugin::AddAudioManager), 33},
      {"InstallAppleEventHandlers", VirtualSlotOf(&ZPlugin::InstallAppleEventHandlers), 58},
      {"SetParameterFn", VirtualSlotOf(&ZPlugin::SetParameterFn), 59},
      {"AddElementsRecursive", VirtualSlotOf(&ZPlugin::AddElementsRecursive), 60},
      {"GetParameterCount", VirtualSlotOf(&ZPlugin::GetParameterCount), 61},
      {"GetParameterName", VirtualSlotOf(&ZPlugin::GetParameterName), 62},
      {"GetParameter", VirtualSlotOf(&ZPlugin::GetParameter), 63},
      {"BeginParameterGesture", VirtualSlotOf(&ZPlugin::BeginParameterGesture), 64},
      {"EndParameterGesture", VirtualSlotOf(&ZPlugin::EndParameterGesture), 65},
      {"GetParameterValue", VirtualSlotOf(&ZPlugin::GetParameterValue), 66},
      {"SetParameterValue", VirtualSlotOf(&ZPlugin::SetParameterValue), 67},
      {"AddParameter", VirtualSlotOf(&ZPlugin::AddParameter), 68},
  };
  for (const auto& row : rows) EXPECT_EQ(row.slot, row.expected) << row.operation;
}

}  // namespace
