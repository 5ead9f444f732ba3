/*
 * Checks the Carbon view base class and its parameter wrapper against a fake audio unit. The view
 * tests register a small view as a component, open it, and go through the public component calls,
 * then look inside the view by way of its instance storage. They cover where the content is
 * placed, which selectors are answered, and how control gestures travel to the host's listener and
 * to the unit's event listeners. The parameter tests need no view: they feed the fake unit
 * parameter descriptions and check the value counts, indices and names that come out.
 */
#include <string>
#include <vector>

#include <climits>
#include <limits>

#include <gtest/gtest.h>

#include "AUCarbonViewBase.h"
#include "FakeAudioUnit.h"
#include "audiounit/ListenerProbe.h"
#include "carbon/HostSimulator.h"
#include "corefoundation/CFArray.h"

using tarvo::test::FakeAudioUnitInstance;
using tarvo::test::MakeParameterInfo;

namespace {

// A view whose CreateUI records the offsets it was given.
class RecordingView : public AUCarbonViewBase {
 public:
  explicit RecordingView(AudioUnitCarbonView instance) : AUCarbonViewBase(instance) {}
  // Runs once per successful create, so the number of recorded offsets also tells whether a create
  // got this far.
  OSStatus CreateUI(Float32 x, Float32 y) override {
    offsets.push_back({x, y});
    return noErr;
  }
  std::vector<Float32Point> offsets;

  // Handles open and close itself because only this class knows which view type to construct and
  // delete. The other selectors go to the base class dispatcher. Storage holds a RecordingView
  // pointer, and the casts back from Handle must name that same type.
  static ComponentResult Entry(ComponentParameters* p, Handle storage) {
    if (p->what == kComponentOpenSelect) {
      auto self = (AudioUnitCarbonView)p->params[0];
      SetComponentInstanceStorage(self, (Handle) new RecordingView(self));
      return noErr;
    }
    if (p->what == kComponentCloseSelect) {
      delete (RecordingView*)storage;
      return noErr;
    }
    return ComponentEntryDispatch(p, (RecordingView*)storage);
  }
};

class AUCarbonViewBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentDescription d{'auvw', 'rcrd', 'Test', 0, 0};
    component = RegisterComponent(&d, RecordingView::Entry, "recording view");
    ASSERT_EQ(OpenAComponent(component, &viewInstance), noErr);
    // Parameter 3 is the one the gesture test changes; its number shows up again in the text the
    // host listener records.
    unit->SetParameterInfo(3, MakeParameterInfo("Mix", kAudioUnitParameterUnit_Percent, 0, 100, 50));
  }
  // The order matters: closing sends the close selector to Entry, which deletes the view, and that
  // needs the component to be still registered.
  void TearDown() override {
    CloseComponent(viewInstance);
    UnregisterComponent(component);
  }
  // The pointer is good only while the instance is open, since the close selector deletes the
  // view.
  RecordingView* View() const { return (RecordingView*)GetComponentInstanceStorage(viewInstance); }

  // Being a member, the unit outlives TearDown, so the view is closed while the unit it edits
  // still exists.
  FakeAudioUnitInstance unit;
  Component component = nullptr;
  AudioUnitCarbonView viewInstance = nullptr;
};

TEST_F(AUCarbonViewBaseTest, CreateNeedsEveryArgumentAndPlacesTheContent) {
  for (bool compositing : {true, false}) {
    SCOPED_TRACE(compositing ? "compositing" : "not compositing");
    carbon::HostWindowSpec spec;
    spec.compositing = compositing;
    carbon::HostWindow host = carbon::MakeHostWindow(spec);
    ControlRef root = nullptr;
    GetRootControl(host.window, &root);
    // The root starts as null and is made here only if the window did not supply one.
    if (!root) CreateRootControl(host.window, &root);
    Float32Point location{10.9f, 20.2f}, size{200, 100};
    ControlRef out = nullptr;

    // A missing size and, below, a missing window are each refused before CreateUI runs, which the
    // empty offsets confirm.
    EXPECT_EQ(AudioUnitCarbonViewCreate(viewInstance, unit.get(), host.window, root, &location, nullptr, &out),
              paramErr);
    EXPECT_EQ(AudioUnitCarbonViewCreate(viewInstance, unit.get(), nullptr, root, &location, &size, &out), paramErr);
    EXPECT_TRUE(View()->offsets.empty());

    ASSERT_EQ(AudioUnitCarbonViewCreate(viewInstance, unit.get(), host.window, root, &location, &size, &out), noErr);
    ASSERT_EQ(View()->offsets.size(), 1u);
    // In a compositing window the content starts at 0, 0 of its own pane. Otherwise CreateUI gets
    // the host's location with its fraction kept, 10.9 and 20.2 here.
    EXPECT_EQ(View()->offsets[0].x, compositing ? 0.0f : 10.9f);
    EXPECT_EQ(View()->offsets[0].y, compositing ? 0.0f : 20.2f);
    EXPECT_EQ(out, View()->GetCarbonPane());
    EXPECT_EQ(GetControlOwner(out), host.window);
    EXPECT_EQ(View()->GetEditAudioUnit(), unit.get());
    // The same view serves both passes, so the record is emptied for the size check of the next
    // one.
    View()->offsets.clear();
    DisposeWindow(host.window);
  }
}

