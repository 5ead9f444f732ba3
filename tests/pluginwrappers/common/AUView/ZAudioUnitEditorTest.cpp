#include <boost/shared_ptr.hpp>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <limits>

#include <gtest/gtest.h>

#include "AUViewSupport.h"
#include "MorwickAUView.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "VirtualClock.h"
#include "ZCarbonPane.h"
#include "ZDocument.h"
#include "ZPlugin.h"
#include "ZView.h"
#include "audiounit/ListenerProbe.h"
#include "carbon/AlertRecorder.h"
#include "carbon/HostSimulator.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The bundle the view finds its resources in: the Audio Unit's, registered under its identifier
// once per process. Its view XML may be replaced by a test and is put back by the fixture.
class AUBundle {
 public:
  static AUBundle& Get() {
    static AUBundle* bundle = new AUBundle;
    return *bundle;
  }
  void WriteViewXML(const std::string& text) { std::ofstream(resources + "/morwick_auview.xml") << text; }
  void RestoreViewXML() { WriteViewXML(signedXML); }
  const std::string& SignedXML() const { return signedXML; }

 private:
  AUBundle() {
    std::string root = folder.Path() + "/CantorelAU.bundle";
    resources = root + "/Contents/Resources";
    std::filesystem::create_directories(resources);
    std::ofstream(root + "/Contents/Info.ini") << "CFBundleIdentifier=com.tarvo.cantorel-au\nCFBundleVersion=1.0\n";
    signedXML = TempFolder::Read(std::string(TARVO_SIGNED_RESOURCE_DIR) + "/morwick_auview.xml");
    RestoreViewXML();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, (const UInt8*)root.c_str(), CFIndex(root.size()), true);
    CFBundleCreate(nullptr, url);
    CFRelease(url);
  }
  TempFolder folder;
  std::string resources;
  std::string signedXML;
};

std::vector<std::string> gHostHeard;

std::string Alerts() {
  std::string shown;
  for (const carbon::RecordedAlert& a : carbon::AlertRecorder::Alerts()) shown += a.message + " / " + a.explanation + "\n";
  return shown;
}

void HostAndUnitGesture(void*, AudioUnitCarbonView, const AudioUnitParameter* p, AudioUnitCarbonViewEventID event,
                        const void*) {
  gHostHeard.push_back(std::string(event == kEventControl_MouseDownInControl ? "host begin " : "host end ") +
                       std::to_string(p->mParameterID));
}

void UnitEvent(void*, void*, const AudioUnitEvent* e, uint64_t, AudioUnitParameterValue) {
  gHostHeard.push_back(
      std::string(e->mEventType == kAudioUnitEvent_BeginParameterChangeGesture ? "unit begin " : "unit end ") +
      std::to_string(e->mArgument.mParameter.mParameterID));
}

class ZAudioUnitEditorTest : public VirtualClockFixture {
 protected:
  void SetUp() override {
    VirtualClockFixture::SetUp();
    carbon::AlertRecorder::Clear();
    gHostHeard.clear();
    AUBundle::Get().RestoreViewXML();
    ComponentDescription d{'auvw', 'Cntl', 'Trvo', 0, 0};
    component = RegisterComponent(&d, MorwickAUViewEntry, "Cantorel View");
    ASSERT_EQ(OpenAComponent(component, &viewInstance), noErr);
    view.AddParameter(1, "pitchCorrectionTime", MakeParameterInfo("Retune", kAudioUnitParameterUnit_Generic, 0, 400, 50));
    listenersBefore = audiounit::CountListeners();
  }
  void TearDown() override {
    if (viewInstance) {
      EXPECT_EQ(CloseComponent(viewInstance), noErr);
    }
    if (host.window) DisposeWindow(host.window);
    UnregisterComponent(component);
    AUBundle::Get().RestoreViewXML();
    carbon::AlertRecorder::Clear();
    VirtualClockFixture::TearDown();
  }
  ZAudioUnitEditor* Editor() const { return (ZAudioUnitEditor*)GetComponentInstanceStorage(viewInstance); }
  OSStatus Create(bool compositing, Float32Point location = {0, 0}) {
    carbon::HostWindowSpec spec;
    spec.compositing = compositing;
    host = carbon::MakeHostWindow(spec);
    ControlRef root = nullptr;
    if (GetRootControl(host.window, &root) != noErr) CreateRootControl(host.window, &root);
    Float32Point size{300, 200};
    ControlRef out = nullptr;
    return AudioUnitCarbonViewCreate(viewInstance, view.unit.get(), host.window, root, &location, &size, &out);
  }

