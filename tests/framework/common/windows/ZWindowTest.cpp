#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ViewSupport.h"
#include "VirtualClock.h"
#include "ZDocument.h"
#include "ZElement.h"
#include "ZMessageHook.h"
#include "ZPlugin.h"
#include "ZView.h"
#include "ZWindow.h"
#include "carbon/CarbonEvents.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

class CountingHook : public ZMessageHook {
 public:
  void HandleMessage(boost::shared_ptr<ZMessage> message) override { seen.push_back(message->what); }
  std::vector<int> seen;
};

// An application with a title, for the composed window titles.
class TitledApp : public ViewApp {
 public:
  ZString GetTitle() override { return ZString("App"); }
};

class NamedDocument : public ZDocument {
 public:
  NamedDocument(ZApp* app, const char* text)
      : ZDocument(ParseXML("<document name=\"doc\" />\n"), app), text(text) {}
  ZString GetDocumentString() override { return ZString(text); }

 private:
  std::string text;
};

// A plug-in application that counts the edit gestures its windows report.
class GesturePlugin : public ZPlugin {
 public:
  void BeginParameterGesture(ZElement* element) override { log.push_back(std::string("begin ") + element->GetName()); }
  void EndParameterGesture(ZElement* element) override { log.push_back(std::string("end ") + element->GetName()); }
  std::vector<std::string> log;
};

// A control-like view: a press starts tracking the mouse, a release ends it.
class DragView : public ZView {
 public:
  DragView(const char* name, const ZRect& frame, ZApp* app) : ZView(name, frame, app, kNavigable) {}
  void MouseDown(ZPoint, uint32_t) override { SetMouseTracking(true, true); }
  void MouseUp(ZPoint, uint32_t) override { SetMouseTracking(false, true); }
  void Animate() override { ++animations; }
  int animations = 0;
};

boost::shared_ptr<ZWindow> WindowFrom(ZApp& app, const std::string& xml) {
  return boost::shared_ptr<ZWindow>(new ZWindow(ParseXML(xml), &app));
}

class ZWindowTest : public VirtualClockFixture {
 protected:
  ViewApp app;
};

TEST_F(ZWindowTest, TheWindowElementGivesRectFlagsAndStylesWithTheirDefaults) {
  auto w = WindowFrom(app, "<windowtype name=\"main\" tool=\"true\" mdichild=\"True\" resize=\"maybe\">\n"
                           "<rect left=\"5\" width=\"300\" height=\"200\" />\n</windowtype>\n");
  EXPECT_EQ(w->GetLeft(), 5);
  EXPECT_EQ(w->GetTop(), -1);
  EXPECT_EQ(w->GetXMLWidth(), 300);
  EXPECT_EQ(w->GetClientRect(), ZRect(0, 0, 300, 200));
  EXPECT_TRUE(w->IsTool());
  EXPECT_FALSE(w->IsMDIChild());
  EXPECT_TRUE(w->IsResizable());
  EXPECT_EQ(w->GetCloseStyle(), ZWindow::kCloseHide);
  EXPECT_EQ(w->GetTitleStyle(), ZWindow::kTitleTitle);
  EXPECT_TRUE(w->GetTitle().IsNull());
  EXPECT_EQ(w->GetRootView()->GetFrame(), ZRect(0, 0, 300, 200));
  EXPECT_EQ(w->GetRootView()->GetAnchorMask(), 15u);
  EXPECT_EQ(w->GetAnimationRate(), 15);

  auto other = WindowFrom(app, "<window tool=\"true\" closestyle=\"app\" resize=\"false\" titlestyle=\"doc\">\n"
                               "<rect left=\"0\" top=\"0\" width=\"1\" height=\"1\" />\n</window>\n");
  EXPECT_EQ(other->GetCloseStyle(), ZWindow::kCloseApp);
  EXPECT_FALSE(other->IsResizable());
  EXPECT_EQ(other->GetTitleStyle(), ZWindow::kTitleDoc);
}

TEST_F(ZWindowTest, TheClassRegistryMakesWindowsAndViewsFromTheirElements) {
  boost::shared_ptr<ZObject> window = app.GetClassRegistry()->Create(
      "ZWindowClass", ParseXML("<windowtype name=\"made\">\n<rect left=\"0\" top=\"0\" width=\"8\" height=\"6\" />\n"
                               "<subviews>\n<view class=\"ZViewClass\" name=\"inner\" />\n</subviews>\n</windowtype>\n"));
  auto* made = dynamic_cast<ZWindow*>(window.get());
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetName(), "made");
  EXPECT_EQ(made->GetLooper(), &app);
  boost::shared_ptr<ZView> inner;
  ASSERT_TRUE(made->FindView(inner, "inner"));
  EXPECT_STREQ(inner->GetClassName(), "ZViewClass");
  EXPECT_EQ(inner->GetParent(), made->GetRootView().get());
}

