/*
 * Exercises a plug-in's parameter list, its timer and its message thread, and checks what reaches
 * a recording host callback. AddElementsRecursive hands out parameter numbers in the order it
 * meets the leaves of a tree. A change then travels as a queued message and reaches the callback
 * only when the queue is dispatched, by DispatchAll or by a timer tick, while a gesture reaches it
 * at once. The timer tests step a virtual clock by running the run loop for chosen spans. The last
 * tests start a real message thread and need the bundle identifier set first.
 */
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppSupport.h"
#include "LooperSupport.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "TestSupport.h"
#include "VirtualClock.h"
#include "ZDocumentManager.h"
#include "ZElement.h"
#include "ZPlugin.h"
#include "ZSetParameterFn.h"
#include "carbon/ATSFont.h"
#include "carbon/ActiveFonts.h"
#include "carbon/AlertRecorder.h"
#include "corefoundation/CFRunLoop.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef boost::shared_ptr<ZMessage> MessagePtr;
typedef boost::shared_ptr<ZElement> ElementPtr;

// Notes what the plug-in tells its host.
class RecordingFn : public ZSetParameterFn {
 public:
  // The index is logged beside the name because an element published twice has two numbers:
  // "changed a 1" and "changed a 6" are the same element.
  void ParameterChanged(ElementPtr element, int32_t index) override {
    log.push_back(std::string("changed ") + element->GetName() + " " + std::to_string(index));
  }
  void BeginGesture(int32_t index) override { log.push_back("begin " + std::to_string(index)); }
  void EndGesture(int32_t index) override { log.push_back("end " + std::to_string(index)); }
  // Entries stay in call order and tests compare the whole vector, so a surplus or misplaced call
  // fails just as a missing one does.
  std::vector<std::string> log;
};

// Leaves, in child order: speed (exposed float), style (discrete, not exposed), the group inner
// with a (exposed float), position (exposed, but a position) and b (exposed float), then gain
// (exposed float with a full label) and key (exposed discrete of four values).
const char* const kElements =
    "<element name=\"root\" class=\"ZElementClass\" type=\"ZGROUP\">\n"
    "<subelements>\n"
    "<element name=\"speed\" class=\"ZElementClass\" type=\"ZFLOAT\" exposed=\"true\" min=\"0\" max=\"1\">\n</element>\n"
    "<element name=\"style\" class=\"ZElementClass\" type=\"ZDISCRETE\">\n"
    "<discrete name=\"natural\">\n</discrete>\n<discrete name=\"robot\">\n</discrete>\n</element>\n"
    "<element name=\"inner\" class=\"ZElementClass\" type=\"ZGROUP\" exposed=\"true\">\n<subelements>\n"
    "<element name=\"a\" class=\"ZElementClass\" type=\"ZFLOAT\" exposed=\"true\">\n</element>\n"
    "<element name=\"position\" class=\"ZElementClass\" type=\"ZPOS\" exposed=\"true\">\n</element>\n"
    "<element name=\"b\" class=\"ZElementClass\" type=\"ZFLOAT\" exposed=\"true\">\n</element>\n"
    "</subelements>\n</element>\n"
    "<element name=\"gain\" class=\"ZElementClass\" type=\"ZFLOAT\" exposed=\"true\">\n"
    "<label text=\"Output Gain\" type=\"full\">\n</label>\n</element>\n"
    "<element name=\"key\" class=\"ZElementClass\" type=\"ZDISCRETE\" exposed=\"true\" int32value=\"1\">\n"
    "<discrete name=\"C\">\n</discrete>\n<discrete name=\"D\">\n</discrete>\n"
    "<discrete name=\"E\">\n</discrete>\n<discrete name=\"F\">\n</discrete>\n</element>\n"
    "</subelements>\n"
    "</element>\n";

// A plug-in with no start-up of its own, holding the element tree above.
class ZPluginTest : public VirtualClockFixture {
 protected:
  // The tree is built against the plug-in but not published here; a test that needs parameters
  // publishes the tree itself, as often as it wants.
  void SetUp() override {
    VirtualClockFixture::SetUp();
    root.reset(new ZElement(ParseXML(kElements), &plugin));
  }