  ViewUnit view;
  Component component = nullptr;
  AudioUnitCarbonView viewInstance = nullptr;
  carbon::HostWindow host;
  long listenersBefore = 0;
};

TEST_F(ZAudioUnitEditorTest, ACreateCallWithAMissingArgumentMakesNoApplication) {
  carbon::HostWindowSpec spec;
  host = carbon::MakeHostWindow(spec);
  ControlRef root = nullptr;
  if (GetRootControl(host.window, &root) != noErr) CreateRootControl(host.window, &root);
  Float32Point location{0, 0};
  ControlRef out = nullptr;
  EXPECT_EQ(AudioUnitCarbonViewCreate(viewInstance, view.unit.get(), host.window, root, &location, nullptr, &out),
            paramErr);
  EXPECT_EQ(Editor()->GetApplication(), nullptr);
  EXPECT_EQ(view.unit->CountPropertyListeners(kAudioUnitProperty_ParameterInfo), 0u);
}

TEST_F(ZAudioUnitEditorTest, ThePaneIsAttachedAtTheOffsetTheWindowCalls) {
  struct Row {
    bool compositing;
    Float32Point location;
    int x, y;
  } rows[] = {{true, {10.9f, 20.2f}, 0, 0},
              {false, {10.9f, 20.2f}, 10, 20},
              // A host's absurd location is checked before it becomes a coordinate.
              {false, {std::numeric_limits<float>::quiet_NaN(), -1e10f}, 0, -32768},
              {false, {std::numeric_limits<float>::infinity(), 1e6f}, 32767, 32767}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.compositing ? "compositing" : "at a location");
    ASSERT_EQ(Create(row.compositing, row.location), noErr) << Alerts();
    ASSERT_NE(Editor()->GetApplication(), nullptr);
    ASSERT_TRUE(Editor()->GetPane());
    EXPECT_TRUE(Editor()->GetDocument());
    EXPECT_EQ(Editor()->GetPane()->GetHostControl(), Editor()->GetCarbonPane());
    ZRect frame = Editor()->GetPane()->GetRootView()->GetFrame();
    EXPECT_EQ(frame.left, row.x);
    EXPECT_EQ(frame.top, row.y);
    EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());
    // Closing deletes the application once (a second delete would be caught by the sanitizer) and
    // leaves nothing of it bound to the unit.
    EXPECT_EQ(CloseComponent(viewInstance), noErr);
    EXPECT_EQ(view.unit->CountPropertyListeners(kAudioUnitProperty_ParameterInfo), 0u);
    EXPECT_EQ(audiounit::CountListeners(), listenersBefore - 1);  // the view's event listener went too
    DisposeWindow(host.window);
    host.window = nullptr;
    ASSERT_EQ(OpenAComponent(component, &viewInstance), noErr);
    listenersBefore = audiounit::CountListeners();
  }
}

TEST_F(ZAudioUnitEditorTest, AnUnsignedViewResourceFailsOnceAndClosingStillSucceeds) {
  std::string unsignedXML = AUBundle::Get().SignedXML();
  unsignedXML = unsignedXML.substr(0, unsignedXML.rfind("</app>")) + "<!-- edited -->\n</app>\n";
  AUBundle::Get().WriteViewXML(unsignedXML);
  EXPECT_EQ(Create(true), kAudioUnitErr_FailedInitialization);
  EXPECT_EQ(carbon::AlertRecorder::Alerts().size(), 1u);
  EXPECT_EQ(Editor()->GetApplication(), nullptr);
  carbon::Run(1.0);  // a timer left behind would fire into the deleted application
  EXPECT_EQ(CloseComponent(viewInstance), noErr);
  viewInstance = nullptr;
}

