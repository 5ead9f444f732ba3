#include <climits>

#include <gtest/gtest.h>

#include "TestBundles.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

class PlugInMidiTest : public ::testing::Test {
 protected:
  std::shared_ptr<PlugInBundle> bundle = LoadTestBundle("TestGain");
  std::unique_ptr<PlugInInstance> instance = NewInitializedInstance(*bundle, "tmRT");
};

TEST_F(PlugInMidiTest, RealTimeInstancesHaveTheNodesTheyMadeAndAudioSuiteOnesNone) {
  std::vector<std::string> nodes;
  ASSERT_EQ(instance->GetMidiNodes(&nodes), kDAENoErr);
  EXPECT_EQ(nodes, std::vector<std::string>{"Test Gain MIDI"});
  auto offline = NewInitializedInstance(*bundle, "tmAS");
  ASSERT_EQ(offline->GetMidiNodes(&nodes), kDAENoErr);
  EXPECT_TRUE(nodes.empty());
  EXPECT_EQ(offline->DeliverMidi(0, {MidiNoteOn(0, 0, 60, 100)}), kDAEErr_Param);
}

TEST_F(PlugInMidiTest, EventsArriveInOrderWithTheirBytesAndSampleOffsets) {
  ASSERT_EQ(instance->DeliverMidi(0, {MidiNoteOn(0, 0, 60, 100), MidiNoteOff(32, 0, 60, 0),
                                      MidiMessage(5, 0xBF, 1, 7), MidiNoteOn(63, 15, 61, 0)}),
            kDAENoErr);
  EXPECT_EQ(InstanceInfo(*instance, "midi"), "903C64@0 803C00@32 BF0107@5 9F3D00@63");
}

TEST_F(PlugInMidiTest, AListWithOneBadEventDeliversNothing) {
  DAEMIDIEvent noBytes = MidiNoteOn(0, 0, 60, 100);
  noBytes.length = 0;
  DAEMIDIEvent noStatus = MidiMessage(0, 0x3C, 0x64, 0);
  const DAEMIDIEvent bad[] = {noBytes, noStatus, MidiNoteOn(-1, 0, 60, 100)};
  for (const DAEMIDIEvent& event : bad)
    EXPECT_EQ(instance->DeliverMidi(0, {MidiNoteOn(0, 0, 60, 100), event}), kDAEErr_Param);
  EXPECT_EQ(instance->DeliverMidi(1, {MidiNoteOn(0, 0, 60, 100)}), kDAEErr_Param) << "no second node";
  EXPECT_EQ(InstanceInfo(*instance, "midi"), "");
}

// The plug-in turns a note into control values at idle time; the host sees each as a gesture with
// the 32-bit value of the library's mappings: note 50 is the middle of Level's 0..100, note 120
// lies beyond it and is limited, velocity 4 is Mode's last index and 5 its first.
TEST_F(PlugInMidiTest, ValuesAPlugInSetsReachTheHostBetweenTouchAndRelease) {
  typedef ControlEvent E;
  ASSERT_EQ(instance->DeliverMidi(0, {MidiNoteOn(0, 0, 50, 4)}), kDAENoErr);
  EXPECT_TRUE(instance->TakeControlEvents().empty()) << "nothing before idle time";
  ASSERT_EQ(instance->Idle(), kDAENoErr);
  EXPECT_EQ(instance->TakeControlEvents(),
            (std::vector<E>{{E::kTouched, 2, 0}, {E::kChanged, 2, 0}, {E::kReleased, 2, 0},
                            {E::kTouched, 3, 0}, {E::kChanged, 3, INT32_MAX}, {E::kReleased, 3, 0}}));
  ASSERT_EQ(instance->DeliverMidi(0, {MidiNoteOn(0, 0, 120, 5)}), kDAENoErr);
  ASSERT_EQ(instance->Idle(), kDAENoErr);
  std::vector<E> events = instance->TakeControlEvents();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[1], (E{E::kChanged, 2, INT32_MAX}));
  EXPECT_EQ(events[4], (E{E::kChanged, 3, INT32_MIN}));
  int32_t value = 0;
  EXPECT_EQ(instance->GetControlValue(2, &value), kDAENoErr);
  EXPECT_EQ(value, INT32_MAX);
}

// Mended: the host was told of every value the plug-in set, the value a control already held
// included, so a recall of the whole state told every control as changed. Now the host hears only
// of a new value; the gesture around it still reaches it.
TEST_F(PlugInMidiTest, AValueAControlAlreadyHoldsIsNotToldAsAChange) {
  typedef ControlEvent E;
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(instance->DeliverMidi(0, {MidiNoteOn(0, 0, 50, 4)}), kDAENoErr);
    ASSERT_EQ(instance->Idle(), kDAENoErr);
  }
  const std::vector<E> told = instance->TakeControlEvents();
  ASSERT_EQ(told.size(), 10u);
  EXPECT_EQ(std::vector<E>(told.begin() + 6, told.end()),
            (std::vector<E>{{E::kTouched, 2, 0}, {E::kReleased, 2, 0}, {E::kTouched, 3, 0}, {E::kReleased, 3, 0}}));
}

TEST_F(PlugInMidiTest, TheMidiChunkSavesWhichNodesTakeEvents) {
  std::vector<uint8_t> enabled;
  ASSERT_EQ(instance->GetChunk(FourCC("midi"), &enabled), kDAENoErr);
  ASSERT_EQ(enabled.size(), 64u);
  std::vector<uint8_t> disabled = enabled;
  disabled[60] = 0;
  ASSERT_EQ(instance->SetChunk(FourCC("midi"), disabled), kDAENoErr);
  EXPECT_EQ(instance->DeliverMidi(0, {MidiNoteOn(0, 0, 60, 100)}), kDAENoErr);
  EXPECT_EQ(InstanceInfo(*instance, "midi"), "") << "a disabled node takes nothing";
  ASSERT_EQ(instance->SetChunk(FourCC("midi"), enabled), kDAENoErr);
  EXPECT_EQ(instance->DeliverMidi(0, {MidiNoteOn(0, 0, 60, 100)}), kDAENoErr);
  EXPECT_EQ(InstanceInfo(*instance, "midi"), "903C64@0");
}

}  // namespace