// A host's location and size are its numbers: NaN, the infinities and values beyond a window
// coordinate's 16 bits become coordinates (NaN as 0, the rest limited to the range) before any
// conversion, which the checked build stops on when out of range.
TEST_F(AUCarbonViewBaseTest, AbsurdLocationsAndSizesBecomeWindowCoordinates) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // The far edges come from adding location and size as floats and limiting the sum, not from
  // adding limited values. Ordinary: 10.9 + 200 = 210.9, so right is 210. Infinite: -inf + inf is
  // NaN, so right is 0, while bottom is 0 + inf and stops at 32767. Beyond 16 bits: -1e10 + 3e9 is
  // still far below the range, so left and right are both -32768.
  const struct {
    const char* what;
    Float32Point location, size;
    Rect bounds;  // top, left, bottom, right
  } rows[] = {
      {"ordinary", {10.9f, 20.2f}, {200, 100}, {20, 10, 120, 210}},
      {"NaN", {nan, nan}, {nan, 100}, {0, 0, 0, 0}},
      {"infinite", {-inf, 0}, {inf, inf}, {0, -32768, 32767, 0}},
      {"beyond 16 bits", {-1e10f, 40000}, {3e9f, 1}, {32767, -32768, 32767, -32768}},
      {"beyond int", {3e9f, -3e9f}, {1, 1}, {-32768, 32767, -32768, 32767}},
  };
  carbon::HostWindowSpec spec;
  spec.compositing = false;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    carbon::HostWindow host = carbon::MakeHostWindow(spec);
    ControlRef root = nullptr;
    if (GetRootControl(host.window, &root) != noErr) CreateRootControl(host.window, &root);
    ControlRef out = nullptr;
    ASSERT_EQ(AudioUnitCarbonViewCreate(viewInstance, unit.get(), host.window, root, &row.location, &row.size, &out),
              noErr);
    Rect bounds{};
    GetControlBounds(out, &bounds);
    EXPECT_EQ(bounds.top, row.bounds.top);
    EXPECT_EQ(bounds.left, row.bounds.left);
    EXPECT_EQ(bounds.bottom, row.bounds.bottom);
    EXPECT_EQ(bounds.right, row.bounds.right);
    View()->offsets.clear();
    DisposeWindow(host.window);
  }
}

TEST_F(AUCarbonViewBaseTest, CanDoAndVersionAnswerTheViewsSelectors) {
  struct Case {
    int16_t selector;
    ComponentResult answer;
  } cases[] = {{-1, 1}, {-2, 1}, {-3, 1}, {-4, 1}, {0x301, 0}, {0x302, 0}, {7, 0}};
  // Can do answers 1 for the four standard selectors -1 to -4 and 0 for the other three rows. The
  // selector is streamed so that a failure names its row.
  for (const Case& c : cases) EXPECT_EQ(CallComponentCanDo(viewInstance, c.selector), c.answer) << c.selector;
  EXPECT_EQ(CallComponentVersion(viewInstance), 1);
  ComponentParameters p{};
  EXPECT_EQ(CallComponent(viewInstance, 0x303, &p), badComponentSelector);
}

// Shared by both callbacks below, so the order of its entries is the order in which the host's
// listener and the unit's listener were called.
std::vector<std::string> gHostHeard;

// The user data is read as a C string and put in front, which proves that the pointer given at
// registration comes back unchanged. An entry reads "host 3 1": user data, parameter, event.
void HostListener(void* userData, AudioUnitCarbonView view, const AudioUnitParameter* p,
                  AudioUnitCarbonViewEventID event, const void*) {
  gHostHeard.push_back(std::string(static_cast<const char*>(userData)) + " " + std::to_string(p->mParameterID) +
                       " " + std::to_string(event));
}