// Old: a CreateUI that failed after making the application left it alive and unowned, its timer
// running and its document listening to the unit. New: it is deleted before CreateUI answers.
TEST_F(ZAudioUnitEditorTest, AFailureAfterTheApplicationWasMadeLeavesNothingBound) {
  std::string noPane = TempFolder::Read(std::string(TARVO_SOURCE_DIR) + "/resources/morwick_auview.xml");
  size_t from = noPane.find("<windowmanager"), to = noPane.find("</windowmanager>") + 17;
  AUBundle::Get().WriteViewXML(SignWithBuildKey(noPane.substr(0, from) + noPane.substr(to)));
  EXPECT_EQ(Create(true), kAudioUnitErr_FailedInitialization);
  EXPECT_EQ(carbon::AlertRecorder::Alerts().size(), 1u);
  EXPECT_EQ(Editor()->GetApplication(), nullptr);
  EXPECT_EQ(view.unit->CountPropertyListeners(kAudioUnitProperty_ParameterInfo), 0u);
  EXPECT_EQ(audiounit::CountListeners(), listenersBefore);  // the parameter elements' listeners went
  carbon::Run(1.0);  // the application's timer would fire into it now
  EXPECT_EQ(CloseComponent(viewInstance), noErr);
  viewInstance = nullptr;
}

// A drag of the speed slider on a float parameter is one gesture, heard by the host's listener and by
// the unit's event listeners; the same slider on an element the unit shares makes none.
TEST_F(ZAudioUnitEditorTest, DraggingAControlOnAParameterSendsOneGesture) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared element" : "parameter");
    gHostHeard.clear();
    view.unit->values[1] = 50.0f;
    boost::shared_ptr<ZElement> retune(new ZElement("pitchCorrectionTime", ZFLOAT, nullptr, 0));
    if (shared) view.Share({{"pitchCorrectionTime", retune}});
    AUEventListenerRef unitListener = nullptr;
    AUEventListenerCreate(UnitEvent, nullptr, nullptr, nullptr, 0, 0, &unitListener);
    AudioUnitEvent e{};
    e.mArgument.mParameter = AudioUnitParameter{view.unit.get(), 1, kAudioUnitScope_Global, 0};
    for (AudioUnitEventType type : {kAudioUnitEvent_BeginParameterChangeGesture, kAudioUnitEvent_EndParameterChangeGesture}) {
      e.mEventType = type;
      AUEventListenerAddEventType(unitListener, nullptr, &e);
    }
    ASSERT_EQ(AudioUnitCarbonViewSetEventListener(viewInstance, HostAndUnitGesture, nullptr), noErr);
    ASSERT_EQ(Create(true), noErr) << Alerts();
    carbon::Update();

    // The speed slider's thumb (at 50 of 0 to 400), dragged to the right.
    carbon::Click(host.window, Point{270, 118});
    for (int16_t h = 124; h <= 160; h += 12) carbon::MoveMouse(host.window, Point{270, h}, 0, true);
    carbon::Release(host.window, Point{270, 160});
    if (shared) {
      EXPECT_TRUE(gHostHeard.empty());
    } else {
      EXPECT_EQ(gHostHeard, (std::vector<std::string>{"host begin 1", "unit begin 1", "host end 1", "unit end 1"}));
    }
    EXPECT_EQ(view.unit->values[1] != 50.0f, !shared);  // the drag moved the parameter
    AUListenerDispose(unitListener);

    EXPECT_EQ(CloseComponent(viewInstance), noErr);
    DisposeWindow(host.window);
    host.window = nullptr;
    ASSERT_EQ(OpenAComponent(component, &viewInstance), noErr);
  }
}

}  // namespace