TEST_F(ZWindowTest, AWindowWithoutRectIsNotMade) {
  EXPECT_EQ(Raised([&] { WindowFrom(app, "<window name=\"w\">\n</window>\n"); }),
            "-1 XML Parser error: No bounds information found in Window!\n");
}

TEST_F(ZWindowTest, AWindowWithoutNameIsFoundUnderTheEmptyNameAndNotAsMain) {
  auto w = WindowFrom(app, "<window>\n<rect left=\"0\" top=\"0\" width=\"10\" height=\"10\" />\n</window>\n");
  boost::shared_ptr<ZView> found;
  EXPECT_FALSE(w->FindView(found, "main"));
  ASSERT_TRUE(w->FindView(found, ""));
  EXPECT_EQ(found, w->GetRootView());
  auto named = MakeWindow(app, ViewXML("inner", 0, 0, 5, 5));
  ASSERT_TRUE(named->FindView(found, "w"));
  EXPECT_EQ(found, named->GetRootView());
  ASSERT_TRUE(named->FindView(found, "inner"));
  EXPECT_EQ(found->GetWindow(), nullptr);  // not attached before AttachViews or Show
}

TEST_F(ZWindowTest, ASecondAttachViewsSendsNothing) {
  auto w = MakeWindow(app, ViewXML("v", 0, 0, 5, 5));
  w->AttachViews();
  w->Show();
  w->AttachViews();
  EXPECT_EQ(app.log, EventLog{"v AttachedToWindow"});
  EXPECT_TRUE(w->IsAttached());
}

// "ZREADY" runs OnAttached, where a window finishes what needs its views attached.
TEST_F(ZWindowTest, ReadyRunsOnAttached) {
  class AttachingWindow : public ZWindow {
   public:
    using ZWindow::ZWindow;
    void OnAttached() override { ++attached; }
    int attached = 0;
  };
  AttachingWindow w(ParseXML("<window name=\"w\">\n<rect left=\"0\" top=\"0\" width=\"30\" height=\"20\" />\n"
                             "</window>\n"),
                    &app);
  w.HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZREADY)));
  EXPECT_EQ(w.attached, 1);
  w.HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZREADY)));
  EXPECT_EQ(w.attached, 2) << "each ZREADY runs it again";
}

TEST_F(ZWindowTest, HooksSeeEveryMessageOfTheirIdAndTheWindowThenDispatchesIt) {
  auto w = MakeWindow(app);
  auto hook = boost::make_shared<CountingHook>();
  w->AddMessageHook(ZDRAW, hook);
  w->AddMessageHook(ZSHOW, hook);
  w->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDRAW)));
  w->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZCREATE)));
  w->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZSHOW)));
  w->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZTEXTINPUT)));  // no focus view: dropped
  EXPECT_EQ(hook->seen, (std::vector<int>{ZDRAW, ZSHOW}));
  EXPECT_EQ(app.log, EventLog{"app 98"});  // only the id without a case reaches the application
}

TEST_F(ZWindowTest, RemoveMessageHookRemovesBothEntriesOfAHookAddedTwiceAndNoneUnderOtherIds) {
  auto w = MakeWindow(app);
  auto hook = boost::make_shared<CountingHook>();
  w->AddMessageHook(ZDRAW, hook);
  w->AddMessageHook(ZDRAW, hook);
  w->AddMessageHook(ZCREATE, hook);
  w->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDRAW)));
  EXPECT_EQ(hook->seen.size(), 2u);
  w->RemoveMessageHook(ZDRAW, hook);
  hook->seen.clear();
  w->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDRAW)));
  w->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZCREATE)));
  EXPECT_EQ(hook->seen, std::vector<int>{ZCREATE});
}

TEST_F(ZWindowTest, AHookThatRemovesItselfWhileRunningLeavesTheDispatchIntact) {
  auto w = MakeWindow(app);
  struct SelfRemoving : public ZMessageHook {
    ZWindow* window = nullptr;
    boost::shared_ptr<ZMessageHook> self;
    int runs = 0;
    void HandleMessage(boost::shared_ptr<ZMessage>) override {
      ++runs;
      window->RemoveMessageHook(ZDRAW, self);
      self.reset();
    }
  };
  auto hook = boost::make_shared<SelfRemoving>();
  hook->window = w.get();
  hook->self = hook;
  auto after = boost::make_shared<CountingHook>();
  w->AddMessageHook(ZDRAW, hook);
  w->AddMessageHook(ZDRAW, after);
  SelfRemoving* raw = hook.get();
  hook.reset();
  w->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDRAW)));
  w->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDRAW)));
  EXPECT_EQ(after->seen.size(), 2u);
  (void)raw;  // freed with the table's last reference after the first dispatch
}