  // Callers use the result without a null check, so the name must be one that occurs in kElements.
  // The search starts at the root and also finds elements inside the group inner.
  ElementPtr Find(const char* name) {
    ElementPtr found;
    root->FindElement(ZString(name), found);
    return found;
  }

  // Walks the numbers from 0 up to the count, so the position of a name in the result is its
  // parameter number and a second publication shows up as repeats.
  std::vector<std::string> Published() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin.GetParameterCount(); ++i) names.push_back(plugin.GetParameter(i)->GetName());
    return names;
  }

  // One pass of the host's run loop in the default mode that fires what is due now.
  void Tick() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, false); }

  // Members are destroyed in reverse order: the callback and the test's hold on the tree are
  // released before the plug-in the tree was built with.
  ZPlugin plugin;
  ElementPtr root;
  boost::shared_ptr<RecordingFn> fn{new RecordingFn};
};

// The group inner is exposed yet gets no number itself; its children a and b take 1 and 2, between
// speed at 0 and gain at 3. The full label, where there is one, replaces the element name as the
// parameter name.
TEST_F(ZPluginTest, ExposedFloatAndDiscreteLeavesArePublishedDepthFirstAndAgainOnEachPublication) {
  plugin.AddElementsRecursive(root);
  EXPECT_EQ(Published(), (std::vector<std::string>{"speed", "a", "b", "gain", "key"}));
  EXPECT_EQ(plugin.GetParameterName(0).ToStdString(), "speed");
  EXPECT_EQ(plugin.GetParameterName(3).ToStdString(), "Output Gain");
  // With five parameters the valid numbers are 0 to 4, so 5 is the first one past the end; it
  // gives an empty pointer, and -1 gives an empty name.
  EXPECT_FALSE(plugin.GetParameter(5));
  EXPECT_EQ(plugin.GetParameterName(-1).ToStdString(), "");

  plugin.AddElementsRecursive(root);
  EXPECT_EQ(Published(), (std::vector<std::string>{"speed", "a", "b", "gain", "key", "speed", "a", "b", "gain", "key"}));
  // A second publication appends after the first five, so a is number 1 and 1 + 5 = 6, and both
  // numbers lead to the same element object.
  EXPECT_EQ(plugin.GetParameter(6), plugin.GetParameter(1));
}

TEST_F(ZPluginTest, AChangeOfAPublishedElementReachesTheCallbackUnderEachOfItsNumbers) {
  plugin.AddElementsRecursive(root);
  plugin.AddElementsRecursive(root);
  // The message is used up by this dispatch. If it stayed queued, it would appear in the log after
  // the callback is installed below.
  Find("a")->NotifyChanged(nullptr, false);
  plugin.DispatchAll();
  EXPECT_TRUE(fn->log.empty()) << "no callback yet: the change is dropped";

  plugin.SetParameterFn(fn);
  Find("a")->NotifyChanged(nullptr, false);
  Find("style")->NotifyChanged(nullptr, false);
  // Style was never published, so neither its own notification nor a change message handed
  // straight to the plug-in may produce a log entry.
  plugin.HandleZMessage(ElementChanged(ToElementId(Find("style").get())));
  plugin.DispatchAll();
  EXPECT_EQ(fn->log, (std::vector<std::string>{"changed a 1", "changed a 6"}));

  // An empty pointer uninstalls the callback; the log staying at two entries shows that the next
  // change went nowhere.
  plugin.SetParameterFn(boost::shared_ptr<ZSetParameterFn>());
  Find("a")->NotifyChanged(nullptr, false);
  plugin.DispatchAll();
  EXPECT_EQ(fn->log.size(), 2u);
}

