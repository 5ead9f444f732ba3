/*
 * Checks how a MorwickAUViewDocument passes preset and user messages on to the unit's own document
 * and preset target, and how ZPluginAUView takes and replaces its audio manager. The fixture's
 * unit answers two properties with recording objects that append to one list, so a test compares
 * what was called and in what order across both. Properties and shared elements the constructor
 * should see must be set before Make.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AUViewSupport.h"
#include "MorwickAUViewDocument.h"
#include "ZAUViewAudioManager.h"
#include "ZAudioDocument.h"
#include "ZException.h"
#include "ZMessageIds.h"
#include "ZPluginAUView.h"
#include "carbon/AlertRecorder.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

std::vector<std::string> gCalls;

// The unit's own document: it notes the messages it is handed.
class UnitDocument : public ZAudioDocument {
 public:
  UnitDocument(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZAudioDocument(xml, app) {}
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    gCalls.push_back("document " + std::to_string(message->what));
  }
};

struct PresetTarget : ZAUPresetTarget {
  void PresetChanged() override { gCalls.push_back("PresetChanged"); }
};

class ZAUViewPresetsDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    unitDocument.reset(new UnitDocument(ViewDocumentXML(), &app));
    // The property's holder is a pointer to the base type, so the closure captures that type and
    // its size and copy match what the reader expects.
    boost::shared_ptr<ZAudioDocument> document = unitDocument;
    view.unit->AnswerProperty(ZAUPROP_DOCUMENT, 0, {sizeof(boost::shared_ptr<ZAudioDocument>), [document](void* d) {
                                                    // Placement new builds a counted copy in the
                                                    // reader's raw storage, so the reader owns one
                                                    // reference and has to drop it.
                                                    new (d) boost::shared_ptr<ZAudioDocument>(document);
                                                    return (OSStatus)noErr;
                                                  }});
    ZAUPresetTarget* target = &presetTarget;
    view.unit->AnswerValue(ZAUPROP_PRESETTARGET, 0, target);
  }
  boost::shared_ptr<MorwickAUViewDocument> Make() {
    return boost::shared_ptr<MorwickAUViewDocument>(new MorwickAUViewDocument(ViewDocumentXML(), &app, view.unit.get()));
  }
  static boost::shared_ptr<ZMessage> Message(int32_t what) { return boost::shared_ptr<ZMessage>(new ZMessage(what)); }

  // Declared first and so destroyed last, because the documents are given a pointer to it.
  TestApp app;
  ViewUnit view;
  boost::shared_ptr<UnitDocument> unitDocument;
  PresetTarget presetTarget;
};

TEST_F(ZAUViewPresetsDocumentTest, CommandsGoToTheUnitsDocumentAndLoadsTellThePresetTarget) {
  boost::shared_ptr<MorwickAUViewDocument> document = Make();
  // Counted after Make, so the baseline already includes the fixture's pointer, the property's
  // copy and whatever construction kept.
  const long references = unitDocument.use_count();
  // Saves reach the document alone, while loads and recalls add PresetChanged after it.
  // ZELEMENTCHANGED reaches neither.
  struct Row {
    int32_t what;
    std::vector<std::string> calls;
  } rows[] = {
      {ZPRESETSAVE, {"document 74"}},
      {ZPRESETLOAD, {"document 75", "PresetChanged"}},
      {PLUGINSAVETOPRESETB, {"document 165"}},
      {PLUGINRECALLPRESETB, {"document 166", "PresetChanged"}},
      {PLUGINRECALLPRESETD, {"document 170", "PresetChanged"}},
      {ZUSERMESSAGESTART, {"document 16777216"}},
      {ZUSERMESSAGESTART + 1, {"document 16777217"}},
      {ZELEMENTCHANGED, {}},
  };
  for (const Row& row : rows) {
    gCalls.clear();
    document->HandleZMessage(Message(row.what));
    EXPECT_EQ(gCalls, row.calls) << row.what;
    EXPECT_EQ(unitDocument.use_count(), references) << "the view keeps no reference to the unit's document";
  }
}

TEST_F(ZAUViewPresetsDocumentTest, WithoutTheUnitsDocumentALoadStillTellsThePresetTargetOnce) {
  view.unit->RemoveProperty(ZAUPROP_DOCUMENT, 0);
  boost::shared_ptr<MorwickAUViewDocument> document = Make();
  document->HandleZMessage(Message(ZPRESETLOAD));
  document->HandleZMessage(Message(PLUGINSAVETOPRESETA));
  // One entry covers both messages: the load tells the target although no document took it, and
  // the save leaves no trace.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"PresetChanged"}));
  EXPECT_FALSE(document->GetOutputNetwork());

  // Removed after the document was made, so the empty list shows that the target is looked up for
  // each load and not remembered from construction.
  view.unit->RemoveProperty(ZAUPROP_PRESETTARGET, 0);
  gCalls.clear();
  document->HandleZMessage(Message(PLUGINRECALLPRESETA));
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(ZAUViewPresetsDocumentTest, TheLearningModeElementIsObservedWhileTheDocumentLives) {
  boost::shared_ptr<MorwickAUViewDocument> without = Make();
  EXPECT_FALSE(without->GetLearningModeElement());

  boost::shared_ptr<ZElement> learning(new ZElement("LearningMode", ZDISCRETE, nullptr, 0));
  view.Share({{"LearningMode", learning}});
  boost::shared_ptr<MorwickAUViewDocument> with = Make();
  EXPECT_EQ(with->GetLearningModeElement(), learning);
  ASSERT_EQ(learning->CountObservers(), 1);
  EXPECT_EQ(learning->GetObserver(0), with.get());
  // This drops the last reference. The element outlives the document here, so an observer left
  // behind would be a dangling pointer.
  with.reset();
  EXPECT_EQ(learning->CountObservers(), 0);
}

TEST(ZPluginAUViewTest, ASecondAudioManagerReplacesTheFirstWithoutAnAlert) {
  // The recorder is shared by the whole process, so alerts from earlier tests must go before the
  // check for none.
  carbon::AlertRecorder::Clear();
  ZPluginAUView app;
  static const std::string text = "<app>\n<audiomanager name=\"a\">\n</audiomanager>\n<other>\n</other>\n</app>\n";
  ZXMLDocument xml(text.data(), int(text.size()));
  boost::shared_ptr<ZXMLElement> manager = xml.GetChild(0)->GetNamedChild("audiomanager", 0);
  app.AddAudioManager(manager);
  ZAudioManager* first = app.GetAudioManager();
  ASSERT_TRUE(dynamic_cast<ZAUViewAudioManager*>(first));
  // The pointer in first is not used after this call, since its manager may be gone; the check
  // below asks the application again.
  app.AddAudioManager(manager);
  EXPECT_TRUE(dynamic_cast<ZAUViewAudioManager*>(app.GetAudioManager()));
  EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());

  try {
    app.AddAudioManager(xml.GetChild(0)->GetNamedChild("other", 0));
    // Reached only if nothing was thrown. It records a failure without throwing a ZException, so
    // the handler below cannot swallow it.
    ADD_FAILURE() << "another tag was taken";
  } catch (ZException& e) {
    EXPECT_EQ(e.GetMessage().ToStdString(), "ZApp::AddAudioManager, XML tag is not a <audiomanager>.");
  }
  try {
    app.GetAudioManager()->ExtractHeader();
    ADD_FAILURE() << "the manager was written";
  } catch (ZException& e) {
    EXPECT_EQ(e.GetCode(), -2);
    EXPECT_EQ(e.GetMessage().ToStdString(), "Implement ExtractHeader in ZPluginAudioManager\n");
  }
}

}  // namespace
