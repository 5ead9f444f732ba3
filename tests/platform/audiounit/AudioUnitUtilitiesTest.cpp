/*
 * Exercises property access and the parameter, property and event listeners against a fake audio
 * unit. Callbacks turn what they receive into short strings in a Heard passed as their refCon, and
 * tests compare the whole list, so order, duplicates and unwanted calls all count. The tests run
 * no loop before comparing, so notifications have to arrive during the call that causes them.
 * Listeners are removed or disposed of before a test ends, since they hold pointers to its local
 * objects.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeAudioUnit.h"
#include "audiounit/AudioUnitUtilities.h"
#include "audiounit/ListenerProbe.h"

using tarvo::test::FakeAudioUnitInstance;
using tarvo::test::MakeParameterInfo;

namespace {

// Must outlive the registration that received its address, because the callbacks append through
// that pointer.
struct Heard {
  std::vector<std::string> calls;
};

// The value is cut to an integer to keep the strings short, so tests use whole numbers: parameter
// 1 set to 5 gives "param 1=5".
void ParameterHeard(void* refCon, void* object, const AudioUnitParameter* p, AudioUnitParameterValue value) {
  static_cast<Heard*>(refCon)->calls.push_back("param " + std::to_string(p->mParameterID) + "=" +
                                               std::to_string((int)value));
}

// Reads the parameter member of the event's argument, so it suits only events that concern a
// parameter. The time and value are dropped.
void EventHeard(void* refCon, void*, const AudioUnitEvent* e, uint64_t, AudioUnitParameterValue) {
  static_cast<Heard*>(refCon)->calls.push_back("event " + std::to_string(e->mEventType) + " " +
                                               std::to_string(e->mArgument.mParameter.mParameterID));
}

// Records the property ID and element but not the scope, so a change on element 7 of property 4
// becomes "property 4/7".
void PropertyHeard(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement element) {
  static_cast<Heard*>(refCon)->calls.push_back("property " + std::to_string(id) + "/" + std::to_string(element));
}

TEST(AudioUnitPropertyTest, SizeQueryThenReadWithTheBufferSize) {
  FakeAudioUnitInstance unit;
  // Two 32-bit values make the property 8 bytes long, the figure the size query must report.
  unit->AnswerValue(64004, 0, std::vector<uint32_t>{3, 9});
  uint32_t size = 0;
  ASSERT_EQ(AudioUnitGetPropertyInfo(unit.get(), 64004, kAudioUnitScope_Global, 0, &size, nullptr), noErr);
  EXPECT_EQ(size, 8u);

  uint32_t ids[4] = {};
  // Room for one of the two values. The read is refused outright instead of returning the part
  // that would fit.
  uint32_t ioSize = 4;
  EXPECT_EQ(AudioUnitGetProperty(unit.get(), 64004, kAudioUnitScope_Global, 0, ids, &ioSize),
            kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(ids[0], 0u);  // a short buffer is left untouched
  // On input the size is the room available, here 16 bytes. On success it is replaced by the
  // number of bytes written, 8.
  ioSize = sizeof ids;
  ASSERT_EQ(AudioUnitGetProperty(unit.get(), 64004, kAudioUnitScope_Global, 0, ids, &ioSize), noErr);
  EXPECT_EQ(ioSize, 8u);
  EXPECT_EQ(ids[1], 9u);

  EXPECT_EQ(AudioUnitGetPropertyInfo(unit.get(), 64005, kAudioUnitScope_Global, 0, &size, nullptr),
            kAudioUnitErr_InvalidProperty);
  EXPECT_EQ(AudioUnitGetProperty(unit.get(), 64004, kAudioUnitScope_Global, 0, nullptr, &ioSize), paramErr);
}

TEST(AudioUnitPropertyTest, PropertyListenersHearChangesUntilRemoved) {
  FakeAudioUnitInstance unit;
  Heard heard;
  ASSERT_EQ(AudioUnitAddPropertyListener(unit.get(), kAudioUnitProperty_ParameterInfo, PropertyHeard, &heard), noErr);
  // Three changes are sent but one is heard: the second has another property ID, and the third
  // comes after removal. The different element numbers, 7 and 8, show which one got through.
  unit->PropertyChanged(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 7);
  unit->PropertyChanged(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Global, 0);
  ASSERT_EQ(AudioUnitRemovePropertyListener(unit.get(), kAudioUnitProperty_ParameterInfo, PropertyHeard), noErr);
  unit->PropertyChanged(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 8);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"property 4/7"}));
}

TEST(AUListenerTest, ParameterSetsReachEveryListenerButTheSender) {
  FakeAudioUnitInstance unit;
  unit->SetParameterInfo(1, MakeParameterInfo("Speed", kAudioUnitParameterUnit_Generic, 0, 10, 2));
  unit->SetParameterInfo(2, MakeParameterInfo("Depth", kAudioUnitParameterUnit_Generic, 0, 10, 0));
  AudioUnitParameter speed{unit.get(), 1, kAudioUnitScope_Global, 0};
  AudioUnitParameter depth{unit.get(), 2, kAudioUnitScope_Global, 0};

  Heard first, second;
  AUParameterListenerRef a = nullptr, b = nullptr;
  ASSERT_EQ(AUListenerCreate(ParameterHeard, &first, nullptr, nullptr, 0, &a), noErr);
  ASSERT_EQ(AUListenerCreate(ParameterHeard, &second, nullptr, nullptr, 0, &b), noErr);
  // The first listener hears Speed alone and the second both parameters, so each set below has a
  // distinct audience.
  AUListenerAddParameter(a, nullptr, &speed);
  AUListenerAddParameter(b, nullptr, &speed);
  AUListenerAddParameter(b, nullptr, &depth);

  // Passing a as the sender keeps the change from echoing back to it, so only b records 5. A null
  // sender excludes nobody.
  EXPECT_EQ(AUParameterSet(a, nullptr, &speed, 5, 0), noErr);
  EXPECT_EQ(AUParameterSet(nullptr, nullptr, &depth, 3, 0), noErr);
  // Writing straight into the unit tells no listener. The notify call then reports the value the
  // unit holds at that time, so both listeners record 7.
  unit->values[1] = 7;
  EXPECT_EQ(AUParameterListenerNotify(nullptr, nullptr, &speed), noErr);
  // A set the unit refuses tells nobody.
  AudioUnitParameter unknown{unit.get(), 99, kAudioUnitScope_Global, 0};
  // Registered first, so that the silence afterwards is due to the refused set and not to a lack
  // of listeners.
  AUListenerAddParameter(a, nullptr, &unknown);
  EXPECT_EQ(AUParameterSet(nullptr, nullptr, &unknown, 1, 0), kAudioUnitErr_InvalidParameter);

  EXPECT_EQ(first.calls, (std::vector<std::string>{"param 1=7"}));
  EXPECT_EQ(second.calls, (std::vector<std::string>{"param 1=5", "param 2=3", "param 1=7"}));
  AudioUnitParameterValue value = 0;
  EXPECT_EQ(AudioUnitGetParameter(unit.get(), 2, kAudioUnitScope_Global, 0, &value), noErr);
  EXPECT_EQ(value, 3.0f);

  // Compared as a difference, because listener a is still alive and counted. The second dispose
  // fails with paramErr and must not lower the count again.
  long before = audiounit::CountListeners();
  EXPECT_EQ(AUListenerDispose(b), noErr);
  EXPECT_EQ(AUListenerDispose(b), paramErr);
  EXPECT_EQ(audiounit::CountListeners(), before - 1);
  // Speed is a parameter b was registered for, so an unchanged count of 3 shows that disposal
  // ended its registrations too.
  AUParameterSet(nullptr, nullptr, &speed, 1, 0);
  EXPECT_EQ(second.calls.size(), 3u);
  AUListenerDispose(a);
}

// Mended: a listener's reference was its address; once a later listener took that memory, the
// disposed reference added parameters to it and disposed of it. Now references are serials.
TEST(AUListenerTest, ADisposedListenersReferenceNeverNamesALaterListener) {
  FakeAudioUnitInstance unit;
  unit->SetParameterInfo(1, MakeParameterInfo("Speed", kAudioUnitParameterUnit_Generic, 0, 10, 2));
  AudioUnitParameter speed{unit.get(), 1, kAudioUnitScope_Global, 0};
  Heard heard;
  AUParameterListenerRef gone = nullptr, later = nullptr;
  ASSERT_EQ(AUListenerCreate(ParameterHeard, &heard, nullptr, nullptr, 0, &gone), noErr);
  ASSERT_EQ(AUListenerDispose(gone), noErr);
  ASSERT_EQ(AUListenerCreate(ParameterHeard, &heard, nullptr, nullptr, 0, &later), noErr);
  // Both listeners share the same callback and refCon, so the reference is the only thing that
  // tells them apart.
  EXPECT_NE(later, gone);
  EXPECT_EQ(AUListenerAddParameter(gone, nullptr, &speed), paramErr);
  EXPECT_EQ(AUListenerDispose(gone), paramErr);
  EXPECT_EQ(AUListenerAddParameter(later, nullptr, &speed), noErr);
  EXPECT_EQ(AUParameterSet(nullptr, nullptr, &speed, 4, 0), noErr);
  // A single entry shows that the refused add through the old reference did not register anything
  // on the later listener.
  EXPECT_EQ(heard.calls, std::vector<std::string>{"param 1=4"});
  EXPECT_EQ(AUListenerDispose(later), noErr);
}

TEST(AUListenerTest, EventListenersHearTheirEventTypesAndKeepTheirSchedule) {
  FakeAudioUnitInstance unit;
  unit->SetParameterInfo(1, MakeParameterInfo("Speed", kAudioUnitParameterUnit_Generic, 0, 10, 2));
  Heard heard;
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(AUEventListenerCreate(EventHeard, &heard, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, 0.1f, 0.1f,
                                  &listener),
            noErr);
  CFRunLoopRef loop = nullptr;
  Float32 interval = 0;
  // Reads back the run loop and interval given at creation.
  ASSERT_TRUE(audiounit::GetListenerSchedule(listener, &loop, &interval));
  EXPECT_EQ(loop, CFRunLoopGetCurrent());
  EXPECT_FLOAT_EQ(interval, 0.1f);

  AudioUnitEvent begin{};
  begin.mEventType = kAudioUnitEvent_BeginParameterChangeGesture;
  begin.mArgument.mParameter = AudioUnitParameter{unit.get(), 1, kAudioUnitScope_Global, 0};
  // Copied from begin so that the two differ in event type alone, which makes the type the reason
  // one is heard and the other is not.
  AudioUnitEvent end = begin;
  end.mEventType = kAudioUnitEvent_EndParameterChangeGesture;
  AUEventListenerAddEventType(listener, nullptr, &begin);
  // The same reference works with the parameter call, and value changes then reach the event
  // callback as type 0.
  AUListenerAddParameter(listener, nullptr, &begin.mArgument.mParameter);  // value changes too

  AUEventListenerNotify(nullptr, nullptr, &begin);
  AUEventListenerNotify(nullptr, nullptr, &end);  // not registered
  AUParameterSet(nullptr, nullptr, &begin.mArgument.mParameter, 4, 0);
  // Here the listener is itself the sender and is skipped. The list therefore holds the first
  // begin (type 1) and the value change (type 0), without the end or this repeat.
  AUEventListenerNotify(listener, nullptr, &begin);  // its own event
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"event 1 1", "event 0 1"}));
  AUListenerDispose(listener);
  // Once disposed of, the reference has no schedule to report, so the lookup returns false.
  EXPECT_FALSE(audiounit::GetListenerSchedule(listener, nullptr, nullptr));
}

}  // namespace