TEST_F(ZPluginTest, GesturesReachTheCallbackUnderEachNumberOfThePublishedElement) {
  plugin.AddElementsRecursive(root);
  plugin.AddElementsRecursive(root);
  // This call comes before the callback is installed and must leave no trace, otherwise the begin
  // entries would be in the log twice.
  plugin.BeginParameterGesture(Find("gain").get());
  plugin.SetParameterFn(fn);
  plugin.BeginParameterGesture(Find("gain").get());
  plugin.EndParameterGesture(Find("gain").get());
  plugin.BeginParameterGesture(Find("style").get());
  plugin.EndParameterGesture(nullptr);
  // Gain has the numbers 3 and 3 + 5 = 8. No dispatch comes before this check, so gestures must
  // arrive during the call itself; the unpublished style and the null element add nothing.
  EXPECT_EQ(fn->log, (std::vector<std::string>{"begin 3", "begin 8", "end 3", "end 8"}));
}

// A discrete value used to be converted without a bound: a NaN or a value past the list selected
// an index that names no value (or had no defined conversion at all).
TEST_F(ZPluginTest, AHostValueSelectsADiscreteIndexWithinTheListAndANaNChangesNothing) {
  plugin.AddElementsRecursive(root);
  ZElement* key = Find("key").get();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int selected;
  };
  // The fraction is cut off and the result held to the list of four, 0 to 3: 2.9 gives 2, -0.5
  // gives 0, and 7, 1e10 and infinity give 3.
  const Case cases[] = {{2.9f, 2}, {-0.5f, 0}, {3.0f, 3}, {7.0f, 3}, {1e10f, 3}, {-inf, 0}, {inf, 3}, {0.99f, 0}};
  for (const Case& c : cases) {
    // No case expects 1, so starting from it means that a call which changes nothing cannot pass.
    key->SetDiscrete(1, true);
    plugin.SetParameterValue(key, c.value);
    EXPECT_EQ(key->GetDiscrete(), c.selected) << c.value;
    // The value read back is the selected index, not what the host sent: after 2.9 it is 2.0.
    EXPECT_EQ(plugin.GetParameterValue(key), float(c.selected)) << c.value;
  }
  key->SetDiscrete(2, true);
  // Clears whatever SetDiscrete left pending, so a deferred change seen afterwards could only come
  // from the NaN.
  key->ClearDeferredChange();
  plugin.SetParameterValue(key, std::nanf(""));
  EXPECT_EQ(key->GetDiscrete(), 2);
  EXPECT_FALSE(key->HasDeferredChange());
}

TEST_F(ZPluginTest, AFloatIsStoredAsGivenAndAnUnpublishedElementIsLeftAloneAndAnswersZero) {
  plugin.AddElementsRecursive(root);
  plugin.SetParameterValue(Find("speed").get(), 1.5f);
  EXPECT_EQ(Find("speed")->GetZFloat(), 1.5f) << "the range 0 to 1 does not clamp a host value";
  EXPECT_EQ(plugin.GetParameterValue(Find("speed").get()), 1.5f);

  ZElement* style = Find("style").get();
  // Selecting 1 keeps the checks below distinct: a written 0 would show in GetDiscrete, and
  // reading the element instead of answering zero would return 1.
  style->SetDiscrete(1, true);
  plugin.SetParameterValue(style, 0.0f);
  EXPECT_EQ(style->GetDiscrete(), 1);
  EXPECT_EQ(plugin.GetParameterValue(style), 0.0f);
  EXPECT_EQ(plugin.GetParameterValue(nullptr), 0.0f);
}