TEST_F(ZWindowTest, TheTitleIsComposedByTheTitleStyleAndAnEmptyDocumentKeepsIt) {
  TitledApp titled;
  struct Row {
    const char* style;
    const char* docString;
    const char* expected;
  };
  const std::vector<Row> rows = {{"app-doc", "", "App"},        {"app-doc", "Take 1", "App - Take 1"},
                                 {"app", "Take 1", "App"},      {"doc", "Take 1", "Take 1"},
                                 {"title", "Take 1", "Fixed"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.style) + " " + row.docString);
    boost::shared_ptr<ZDocument> doc(new NamedDocument(&titled, row.docString));
    auto w = MakeWindow(titled, "", 10, 10, std::string("name=\"w\" title=\"Fixed\" titlestyle=\"") + row.style + "\"");
    boost::shared_ptr<ZMessage> docNew(new ZMessage(ZDOCUMENTNEW));
    docNew->AddItem("Document", doc);
    w->HandleZMessage(docNew);
    EXPECT_EQ(w->GetTitle().ToStdString(), row.expected);
    w->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDOCUMENTCLOSED)));
  }
}

TEST_F(ZWindowTest, ADocumentMessageWithAnEmptyDocumentKeepsTheTitleAndStillReachesTheViews) {
  // An empty document used to reach the title's composition, which reads the document; now the
  // title stays and the views let go of their document as the message says.
  TitledApp titled;
  NamedDocument doc(&titled, "Take 1");
  auto w = MakeWindow(titled, ViewXML("v", 0, 0, 5, 5), 10, 10, "name=\"w\" titlestyle=\"doc\"");
  boost::shared_ptr<ZMessage> first(new ZMessage(ZDOCUMENTCHANGED));
  first->AddItem("NewDocument", boost::shared_ptr<ZDocument>(&doc, [](ZDocument*) {}));
  w->HandleZMessage(first);
  EXPECT_EQ(w->GetTitle().ToStdString(), "Take 1");
  titled.log.clear();
  boost::shared_ptr<ZMessage> empty(new ZMessage(ZDOCUMENTCHANGED));
  empty->AddItem("NewDocument", boost::shared_ptr<ZDocument>());
  w->HandleZMessage(empty);
  EXPECT_EQ(w->GetTitle().ToStdString(), "Take 1");
  EXPECT_EQ(titled.log, EventLog{"v DocumentChanged"});
  boost::shared_ptr<ZView> v;
  ASSERT_TRUE(w->FindView(v, "v"));
  EXPECT_EQ(v->GetDocument(), nullptr);
}

// The window names every missing item the same way: "Couldn't find " + item + " in Message". The
// press and release rows go to a view that tracks the mouse, where the window reads them itself.
TEST_F(ZWindowTest, AMissingItemRaisesTheWindowsTextNamingIt) {
  auto w = MakeWindow(app);
  boost::shared_ptr<DragView> tracker(new DragView("tracker", ZRect(0, 0, 10, 10), &app));
  w->GetRootView()->AddSubview(tracker, false);
  w->AttachViews();
  tracker->SetMouseTracking(true, true);
  struct Row {
    int what;
    const char* point;  // a point item the message carries, or null
    const char* raised;
  } rows[] = {
      {ZSIZED, nullptr, "-1 Couldn't find SizedRect in Message"},
      {ZMOVED, nullptr, "-1 Couldn't find MovePoint in Message"},
      {ZMOUSEMOVED, nullptr, "-1 Couldn't find MovePoint in Message"},
      {ZMOUSEMOVED, "MovePoint", "-1 Couldn't find MouseMods in Message"},
      {ZMOUSEDOWN, nullptr, "-1 Couldn't find ClickPoint in Message"},
      {ZMOUSEDOUBLECLICK, "ClickPoint", "-1 Couldn't find MouseMods in Message"},
      {ZMOUSEUP, nullptr, "-1 Couldn't find UpPoint in Message"},
      {ZMOUSEUP, "UpPoint", "-1 Couldn't find MouseMods in Message"},
      {ZTIMER, nullptr, "-1 Couldn't find TimerID in Message"},
      {ZDOCUMENTCHANGED, nullptr, "-1 Couldn't find NewDocument in Message"},
      {ZDOCUMENTNEW, nullptr, "-1 Couldn't find Document in Message"},
  };
  for (const Row& row : rows) {
    boost::shared_ptr<ZMessage> message(new ZMessage(row.what));
    if (row.point) message->AddItem(row.point, ZPoint(1, 1));
    EXPECT_EQ(Raised([&] { w->HandleZMessage(message); }), row.raised) << row.what;
  }
  EXPECT_EQ(w->GetTrackingView(), tracker.get());
}

