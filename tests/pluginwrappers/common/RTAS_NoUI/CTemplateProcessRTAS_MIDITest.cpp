#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelEditorUser.h"
#include "CantorelInstances.h"
#include "CountingAllocator.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/PlugInTypes.h"

using namespace tarvo::protools;
using namespace tarvo::test;

namespace {

class CTemplateProcessRTAS_MIDITest : public ::testing::Test {
 protected:
  // A stereo real-time instance whose MIDI notes edit the scale (key C, major): the user has
  // switched on the editor's MIDI scale button.
  std::unique_ptr<PlugInInstance> NewListening() {
    auto instance = NewCantorel(*bundle, "psRT");
    if (instance) CantorelEditorUser(*instance).Click(kAcceptMIDI);
    Tick();
    return instance;
  }

  std::shared_ptr<PlugInBundle> bundle = LoadCantorel();
};

TEST_F(CTemplateProcessRTAS_MIDITest, EachRealTimeInstanceHasOneMidiNodeNamedAfterItsType) {
  for (const char* type : {"pmRT", "psRT", "pmAS"}) {
    SCOPED_TRACE(type);
    auto instance = NewCantorel(*bundle, type);
    ASSERT_TRUE(instance);
    std::vector<std::string> nodes;
    ASSERT_EQ(instance->GetMidiNodes(&nodes), kDAENoErr);
    if (instance->Type().kind == kDAEKind_RTAS)
      EXPECT_EQ(nodes, std::vector<std::string>{"Tarvo Cantorel"});
    else
      EXPECT_TRUE(nodes.empty());
  }
}

// A note is only queued on the thread that delivers it, which allocates nothing for it; the
// processing application's next drain on the main thread hands it to the document, whose scale
// then changes (shown in the settings).
TEST_F(CTemplateProcessRTAS_MIDITest, ANoteReachesTheDocumentInTheApplicationsDrainNotOnTheDeliveringThread) {
  auto instance = NewListening();
  ASSERT_TRUE(instance);
  const std::string before = SettingsText(*instance);
  const std::vector<DAEMIDIEvent> events = {MidiNoteOn(0, 0, 64, 100)};
  {
    AudioThreadScope audioThread;
    ASSERT_EQ(instance->DeliverMidi(0, events), kDAENoErr);
    EXPECT_EQ(audioThread.Allocations(), 0);
  }
  EXPECT_EQ(SettingsText(*instance), before);
  Tick();
  EXPECT_NE(SettingsText(*instance), before);
}

// Only note-ons with a velocity change the scale: a note-on of velocity 0 is a note-off, and
// note-offs and other messages change nothing; every channel counts.
TEST_F(CTemplateProcessRTAS_MIDITest, ANoteOnOfVelocityZeroIsANoteOffAndChangesNothing) {
  const struct {
    uint8_t status, note, velocity;
    bool changes;
  } cases[] = {
      {0x90, 64, 100, true},  {0x9F, 64, 1, true},    {0x90, 64, 0, false},
      {0x80, 64, 100, false}, {0xB0, 64, 100, false}, {0xE0, 64, 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + std::to_string(c.velocity));
    auto instance = NewListening();
    ASSERT_TRUE(instance);
    const std::string before = SettingsText(*instance);
    ASSERT_EQ(instance->DeliverMidi(0, {MidiMessage(0, c.status, c.note, c.velocity)}), kDAENoErr);
    Tick();
    EXPECT_EQ(SettingsText(*instance) != before, c.changes);
  }
}

}  // namespace
