#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AudioDocumentSupport.h"
#include "carbon/AlertRecorder.h"
#include "carbon/NavScript.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZElement> ElementPtr;

const char* const kFlags[] = {"PresetAActive", "PresetBActive", "PresetCActive", "PresetDActive"};

std::string FlagsXML() {
  std::string xml;
  for (const char* flag : kFlags) xml += DiscreteXML(flag, 2);
  return xml;
}

std::string FactoryPreset(const char* name, const char* version, float gain) {
  return std::string("<preset name=\"") + name + "\" class=\"ZAudioDocumentClass\" version=\"" + version +
         "\">\n<document name=\"F\" class=\"ZAudioDocumentClass\">\n<elements>\n" + FloatXML("gain", gain) +
         "</elements>\n</document>\n</preset>\n";
}

class ZPluginPresetsAudioDocumentTest : public AlertFixture {
 protected:
  boost::shared_ptr<PresetsDocument> Make(const std::string& elements, const std::string& rest = std::string()) {
    boost::shared_ptr<PresetsDocument> made = MakeDocument<PresetsDocument>(app, DocumentXML("D", elements, "", rest));
    made->FindElement(ZString("gain"), gain);
    return made;
  }
  void Send(ZDocument& document, int32_t what) {
    document.HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(what)));
  }
  std::vector<int> Flags(ZElement& document) {
    std::vector<int> values;
    for (const char* name : kFlags) {
      ElementPtr flag;
      values.push_back(document.FindElement(ZString(name), flag) ? flag->GetDiscrete() : -1);
    }
    return values;
  }

  AudioDocumentApp app;
  ElementPtr gain;
};

TEST_F(ZPluginPresetsAudioDocumentTest, RecallingASlotBringsBackItsStateAndMarksItAlone) {
  auto document = Make(FloatXML("gain") + FlagsXML());
  gain->SetZFloat(10.0f, true);
  Send(*document, PLUGINSAVETOPRESETA);
  gain->SetZFloat(20.0f, true);
  Send(*document, PLUGINSAVETOPRESETC);
  gain->SetZFloat(30.0f, true);
  EXPECT_EQ(Flags(*document), (std::vector<int>{0, 0, 0, 0}));  // saving marks nothing

  LoadRecorder recorder(&app);
  ElementPtr flagA;
  document->FindElement(ZString("PresetAActive"), flagA);
  recorder.Observe(gain);
  recorder.Observe(flagA);
  app.DispatchAll();
  recorder.events.clear();

  Send(*document, PLUGINRECALLPRESETA);
  EXPECT_EQ(gain->GetZFloat(), 10.0f);
  EXPECT_EQ(Flags(*document), (std::vector<int>{1, 0, 0, 0}));
  // The flags are ordinary changes: their notices follow the loaded values at the next flush.
  EXPECT_EQ(recorder.ChangesInsideTheLoad()[ToElementId(gain.get())], 1);
  EXPECT_TRUE(flagA->HasDeferredChange());
  const size_t afterLoad = recorder.events.size();
  document->FlushDeferredChanges();
  app.DispatchAll();
  ASSERT_EQ(recorder.events.size(), afterLoad + 1);
  EXPECT_EQ(recorder.events.back().element, ToElementId(flagA.get()));

  Send(*document, PLUGINRECALLPRESETC);
  EXPECT_EQ(gain->GetZFloat(), 20.0f);
  EXPECT_EQ(Flags(*document), (std::vector<int>{0, 0, 1, 0}));
  // The flags stored in the slot's state do not count: the recall sets them afterwards.
  Send(*document, PLUGINSAVETOPRESETA);
  Send(*document, PLUGINRECALLPRESETA);
  EXPECT_EQ(Flags(*document), (std::vector<int>{1, 0, 0, 0}));
}

TEST_F(ZPluginPresetsAudioDocumentTest, EachCommandReachesItsOwnSlot) {
  auto document = Make(FloatXML("gain") + FlagsXML());
  const int32_t saves[] = {PLUGINSAVETOPRESETA, PLUGINSAVETOPRESETB, PLUGINSAVETOPRESETC, PLUGINSAVETOPRESETD};
  const int32_t recalls[] = {PLUGINRECALLPRESETA, PLUGINRECALLPRESETB, PLUGINRECALLPRESETC, PLUGINRECALLPRESETD};
  for (int slot = 0; slot < 4; ++slot) {
    gain->SetZFloat(float(slot + 1), true);
    Send(*document, saves[slot]);
  }
  for (int slot = 3; slot >= 0; --slot) {
    SCOPED_TRACE(slot);
    Send(*document, recalls[slot]);
    EXPECT_EQ(gain->GetZFloat(), float(slot + 1));
    std::vector<int> expected(4, 0);
    expected[size_t(slot)] = 1;
    EXPECT_EQ(Flags(*document), expected);
  }
  // Saving again replaces the slot's state.
  gain->SetZFloat(50.0f, true);
  document->SaveToCompareSlot(1);
  gain->SetZFloat(0.0f, true);
  document->RecallCompareSlot(1);
  EXPECT_EQ(gain->GetZFloat(), 50.0f);
}

