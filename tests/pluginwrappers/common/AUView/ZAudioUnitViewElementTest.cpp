/*
 * Checks ZAudioUnitViewElement, which presents one Audio Unit parameter as a float or discrete
 * element. Writes go through the element to the unit and are heard by a host parameter listener,
 * while gestures arrive through the editor's event listener; both append to one list, so their
 * order can be compared. Other tests change the unit's answers behind the element to tell apart
 * what it remembers from its making and what it reads afresh. The last test goes the other way,
 * from a host's parameter change to the element's observers.
 */
#include <boost/shared_ptr.hpp>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AUViewSupport.h"
#include "ZAudioUnitEditor.h"
#include "ZAudioUnitViewElement.h"
#include "ZException.h"
#include "ZMessageIds.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// What the host heard, in order: gestures from the editor, parameter sets from its own listener.
std::vector<std::string> gHeard;

// Every event other than a mouse down is noted as an end.
void HostGesture(void*, AudioUnitCarbonView, const AudioUnitParameter* p, AudioUnitCarbonViewEventID event,
                 const void*) {
  gHeard.push_back(std::string(event == kEventControl_MouseDownInControl ? "begin " : "end ") +
                   std::to_string(p->mParameterID));
}

// std::to_string writes six decimals, so a set of 5 on parameter 1 reads "set 1 5.000000".
void HostParameter(void*, void*, const AudioUnitParameter* p, AudioUnitParameterValue value) {
  gHeard.push_back("set " + std::to_string(p->mParameterID) + " " + std::to_string(value));
}

class ZAudioUnitViewElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gHeard.clear();
    editor.SetEventListener(HostGesture, nullptr);
    // The tests read the list straight after a write without turning a run loop, so they rely on
    // this listener being called at once.
    AUListenerCreate(HostParameter, nullptr, nullptr, nullptr, 0, &host);
  }
  // Runs before the fixture's members are destroyed, so the listener goes while the unit it
  // listens to still exists.
  void TearDown() override { AUListenerDispose(host); }

  // The info must be in place before the record is made, because the record's IsIndexedParam picks
  // the type: an Indexed unit gives ZDISCRETE, a Generic one ZFLOAT. The host listens to the
  // parameter from here on.
  boost::shared_ptr<ZAudioUnitViewElement> Make(AudioUnitParameterID id, const AudioUnitParameterInfo& info) {
    view.unit->SetParameterInfo(id, info);
    AudioUnitParameter p{view.unit.get(), id, kAudioUnitScope_Global, 0};
    AUListenerAddParameter(host, nullptr, &p);
    CAAUParameter record(view.unit.get(), id, kAudioUnitScope_Global, 0);
    return boost::shared_ptr<ZAudioUnitViewElement>(new ZAudioUnitViewElement(
        info.name, record.IsIndexedParam() ? ZDISCRETE : ZFLOAT, &app, record, &editor));
  }
  // Changes only what the unit answers from now on. The record taken in Make keeps the earlier
  // info, so the two can disagree.
  void Widen(AudioUnitParameterID id, const AudioUnitParameterInfo& info) {
    view.unit->AnswerValue(kAudioUnitProperty_ParameterInfo, id, info);
  }

  TestApp app;
  ViewUnit view;
  ZAudioUnitEditor editor{nullptr};
  AUParameterListenerRef host = nullptr;
};

TEST_F(ZAudioUnitViewElementTest, FloatWritesKeepTheRangeTheElementWasMadeWith) {
  auto depth = Make(1, MakeParameterInfo("depth", kAudioUnitParameterUnit_Generic, 0, 5, 1));
  Widen(1, MakeParameterInfo("depth", kAudioUnitParameterUnit_Generic, 0, 10, 1));
  // The write is clamped to the maximum of 5 recorded in Make, though the unit now says 10; Max
  // and Range below ask the unit and give 10.
  depth->SetZFloat(7.5f, false);
  EXPECT_EQ(view.unit->values[1], 5.0f);
  EXPECT_EQ(depth->Max(), 10.0f);
  EXPECT_EQ(depth->Range(), 10.0f);
  // Below the minimum the write becomes 0. This call passes true and the one above false, and
  // neither makes a gesture.
  depth->SetZFloat(-3.0f, true);
  EXPECT_EQ(depth->GetZFloat(), 0.0f);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"set 1 5.000000", "set 1 0.000000"}));  // no gesture
}