// The test registers the view as refCon, so the suffix appears only if the view is also named as
// the sender of the event.
void UnitEventHeard(void* refCon, void* object, const AudioUnitEvent* e, uint64_t, AudioUnitParameterValue) {
  gHostHeard.push_back("unit event " + std::to_string(e->mEventType) + (object == refCon ? " from the view" : ""));
}

TEST_F(AUCarbonViewBaseTest, GesturesReachTheHostListenerAndTheUnitsListeners) {
  gHostHeard.clear();
  CFRunLoopRef loop = nullptr;
  Float32 interval = 0;
  // The view's own parameter listener is expected on the current run loop with an interval of a
  // tenth of a second.
  ASSERT_TRUE(audiounit::GetListenerSchedule(View()->GetParameterListener(), &loop, &interval));
  EXPECT_EQ(loop, CFRunLoopGetCurrent());
  EXPECT_FLOAT_EQ(interval, 0.1f);

  CAAUParameter mix(unit.get(), 3, kAudioUnitScope_Global, 0);
  AUEventListenerRef host = nullptr;
  // The test does not run the loop before checking what was heard, so these events have to arrive
  // during TellListener itself.
  AUEventListenerCreate(UnitEventHeard, View(), nullptr, nullptr, 0, 0, &host);
  AudioUnitEvent e{};
  e.mArgument.mParameter = mix;
  // One event record is reused, with only its type changed, to subscribe to the start and the end
  // of a gesture on the same parameter.
  for (AudioUnitEventType type : {kAudioUnitEvent_BeginParameterChangeGesture, kAudioUnitEvent_EndParameterChangeGesture}) {
    e.mEventType = type;
    AUEventListenerAddEventType(host, nullptr, &e);
  }

  // Mouse down begins a gesture, heard as unit event 1, even with nobody listening on the host's
  // side.
  View()->TellListener(mix, kEventControl_MouseDownInControl, nullptr);  // no host listener yet
  // Static because the view is handed the bare pointer and is closed only in TearDown, after this
  // function's locals are gone.
  static const char kData[] = "host";
  ASSERT_EQ(AudioUnitCarbonViewSetEventListener(viewInstance, HostListener, (void*)kData), noErr);
  // Mouse up ends the gesture: the host's listener hears it first, then the unit's listeners get
  // event 2.
  View()->TellListener(mix, kEventControl_MouseUpInControl, nullptr);
  EXPECT_EQ(gHostHeard, (std::vector<std::string>{"unit event 1 from the view", "host 3 1",
                                                   "unit event 2 from the view"}));
  // Its refCon is the view, which TearDown deletes, so the listener goes first.
  AUListenerDispose(host);
}

// A listed unit counts both ends of its range: notes 36 to 96 give 96 - 36 + 1 = 61. Value
// strings, where the unit has them, decide the count instead, so 0 to 4 with two strings gives 2.
// Hertz is not a list and counts 0.
TEST(CAAUParameterTest, CountsIndexedValuesByUnit) {
  FakeAudioUnitInstance unit;
  const void* names[] = {CFSTR("Low"), CFSTR("High")};
  CFArrayRef strings = CFArrayCreate(nullptr, names, 2, &kCFTypeArrayCallBacks);
  struct Case {
    const char* name;
    uint32_t unit;
    float min, max;
    bool valueStrings;
    int count;
  } cases[] = {
      {"indexed", kAudioUnitParameterUnit_Indexed, 0, 4, false, 5},
      {"indexed with strings", kAudioUnitParameterUnit_Indexed, 0, 4, true, 2},
      {"note", kAudioUnitParameterUnit_MIDINoteNumber, 36, 96, false, 61},
      {"controller", kAudioUnitParameterUnit_MIDIController, 0, 127, false, 128},
      {"hertz", kAudioUnitParameterUnit_Hertz, 20, 20000, false, 0},
  };
  uint32_t id = 0;
  for (const Case& c : cases) {
    // A fresh id per row keeps the value strings answered for one row from applying to the next.
    unit->SetParameterInfo(++id, MakeParameterInfo(c.name, c.unit, c.min, c.max, c.min));
    // Each answer retains the array because the asker releases what it receives; the test's own
    // reference is released at the end.
    if (c.valueStrings)
      unit->AnswerProperty(kAudioUnitProperty_ParameterValueStrings, id,
                           {sizeof(CFArrayRef), [strings](void* d) {
                              *(CFArrayRef*)d = (CFArrayRef)CFRetain(strings);
                              return noErr;
                            }});
    CAAUParameter p(unit.get(), id, kAudioUnitScope_Global, 0);
    EXPECT_EQ(p.GetNumIndexedParams(), c.count) << c.name;
    EXPECT_EQ(__CFStringToUTF8(p.GetName()), c.name);
    CAAUParameter copy = p;  // a copy shares the strings and releases its own reference
    EXPECT_EQ(copy.GetName(), p.GetName());
  }
  CFRelease(strings);
}