// The timer flushes the current document, so the tree is held by a document this time.
TEST_F(ZPluginTest, ASetValueComesBackThroughTheCallbackAtTheNextTickNotAtOnce) {
  // The name registered here must match the class attribute of the doctype and be in place before
  // NewDocument creates the document.
  plugin.GetClassRegistry()->Register("TestDocumentClass", new ZStandardCreator<ZDocument>(&plugin));
  plugin.AddDocumentManager(ParseXML(
      "<documentmanager name=\"Main\">\n<documenttypes>\n<doctype name=\"Session\" class=\"TestDocumentClass\">\n"
      "<elements>\n<element name=\"speed\" class=\"ZElementClass\" type=\"ZFLOAT\" exposed=\"true\">\n</element>\n"
      "</elements>\n</doctype>\n</documenttypes>\n</documentmanager>\n"));
  ZDocumentManager* documents = plugin.GetDocumentManager();
  documents->NewDocument(documents->GetDocumentType(0));
  boost::shared_ptr<ZDocument> document = plugin.GetDocument();
  ASSERT_TRUE(document);
  plugin.AddElementsRecursive(document);
  plugin.SetParameterFn(fn);
  plugin.StartTimer();
  // The first tick is due as soon as the timer starts. Spending it here puts the next one a full
  // interval away, after the values are set.
  Tick();

  ElementPtr speed;
  ASSERT_TRUE(document->FindElement(ZString("speed"), speed));
  plugin.SetParameterValue(speed.get(), 0.25f);
  plugin.SetParameterValue(speed.get(), 0.5f);
  // Setting a value leaves a deferred change on the element and nothing in the queue, so
  // dispatching delivers nothing. The next tick's flush turns the two settings into one callback,
  // and the element holds the later value, 0.5.
  plugin.DispatchAll();
  EXPECT_TRUE(fn->log.empty());
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, ZPlugin::kTimerInterval, false);
  EXPECT_EQ(fn->log, (std::vector<std::string>{"changed speed 0"}));
  EXPECT_EQ(speed->GetZFloat(), 0.5f);
}

TEST_F(ZPluginTest, TheTimerTicksEveryTwentyFourthOfASecondInTheDefaultModeOnly) {
  // This is 1/24 rounded to single precision and widened to double, which is slightly more than
  // 1/24 in double precision.
  EXPECT_DOUBLE_EQ(ZPlugin::kTimerInterval, 0.0416666679084301);
  DeliveryLog log;
  RecordingHandler handler("h", &plugin, &log);
  plugin.Quit();  // before StartTimer: nothing to stop
  plugin.StartTimer();
  Tick();
  // The queued message serves as a probe: it stays counted until a tick drains the queue.
  handler.PostMessage(MessagePtr(new ZMessage(ZABOUT)));
  // The run loop reports "finished" for a mode that has no timers or sources, which shows that the
  // timer was not added to this one.
  EXPECT_EQ(CFRunLoopRunInMode(CFSTR("ZModalMode"), 1.0, false), kCFRunLoopRunFinished);
  // 0.0416666 falls just short of the interval of 0.04166667; the further 0.0000002 below brings
  // the sum to 0.0416668, just past it.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0416666, false);
  EXPECT_EQ(plugin.CountQueued(), 1) << "no tick outside the default mode, nor before the interval";
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0000002, false);
  EXPECT_EQ(plugin.CountQueued(), 0) << "a tick without a current document still drains the queue";
  EXPECT_EQ(Receivers(log), (std::vector<std::string>{"h"}));
}

TEST_F(ZPluginTest, ATickDropsWhatAHandlerRaisesAndLeavesTheRestForTheNextTick) {
  DeliveryLog log;
  RecordingHandler failing("failing", &plugin, &log);
  RecordingHandler next("next", &plugin, &log);
  // The exception must not leave the tick, or the Tick call below would end the test.
  failing.onMessage = [](MessagePtr) { ZTHROW(-1, "handler failed"); };
  plugin.StartTimer();
  failing.PostMessage(MessagePtr(new ZMessage(ZABOUT)));
  next.PostMessage(MessagePtr(new ZMessage(ZABOUT)));
  Tick();
  // The failing message is gone and is not delivered again; the one behind it waits for the next
  // tick, so the log ends with each receiver once.
  EXPECT_EQ(plugin.CountQueued(), 1);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, ZPlugin::kTimerInterval, false);
  EXPECT_EQ(Receivers(log), (std::vector<std::string>{"failing", "next"}));
}