TEST_F(ZPluginPresetsAudioDocumentTest, AnEmptySlotOrOneOutsideTheFourChangesNothing) {
  auto document = Make(FloatXML("gain") + FlagsXML());
  ElementPtr flagB;
  document->FindElement(ZString("PresetBActive"), flagB);
  flagB->SetDiscrete(1, true);
  gain->SetZFloat(3.0f, true);
  LoadRecorder recorder(&app);
  recorder.Observe(gain);
  app.DispatchAll();
  recorder.events.clear();

  Send(*document, PLUGINRECALLPRESETD);
  document->SaveToCompareSlot(4);
  document->SaveToCompareSlot(-1);
  document->RecallCompareSlot(4);
  document->RecallCompareSlot(-1);
  app.DispatchAll();
  EXPECT_EQ(gain->GetZFloat(), 3.0f);
  EXPECT_EQ(Flags(*document), (std::vector<int>{0, 1, 0, 0}));
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ZPluginPresetsAudioDocumentTest, ADocumentWithoutFlagsRecallsItsSlots) {
  auto document = Make(FloatXML("gain"));
  gain->SetZFloat(4.0f, true);
  Send(*document, PLUGINSAVETOPRESETB);
  gain->SetZFloat(0.0f, true);
  Send(*document, PLUGINRECALLPRESETB);
  EXPECT_EQ(gain->GetZFloat(), 4.0f);
}

TEST_F(ZPluginPresetsAudioDocumentTest, WithoutFactoryPresetsThereIsOnlyInitWhichLoadsNothing) {
  auto document = Make(FloatXML("gain", 2.0f));
  EXPECT_EQ(document->GetFactoryPresetCount(), 1);
  EXPECT_EQ(document->GetFactoryPresetName(0).ToStdString(), "Init");
  document->LoadFactoryPreset(0);
  EXPECT_EQ(gain->GetZFloat(), 2.0f);
}

TEST_F(ZPluginPresetsAudioDocumentTest, FactoryPresetsAreNamedAndLoadedByIndexWithoutAVersionTest) {
  auto document = Make(FloatXML("gain"), "<presets>\n" + FactoryPreset("Soft", "1.0", 1.0f) +
                                             FactoryPreset("Hard", "0.1", 2.0f) +
                                             FactoryPreset("Wide", "1.0", 3.0f) + "</presets>\n");
  EXPECT_EQ(document->GetFactoryPresetCount(), 3);
  const std::pair<int32_t, const char*> names[] = {{0, "Soft"}, {1, "Hard"}, {2, "Wide"}, {3, "Init"}, {-1, "Init"}};
  for (const auto& row : names) EXPECT_EQ(document->GetFactoryPresetName(row.first).ToStdString(), row.second) << row.first;
  document->LoadFactoryPreset(1);
  EXPECT_EQ(gain->GetZFloat(), 2.0f);
  document->LoadFactoryPreset(3);
  document->LoadFactoryPreset(-1);
  EXPECT_EQ(gain->GetZFloat(), 2.0f);
  EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());
}

TEST_F(ZPluginPresetsAudioDocumentTest, ItAnswersItsOwnClassNameAndOtherwiseAsAnAudioDocument) {
  auto document = Make(FloatXML("gain"));
  const std::pair<const char*, bool> rows[] = {{"ZPluginPresetsAudioDocumentDocumentClass", true},
                                               {"ZAudioDocumentClass", true},
                                               {"ZDocumentClass", true},
                                               {"ZHandlerClass", true},
                                               {"ZObject", true},
                                               {"ZPluginPresetsAudioDocumentClass", false},
                                               {"ZElementClass", false}};
  for (const auto& row : rows) EXPECT_EQ(document->IsKindOf(row.first), row.second) << row.first;
  EXPECT_TRUE(document->CanClose());
  // Anything but the compare commands is the plug-in document's.
  carbon::NavScript::Clear();
  carbon::NavScript::Push(carbon::NavAnswer::Cancel());
  Send(*document, ZPRESETLOAD);
  EXPECT_EQ(carbon::NavScript::Runs().size(), 1u);
  carbon::NavScript::Clear();
}

}  // namespace