// A unit's range is outside input: one that counts no whole number of values up to the most a
// list may hold makes no list, and nothing is converted to int before it is checked (the checked
// build stops on a float-to-int conversion out of range).
TEST(CAAUParameterTest, AbsurdRangesCountNoValuesAndIndicesStayInTheIntRange) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // The count is max - min + 1, truncated: 0 to 4.5 gives 5.5 and so 5. A range that holds one
  // value more than the most is not cut down to the most but counts 0, like the reversed, NaN and
  // infinite ones.
  struct Range {
    const char* what;
    float min, max;
    int count;
  } ranges[] = {
      {"ordinary", 0, 4, 5},
      {"one value", 3, 3, 1},
      {"fractions truncate", 0, 4.5f, 5},
      {"reversed", 5, 1, 0},
      {"NaN maximum", 0, nan, 0},
      {"NaN minimum", nan, 4, 0},
      {"infinite maximum", 0, inf, 0},
      {"infinite minimum", -inf, 4, 0},
      {"both infinite", -inf, inf, 0},
      {"beyond int", -3e9f, 3e9f, 0},
      {"largest float", -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0},
      {"most values", 0, float(CAAUParameter::kMostIndexedValues - 1), CAAUParameter::kMostIndexedValues},
      {"one more than the most", 0, float(CAAUParameter::kMostIndexedValues), 0},
  };
  FakeAudioUnitInstance unit;
  uint32_t id = 0;
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(CAAUParameter::IndexedCount(r.min, r.max), r.count);
    // The three listed kinds must agree with the static calculation on every range, so none of
    // them can bypass its checks.
    for (uint32_t kind : {kAudioUnitParameterUnit_Indexed, kAudioUnitParameterUnit_MIDINoteNumber,
                          kAudioUnitParameterUnit_MIDIController}) {
      unit->SetParameterInfo(++id, MakeParameterInfo(r.what, kind, r.min, r.max, 0));
      EXPECT_EQ(CAAUParameter(unit.get(), id, kAudioUnitScope_Global, 0).GetNumIndexedParams(), r.count);
    }
  }
  // Fractions are dropped toward zero, so -2.9 becomes -2 and not -3. NaN becomes 0, and values
  // past either end stop at INT_MAX or INT_MIN.
  struct Index {
    double value;
    int index;
  } indices[] = {{2.9, 2}, {-2.9, -2}, {nan, 0}, {inf, INT_MAX}, {-inf, INT_MIN}, {1e10, INT_MAX},
                 {-1e10, INT_MIN}, {2147483647.0, INT_MAX}, {-2147483648.0, INT_MIN}};
  for (const Index& i : indices) EXPECT_EQ(CAAUParameter::IndexOf(i.value), i.index) << i.value;
}

TEST(CAAUParameterTest, NamesComeFromTheCFStringWhenFlaggedAndInfoFailuresReadAsZero) {
  FakeAudioUnitInstance unit;
  AudioUnitParameterInfo info = MakeParameterInfo("c name", kAudioUnitParameterUnit_Generic, 0, 1, 0);
  info.cfNameString = CFSTR("cf name");
  // The two names differ so that the result shows which one was used once the flag is set.
  info.flags |= kAudioUnitParameterFlag_HasCFNameString;
  unit->SetParameterInfo(1, info);
  EXPECT_EQ(__CFStringToUTF8(CAAUParameter(unit.get(), 1, kAudioUnitScope_Global, 0).GetName()), "cf name");

  // The unit was given no parameter 2, so asking for its info fails. A zeroed range of 0 to 0
  // would count one value for an indexed unit; the 0 below shows that the zeroed unit is not a
  // listed kind.
  CAAUParameter missing(unit.get(), 2, kAudioUnitScope_Global, 0);
  EXPECT_EQ(missing.ParamInfo().maxValue, 0.0f);
  EXPECT_EQ(missing.GetNumIndexedParams(), 0);
  EXPECT_EQ(__CFStringToUTF8(missing.GetName()), "");
}

}  // namespace