TEST_F(ZAudioUnitViewElementTest, DiscreteWritesAreWrappedInGestures) {
  auto mode = Make(2, MakeParameterInfo("mode", kAudioUnitParameterUnit_Indexed, 0, 4, 3));
  mode->SetDiscrete(2, true);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"begin 2", "set 2 2.000000", "end 2"}));
  // Written straight into the unit, so nothing is heard. Reading cuts the fraction off: 2.9 gives
  // index 2.
  view.unit->values[2] = 2.9f;
  EXPECT_EQ(mode->GetDiscrete(), 2);
  EXPECT_EQ(mode->GetDiscreteDefault(), 3);
  // Both ends count, so 0 to 4 makes five values.
  EXPECT_EQ(mode->CountDiscreteValues(), 5);

  // Without an editor the value is still set.
  CAAUParameter record(view.unit.get(), 2, kAudioUnitScope_Global, 0);
  ZAudioUnitViewElement alone("mode", ZDISCRETE, &app, record, nullptr);
  gHeard.clear();
  alone.SetDiscrete(1, false);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"set 2 1.000000"}));
}

TEST_F(ZAudioUnitViewElementTest, TypedOperationsCheckTheInfoThenTheType) {
  auto depth = Make(1, MakeParameterInfo("depth", kAudioUnitParameterUnit_Generic, 0, 5, 1));
  auto mode = Make(2, MakeParameterInfo("mode", kAudioUnitParameterUnit_Indexed, 0, 2, 0));
  auto unreadable = Make(3, MakeParameterInfo("gone", kAudioUnitParameterUnit_Generic, 0, 1, 0));
  // Removed only after Make, which needs the info to build the element.
  view.unit->RemoveProperty(kAudioUnitProperty_ParameterInfo, 3);
  // The unreadable element is a float one, so its discrete calls fail on both counts; the message
  // about GetPropertyInfo shows that the info is checked before the type. SetRange is refused for
  // both types.
  struct Row {
    std::function<void()> call;
    const char* message;
  } rows[] = {
      {[&] { unreadable->CountDiscreteValues(); }, "CountDiscreteValues() GetPropertyInfo failed."},
      {[&] { depth->CountDiscreteValues(); }, "CountDiscreteValues() called on a non discrete element."},
      {[&] { depth->GetDiscreteString(0); }, "GetDiscreteString() called on a non discrete element."},
      {[&] { depth->SetDiscrete(0, false); }, "SetDiscrete() called on a non discrete element."},
      {[&] { mode->SetZFloat(1, false); }, "SetZFloat() called on a non float element."},
      {[&] { unreadable->Max(); }, "Max() GetPropertyInfo failed."},
      {[&] { mode->Min(); }, "Min() called on a non float element."},
      {[&] { unreadable->GetZFloatDefault(); }, "GetZFloatDefault() GetPropertyInfo failed."},
      {[&] { depth->SetRange(0, 1, false); }, "SetRange() called on a ZAudioUnitViewElement."},
      {[&] { depth->GetDiscrete(); }, "GetDiscrete() called on a non discrete element."},
      {[&] { unreadable->GetDiscreteDefault(); }, "GetDiscreteDefault() GetPropertyInfo failed."},
      {[&] { depth->GetDiscreteDefault(); }, "GetDiscreteDefault() called on a non discrete element."},
      {[&] { mode->GetZFloat(); }, "GetZFloat() called on a non float element."},
      {[&] { mode->GetZFloatDefault(); }, "GetZFloatDefault() called on a non float element."},
      {[&] { unreadable->Range(); }, "Range() GetPropertyInfo failed."},
      {[&] { mode->Range(); }, "Range() called on a non float element."},
      {[&] { unreadable->Min(); }, "Min() GetPropertyInfo failed."},
      {[&] { mode->Max(); }, "Max() called on a non float element."},
      {[&] { mode->SetRange(0, 1, false); }, "SetRange() called on a ZAudioUnitViewElement."},
  };
  for (const Row& row : rows) {
    try {
      row.call();
      ADD_FAILURE() << "no exception: " << row.message;
    } catch (ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), row.message);
    }
  }
  // A refused call neither sets a value nor leaves a gesture begun.
  EXPECT_TRUE(gHeard.empty());
}

