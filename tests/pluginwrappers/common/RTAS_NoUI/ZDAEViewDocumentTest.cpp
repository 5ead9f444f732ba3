#include <algorithm>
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
// run the document's commands, its controls edit elements; what the controls show is read from
// the document.
class ZDAEViewDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AlertRecorder::Clear();
    ASSERT_TRUE(instance);
  }
  void TearDown() override { AlertRecorder::Clear(); }

  double EditorValue(const std::string& element) {
    double value = -1.0;
    EXPECT_EQ(instance->GetEditorValue(element, &value), kDAENoErr) << element;
    return value;
  }

  std::shared_ptr<PlugInBundle> bundle = LoadCantorel();
  std::unique_ptr<PlugInInstance> instance = NewCantorel(*bundle, "psRT");
};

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
  EXPECT_EQ(EditorValue("key"), 7.0);
  EXPECT_EQ(EditorValue("PresetBActive"), 1.0);
  EXPECT_TRUE(AlertRecorder::Alerts().empty());
}

// Each published parameter has its proxy in the editor under the element's name: it shows the
// host control's value, a discrete one by its index.
TEST_F(ZDAEViewDocumentTest, TheEditorShowsEachParameterAsItsHostControl) {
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
    SetControl(*instance, c.control, c.value);
    EXPECT_NEAR(EditorValue(c.element), c.value, 1e-4);
    int32_t count = -1;
    EXPECT_EQ(instance->GetEditorChangeCount(c.element, &count), kDAENoErr);
  }
}

// A name that no proxy bears is the processing document's own element: the editor's detune slider
// edits it there directly, with nothing told to the host. Unknown names are refused.
TEST_F(ZDAEViewDocumentTest, TheEditorReachesAnUnpublishedElementInTheProcessingDocument) {
  CantorelEditorUser user(*instance);
  ASSERT_TRUE(user.IsOpen());
  instance->TakeControlEvents();
  EXPECT_EQ(EditorValue("detune"), 0.0);
  user.Click(kDetuneTrack);
  const double detune = EditorValue("detune");
  EXPECT_GT(detune, 0.0);
  EXPECT_TRUE(instance->TakeControlEvents().empty());
  Tick();
  const std::string text = SettingsText(*instance);
  const std::string stored = "name=\"detune\" class=\"ZElementClass\" type=\"ZFLOAT\" floatvalue=\"";
  const size_t at = text.find(stored);
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(text.substr(at + stored.size())), detune, 1e-4) << text.substr(at, 100);
  int32_t count = 0;
  EXPECT_EQ(instance->GetEditorChangeCount("detune", &count), kDAEErr_Param) << "no proxy";
  double value = 0.0;
  EXPECT_EQ(instance->GetEditorValue("no such element", &value), kDAEErr_Param);
}

// The user's commands and edits reach the editor only through its window; a host of the first
// editor version that still calls the two retired slots of the table is refused, whatever it names.
TEST_F(ZDAEViewDocumentTest, AnOlderHostCallingTheRetiredEditorCallsIsRefused) {
  const DAEPlugInInterface& table = bundle->Interface();
  EXPECT_EQ(table.version >> 16, 1u);
  EXPECT_EQ(table.version & 0xFFFFu, 2u);
  EXPECT_EQ(table.RetiredRunEditorCommand(nullptr, "Save to B"), kDAEErr_Param);
  EXPECT_EQ(table.RetiredSetEditorValue(nullptr, "detune", 12.5), kDAEErr_Param);
  EXPECT_EQ(EditorValue("detune"), 0.0);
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
  ASSERT_EQ(EditorValue("currentScaleModified"), 1.0);
  user.Click(kDropScale);
  Tick();
  EXPECT_EQ(EditorValue("currentScaleModified"), 0.0);
}

}  // namespace