TEST_F(ZWindowTest, CloseStylesAppAndHide) {
  app.SetQuitOnLastWindowClose(false);
  auto w = MakeWindow(app);
  w->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZCLOSE)));
  EXPECT_EQ(app.log, EventLog{"app 114"});
  app.log.clear();
  auto hidden = MakeWindow(app, "", 10, 10, "name=\"t\" closestyle=\"hide\"");
  hidden->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZCLOSE)));
  EXPECT_TRUE(app.log.empty());
}

TEST_F(ZWindowTest, TheAnimationTimerRunsExactlyWhileAViewIsAnimatedAtTheRateInForce) {
  auto w = MakeWindow(app);
  DragView meter("meter", ZRect(0, 0, 10, 10), &app);
  EXPECT_EQ(w->GetAnimationTimer(), nullptr);
  w->AddAnimatedView(&meter);
  ASSERT_NE(w->GetAnimationTimer(), nullptr);
  RunCurrentEventLoop(0.07);  // ticks every 66,666 microseconds
  EXPECT_EQ(meter.animations, 1);
  w->SetAnimationRate(0);  // ignored: the rate in force and the pending one stay
  w->SetAnimationRate(-5);
  w->SetAnimationRate(30);
  EXPECT_EQ(w->GetAnimationRate(), 15);
  RunCurrentEventLoop(0.07);  // the tick at 0.1333 applies 30 frames per second
  EXPECT_EQ(meter.animations, 2);
  EXPECT_EQ(w->GetAnimationRate(), 30);
  RunCurrentEventLoop(0.1);  // 0.1666, 0.2 and 0.2333 s
  EXPECT_EQ(meter.animations, 5);
  w->RemoveAnimatedView(&meter);
  EXPECT_EQ(w->GetAnimationTimer(), nullptr);
  RunCurrentEventLoop(1.0);
  EXPECT_EQ(meter.animations, 5);
  w->AddAnimatedView(&meter);
  RunCurrentEventLoop(0.034);
  EXPECT_EQ(meter.animations, 6);
  w->RemoveAnimatedView(&meter);
}

TEST_F(ZWindowTest, AnAnimatedViewIsRegisteredWhenAttachedAndLeavesWhenDetached) {
  auto w = MakeWindow(app, ViewXML("meter", 0, 0, 5, 5, "", " animated=\"true\""));
  w->AttachViews();
  EXPECT_EQ(w->CountAnimatedViews(), 1);
  boost::shared_ptr<ZView> meter;
  ASSERT_TRUE(w->FindView(meter, "meter"));
  w->GetRootView()->RemoveSubview(meter);
  EXPECT_EQ(w->CountAnimatedViews(), 0);
  EXPECT_EQ(w->GetAnimationTimer(), nullptr);
}

class ZPluginWindowTest : public VirtualClockFixture {
 protected:
  void SetUp() override {
    VirtualClockFixture::SetUp();
    window = boost::shared_ptr<ZWindow>(new ZWindow(
        ParseXML("<window name=\"w\">\n<rect left=\"0\" top=\"0\" width=\"200\" height=\"100\" />\n</window>\n"), &plugin));
    control.reset(new DragView("knob", ZRect(10, 10, 60, 60), &plugin));
    control->SetElement(gain);
    window->GetRootView()->AddSubview(control, false);
    window->AttachViews();
  }
  void TearDown() override {
    window.reset();
    control.reset();
    VirtualClockFixture::TearDown();
  }
  void Send(int what, ZPoint p) { window->HandleZMessage(MouseMessage(what, p)); }

  GesturePlugin plugin;
  boost::shared_ptr<ZElement> gain{new ZElement("Gain", ZFLOAT, &plugin, 0)};
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<DragView> control;
};

TEST_F(ZPluginWindowTest, OneDragGivesOneBeginAndOneEndGesture) {
  Send(ZMOUSEDOWN, ZPoint(20, 20));
  Send(ZMOUSEMOVED, ZPoint(25, 20));
  Send(ZMOUSEDOWN, ZPoint(26, 20));  // a second press while tracking: already the tracking view
  Send(ZMOUSEMOVED, ZPoint(90, 20));
  Send(ZMOUSEUP, ZPoint(90, 20));
  Send(ZMOUSEUP, ZPoint(90, 20));  // no tracking view any more: the release changes nothing
  EXPECT_EQ(plugin.log, (std::vector<std::string>{"begin Gain", "end Gain"}));
}