// A unit that answers absurd numbers (NaN, infinities, beyond int) is read without undefined
// behaviour: the checked build stops on any float-to-int conversion out of range.
TEST_F(ZAudioUnitViewElementTest, AbsurdNumbersFromTheUnitAreCheckedBeforeTheyBecomeInts) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* what;
    float value;  // the live value, the default and the maximum (from 0)
    int index;    // GetDiscrete and GetDiscreteDefault
    int count;    // CountDiscreteValues: 0 to 2.9 counts 3, an absurd maximum none
  } rows[] = {
      {"ordinary", 2.9f, 2, 3},       {"NaN", nan, 0, 0},           {"infinite", inf, INT_MAX, 0},
      {"minus infinite", -inf, INT_MIN, 0}, {"beyond int", 1e10f, INT_MAX, 0}, {"below int", -1e10f, INT_MIN, 0},
  };
  // Each row uses two new ids, starting with 11 and 12, so no value or info carries over from the
  // row before.
  AudioUnitParameterID id = 10;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Made with an ordinary range of 0 to 4 first; the row's number then arrives only through the
    // live info and value.
    auto mode = Make(++id, MakeParameterInfo("mode", kAudioUnitParameterUnit_Indexed, 0, 4, 0));
    Widen(id, MakeParameterInfo("mode", kAudioUnitParameterUnit_Indexed, 0, row.value, row.value));
    view.unit->values[id] = row.value;
    // In range the fraction is cut off, NaN becomes 0, and anything beyond int stops at INT_MAX or
    // INT_MIN.
    EXPECT_EQ(mode->GetDiscrete(), row.index);
    EXPECT_EQ(mode->GetDiscreteDefault(), row.index);
    // A maximum of 2.9 is cut to 2 and gives indices 0, 1 and 2. Clamping alone would not do here,
    // as adding one to INT_MAX would overflow.
    EXPECT_EQ(mode->CountDiscreteValues(), row.count);
    auto level = Make(++id, MakeParameterInfo("level", kAudioUnitParameterUnit_Generic, -row.value, row.value, 0));
    view.unit->values[id] = row.value;
    // Compares only whether both are NaN, since NaN never equals itself.
    EXPECT_EQ(std::isnan(level->GetZFloat()), std::isnan(row.value)) << "a float read is passed on as it is";
  }
}

TEST_F(ZAudioUnitViewElementTest, ValueStringsAreCopiedByIndex) {
  auto mode = Make(2, MakeParameterInfo("mode", kAudioUnitParameterUnit_Indexed, 0, 2, 0));
  EXPECT_FALSE(mode->GetDiscreteString(0));  // no value strings
  const void* names[] = {CFSTR("Low"), CFSTR("Mid"), CFSTR("High")};
  CFArrayRef strings = CFArrayCreate(nullptr, names, 3, &kCFTypeArrayCallBacks);
  // Each read hands out a retained array that the reader must release. The closure itself holds no
  // reference, so the test's own has to last until the final read.
  view.unit->AnswerProperty(kAudioUnitProperty_ParameterValueStrings, 2, {sizeof(CFArrayRef), [strings](void* d) {
                                                                            *(CFArrayRef*)d = (CFArrayRef)CFRetain(strings);
                                                                            return (OSStatus)noErr;
                                                                          }});
  ASSERT_TRUE(mode->GetDiscreteString(2));
  EXPECT_EQ(mode->GetDiscreteString(2)->ToStdString(), "High");
  // Three names allow indices 0 to 2; one past the end and a negative index both give an empty
  // pointer.
  EXPECT_FALSE(mode->GetDiscreteString(3));
  EXPECT_FALSE(mode->GetDiscreteString(-1));
  CFRelease(strings);
}

TEST_F(ZAudioUnitViewElementTest, AutomationReachesEachObserverOnce) {
  auto depth = Make(1, MakeParameterInfo("depth", kAudioUnitParameterUnit_Generic, 0, 5, 1));
  DeliveryLog log;
  RecordingLooper looper("looper", &log);
  RecordingHandler knob("knob", &looper, &log), meter("meter", &looper, &log);
  depth->AddObserver(&knob);
  depth->AddObserver(&meter);
  // Delivers whatever adding the observers posted, so that the log starts empty and the counts
  // below come from the automation alone.
  looper.DispatchAll();
  log.clear();

  AudioUnitParameter p{view.unit.get(), 1, kAudioUnitScope_Global, 0};
  AUParameterSet(nullptr, nullptr, &p, 2, 0);
  AUParameterSet(nullptr, nullptr, &p, 3, 0);  // coalesced: the first is still waiting
  looper.DispatchAll();
  EXPECT_EQ(Receivers(log), (std::vector<std::string>{"knob", "meter"}));
  // Two sets and two observers would make four messages without coalescing. The value is read from
  // the unit, so it is the later one, 3.
  EXPECT_EQ(Count(log, ZELEMENTCHANGED), 2);
  EXPECT_EQ(depth->GetZFloat(), 3.0f);
  // The handlers are destroyed before the element, so they must be taken off it while they still
  // exist.
  depth->RemoveObserver(&knob);
  depth->RemoveObserver(&meter);
}

}  // namespace