// The elements of a document may outlive the plug-in that published them (another instance, a
// view, may share them); the plug-in leaves them as it goes, so none notifies a dead observer.
TEST_F(ZPluginTest, PublishedElementsThatOutliveThePluginKeepNoObserverOfIt) {
  ElementPtr shared;
  {
    ZPlugin owner;
    ZPlugin other;
    shared.reset(new ZElement(ParseXML("<element name=\"shared\" class=\"ZElementClass\" type=\"ZFLOAT\" "
                                       "exposed=\"true\">\n</element>\n"),
                              &owner));
    // Each publication adds its own observation, so one element published twice has two, and the
    // destructor has to remove both.
    other.AddParameter(shared);
    other.AddParameter(shared);
    EXPECT_EQ(shared->CountObservers(), 2);
    // The element was made with owner, which is destroyed at the closing brace. Detaching it first
    // keeps the last NotifyChanged from reaching a destroyed looper.
    shared->SetLooper(nullptr);
  }
  EXPECT_EQ(shared->CountObservers(), 0);
  shared->NotifyChanged(nullptr, false);
}

TEST_F(ZPluginTest, TheBundleFontIsActivatedOnceWhenTheTimerStarts) {
  TempFolder folder;
  TestBundle bundle(folder, "com.tarvo.test.plugin");
  const std::string font = bundle.AddResource(ZPlugin::kBitmapFontResource, "font data");
  // The font is looked up in the bundle with this identifier, so it must be set before the timer
  // starts.
  ZApp::SetIdentifier(ZString(bundle.Identifier()));
  plugin.StartTimer();
  plugin.StartTimer();
  int active = 0;
  for (const carbon::ActiveFont& entry : carbon::ActiveFonts::List()) {
    // Other fonts may be active in the process, so only entries with this bundle's path are
    // counted; the second StartTimer must not add another.
    if (entry.path != font) continue;
    ++active;
    EXPECT_EQ(entry.context, kATSFontContextLocal);
    ATSFontDeactivate(entry.container, nullptr, kATSOptionFlagsDefault);
  }
  EXPECT_EQ(active, 1);
  // The identifier is static application state and would otherwise carry over into later tests.
  ZApp::SetIdentifier(ZString());
}

// --- the message thread of stand-alone use, in real time ---

class ZPluginRunTest : public AlertFixture {
 protected:
  void SetUp() override {
    AlertFixture::SetUp();
    ZApp::SetIdentifier(ZString(bundle.Identifier()));
  }
  void TearDown() override {
    ZApp::SetIdentifier(ZString());
    AlertFixture::TearDown();
  }
  TempFolder folder;
  // Declared after the folder it lives in, so it is destroyed before that folder is.
  TestBundle bundle{folder, "com.tarvo.test.run"};
};

TEST_F(ZPluginRunTest, DestroyingAPluginAfterRunQuitsAndJoinsItsMessageThreadFirst) {
  bundle.AddResource("run.xml", SignWithBuildKey("<?xml version=\"1.0\" standalone=\"yes\" ?>\n<app title=\"Run\">\n</app>\n"));
  std::unique_ptr<ZPlugin> plugin(new ZPlugin);
  plugin->SetResourceName(ZString("run.xml"));
  EXPECT_EQ(plugin->Run(), 0);
  EXPECT_TRUE(plugin->WaitUntilBuilt());
  // The title comes from the XML built on the message thread, so it is read only after
  // WaitUntilBuilt has returned true.
  EXPECT_EQ(plugin->GetTitle().ToStdString(), "Run");
  // Nothing has called Quit, so the destructor itself must end the message thread and wait for it.
  plugin.reset();
}

TEST_F(ZPluginRunTest, AFailedStartUpOnTheMessageThreadIsRaisedByRun) {
  std::unique_ptr<ZPlugin> plugin(new ZPlugin);
  plugin->SetResourceName(ZString("missing.xml"));
  // The failure happens on the message thread but surfaces as an exception from Run on the calling
  // thread, and no alert is shown for it.
  EXPECT_EQ(Raised([&] { plugin->Run(); }), "-1 Failed to load resource.");
  EXPECT_TRUE(carbon::AlertRecorder::Alerts().empty());
  plugin.reset();
}

}  // namespace