TEST_F(ZPluginWindowTest, AViewDetachedWhileAttachedLeavesEveryListOfItsWindow) {
  // A detached view used to stay in the focus order and the idle list, keep its tooltip timer and
  // stay the focus, tracking and mouse view, so that later Tabs, clicks, moves and ticks reached
  // it (or, once destroyed, freed memory) and a drag's gesture stayed open. Now it leaves them all
  // and ends the open gesture once.
  control->SetFocus(true);
  window->AddIdleView(control.get());
  window->AddAnimatedView(control.get());
  Send(ZMOUSEMOVED, ZPoint(20, 20));  // mouse view
  Send(ZMOUSEDOWN, ZPoint(20, 20));   // tracking view, gesture begun
  ASSERT_EQ(window->GetTrackingView(), control.get());
  window->GetRootView()->RemoveSubview(control);
  EXPECT_EQ(window->CountNavigableViews(), 0);
  EXPECT_EQ(window->CountIdleViews(), 0);
  EXPECT_EQ(window->CountAnimatedViews(), 0);
  EXPECT_EQ(window->GetFocusView(), nullptr);
  EXPECT_EQ(window->GetTrackingView(), nullptr);
  EXPECT_EQ(window->GetMouseView(), nullptr);
  EXPECT_EQ(plugin.log, (std::vector<std::string>{"begin Gain", "end Gain"}));
  control->SetMouseTracking(false, true);  // the control's own release after the fact
  EXPECT_EQ(plugin.log.size(), 2u);
  const int animations = control->animations;
  window->FocusNextView();
  Send(ZMOUSEMOVED, ZPoint(30, 30));
  RunCurrentEventLoop(1.0);
  EXPECT_EQ(window->GetFocusView(), nullptr);
  EXPECT_EQ(control->animations, animations);
}

// A pane's root view is attached by a message, not through the window's own tree; destroying it
// while attached destroys its subviews while they are still attached.
TEST_F(ZPluginWindowTest, AViewDestroyedWhileAttachedLeavesEveryListAndStopsItsTooltipTimer) {
  // A view destroyed while attached used to stay in the window's lists and pointers, so the next
  // Tab, move or tick reached freed memory; now its destructor takes it out of all of them.
  {
    ZView pane("pane", ZRect(0, 0, 200, 100), &plugin, 0);
    auto tip = boost::shared_ptr<ZView>(new ZView(
        ParseXML("<view name=\"tip\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"50\" height=\"50\" />\n"
                 "<tooltip type=\"short\" text=\"Gain\" />\n</view>\n"),
        &plugin));
    auto knob = boost::shared_ptr<DragView>(new DragView("inner", ZRect(100, 0, 150, 50), &plugin));
    knob->SetElement(gain);
    pane.AddSubview(tip, false);
    pane.AddSubview(knob, false);
    boost::shared_ptr<ZMessage> attached(new ZMessage(ZATTACHED));
    attached->AddItem("AttachedWindow", window.get());
    pane.HandleZMessage(attached);
    knob->SetFocus(true);
    window->AddAnimatedView(knob.get());
    pane.HandleZMessage(MouseMessage(ZMOUSEMOVED, ZPoint(10, 10)));  // starts the tooltip countdown
    ASSERT_NE(tip->GetTooltipTimer(), nullptr);
    knob->SetMouseTracking(true, true);
    window->SetMouseView(knob.get());
    EXPECT_EQ(window->CountNavigableViews(), 2);
  }
  EXPECT_EQ(window->CountNavigableViews(), 1);  // the window's own control stays
  EXPECT_EQ(window->CountAnimatedViews(), 0);
  EXPECT_EQ(window->GetAnimationTimer(), nullptr);
  EXPECT_EQ(window->GetFocusView(), nullptr);
  EXPECT_EQ(window->GetTrackingView(), nullptr);
  EXPECT_EQ(window->GetMouseView(), nullptr);
  EXPECT_EQ(plugin.log, (std::vector<std::string>{"begin Gain", "end Gain"}));
  window->FocusNextView();
  EXPECT_EQ(window->GetFocusView(), control.get());
  Send(ZMOUSEMOVED, ZPoint(150, 20));
  Send(ZMOUSEDOWN, ZPoint(150, 20));
  RunCurrentEventLoop(2.0);  // the tooltip timer no longer fires for a view that is gone
}

}  // namespace
