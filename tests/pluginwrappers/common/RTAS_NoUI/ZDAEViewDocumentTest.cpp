#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CantorelBundles.h"
#include "CantorelEditorUser.h"
#include "CantorelInstances.h"
#include "carbon/AlertRecorder.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/PlugInTypes.h"

using namespace tarvo::protools;
using namespace tarvo::test;
using carbon::AlertRecorder;

namespace {

// The editor's document as the user reaches it through the editor in a host window: its buttons
// run the document's commands, its controls edit elements; what comes of it is read where a user
// finds it: the host's controls, the saved settings and the editor's pixels.
class ZDAEViewDocumentTest : public CantorelInstanceTest {};

// The editor's compare commands act on the processing document: recalling slot B brings back the
// state saved there, and the host hears of the parameters that changed.
TEST_F(ZDAEViewDocumentTest, RecallingSlotBInTheEditorBringsBackTheStateSavedThere) {
  CantorelEditorUser user(*instance);
  ASSERT_TRUE(user.IsOpen());
  SetControl(*instance, "Key", 7);
  SetControl(*instance, "Pitch Correcton Time", 80);
  Tick();
  user.Click(kSaveB);
  SetControl(*instance, "Key", 2);
  SetControl(*instance, "Pitch Correcton Time", 300);
  Tick();
  instance->TakeControlEvents();

  user.Click(kRecallC);
  Tick();
  EXPECT_TRUE(instance->TakeControlEvents().empty()) << "an empty slot recalls nothing";

  user.Click(kRecallB);
  Tick();
  EXPECT_EQ(ControlNative(*instance, "Key"), 7.0);
  EXPECT_NEAR(ControlNative(*instance, "Pitch Correcton Time"), 80.0, 1e-4);
  const std::vector<ControlEvent> events = instance->TakeControlEvents();
  const int32_t key = ControlNamed(*instance, "Key");
  EXPECT_NE(std::find_if(events.begin(), events.end(),
                         [&](const ControlEvent& e) { return e.kind == ControlEvent::kChanged && e.control == key; }),
            events.end());
  EXPECT_EQ(StoredValue(*instance, "key"), 7.0);
  EXPECT_TRUE(AlertRecorder::Alerts().empty());
}

// Each published parameter has its proxy in the editor under the element's name: a host change
// reaches the processing document (and the saved settings) and the editor redraws to show it.
TEST_F(ZDAEViewDocumentTest, TheEditorShowsEachParameterAsItsHostControl) {
  CantorelEditorUser user(*instance);
  ASSERT_TRUE(user.IsOpen());
  const struct {
    const char* element;
    const char* control;
    double value;
  } cases[] = {
      {"pitchCorrectionOnOff", "Correct Pitch", 1},       {"transposeOnOff", "Transpose", 1},
      {"key", "Key", 10},                                 {"sourceType", "Pitch Range", 3},
      {"pitchCorrectionTime", "Pitch Correcton Time", 250}, {"pitchTranspose", "Pitch Transposition", 0},
      {"formantTranspose", "Formant Transposition", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    const std::vector<uint8_t> before = user.Look(kWholeEditor);
    SetControl(*instance, c.control, c.value);
    Tick();
    EXPECT_NEAR(StoredValue(*instance, c.element), c.value, 1e-4);
    EXPECT_NE(user.Look(kWholeEditor), before) << "the editor shows the new value";
  }
}

// A name that no proxy bears is the processing document's own element: the editor's detune slider
// edits it there directly, with nothing told to the host. Unknown names are refused.
TEST_F(ZDAEViewDocumentTest, TheEditorReachesAnUnpublishedElementInTheProcessingDocument) {
  CantorelEditorUser user(*instance);
  ASSERT_TRUE(user.IsOpen());
  instance->TakeControlEvents();
  EXPECT_EQ(StoredValue(*instance, "detune"), 0.0);
  user.Click(kDetuneTrack);
  EXPECT_TRUE(instance->TakeControlEvents().empty());
  Tick();
  EXPECT_GT(StoredValue(*instance, "detune"), 0.0);
}

// The editor is reached only through its window; a host of an older version that still calls
// one of the four retired slots of the table (two that drove the editor's document, two that read
// it) is refused, whatever it names.
TEST_F(ZDAEViewDocumentTest, AnOlderHostCallingTheRetiredEditorCallsIsRefused) {
  const DAEPlugInInterface& table = bundle->Interface();
  EXPECT_EQ(table.version >> 16, 1u);
  EXPECT_EQ(table.version & 0xFFFFu, 3u);
  double value = -1.0;
  int32_t count = -1;
  EXPECT_EQ(table.RetiredRunEditorCommand(nullptr, "Save to B"), kDAEErr_Param);
  EXPECT_EQ(table.RetiredSetEditorValue(nullptr, "detune", 12.5), kDAEErr_Param);
  EXPECT_EQ(table.RetiredGetEditorValue(nullptr, "detune", &value), kDAEErr_Param);
  EXPECT_EQ(table.RetiredGetEditorChangeCount(nullptr, "detune", &count), kDAEErr_Param);
  EXPECT_EQ(value, -1.0);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(StoredValue(*instance, "detune"), 0.0);
}

// The product's custom-scale answers go to the processing document: dropping the edits puts the
// selected scale's notes back.
TEST_F(ZDAEViewDocumentTest, DroppingACustomScaleInTheEditorUndoesTheScaleEdits) {
  CantorelEditorUser user(*instance);
  ASSERT_TRUE(user.IsOpen());
  user.Click(kAcceptMIDI);
  Tick();
  ASSERT_EQ(instance->DeliverMidi(0, {MidiNoteOn(0, 0, 66, 90)}), kDAENoErr);
  Tick();
  ASSERT_EQ(StoredValue(*instance, "currentScaleModified"), 1.0);
  user.Click(kDropScale);
  Tick();
  EXPECT_EQ(StoredValue(*instance, "currentScaleModified"), 0.0);
}

}  // namespace
