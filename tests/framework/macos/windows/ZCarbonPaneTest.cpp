/*
 * Runs ZCarbonPane and ZPluginWindow inside simulated Carbon host windows and checks what reaches
 * their views. Clicks, wheel turns and updates are sent to the host; the views write what they
 * receive into app.log, and the tests filter that log by view name. In the pane tests nothing
 * exists until Attach has made the host window and the pane, and TearDown takes them apart in the
 * opposite order. The plug-in window tests call Make for the window and create a host only where
 * they need one.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewSupport.h"
#include "VirtualClock.h"
#include "ZCarbonPane.h"
#include "ZClassRegistry.h"
#include "ZException.h"
#include "ZMessageRegistry.h"
#include "ZPluginWindow.h"
#include "carbon/EventTargetProbe.h"
#include "carbon/HostSimulator.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/WindowRecorder.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A recording view that captures the mouse on a press and lets it go on the release, and notes
// each paint of its content.
class PaneView : public RecordingView {
 public:
  PaneView(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : RecordingView(xml, app) {}
  // The base class logs the press before any capture starts. With tracks set, the moves and the
  // release that follow come here even when they lie outside the view.
  void MouseDown(ZPoint p, uint32_t mods) override {
    RecordingView::MouseDown(p, mods);
    if (tracks) SetMouseTracking(true, true);
  }
  void MouseUp(ZPoint p, uint32_t mods) override {
    RecordingView::MouseUp(p, mods);
    if (tracks) SetMouseTracking(false, true);
  }
  // The base class's Draw is not called and the entry carries no rectangle, so the tests can count
  // paints but not see which part was painted.
  void Draw(const ZRect& rect) override {
    if (auto* app = dynamic_cast<ViewApp*>(GetApp())) app->log.push_back(std::string(GetName()) + " Draw");
  }
  // Off by default, so that plain clicks are tested without capture; the drag test switches it on
  // for one view.
  bool tracks = false;
};

class PaneApp : public ViewApp {
 public:
  // The pane's XML names its views' class "PaneViewClass", so this has to be registered before a
  // window is built from that XML.
  PaneApp() { GetClassRegistry()->Register("PaneViewClass", new ZStandardCreator<PaneView>(this)); }
};

// Painted red, so that a picture shows where the view went.
std::string PaneViewXML(const std::string& name, int left, int top, int width, int height) {
  return "<view class=\"PaneViewClass\" name=\"" + name + "\">\n<rect name=\"bounds\" left=\"" + std::to_string(left) +
         "\" top=\"" + std::to_string(top) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" />\n<bgcolor red=\"255\" green=\"0\" blue=\"0\" />\n</view>\n";
}

// A 200 x 100 pane holding views "a" (left half) and "b" (right half), attached at (20, 30) in a
// host window without title bar whose pane control lies there.
class ZCarbonPaneTest : public VirtualClockFixture {
 protected:
  void SetUp() override {
    VirtualClockFixture::SetUp();
    carbon::RecordInvalidations(true);
  }
  // Destroying the pane takes its handlers off the control and the window, so it comes before
  // DisposeWindow, while those targets still exist.
  void TearDown() override {
    carbon::RecordInvalidations(false);
    pane.reset();
    DisposeWindow(host.window);
    VirtualClockFixture::TearDown();
  }
  // Builds the host window first, then the pane from XML, then joins the two. The pane's own
  // rectangle starts at (0, 0); its place in the host comes only from the offset.
  void Attach(bool compositing, bool titleBar = false) {
    carbon::HostWindowSpec spec;
    spec.content = Rect{100, 100, 300, 400};
    spec.titleBar = titleBar;
    spec.compositing = compositing;
    spec.pane = true;
    // A Carbon Rect runs top, left, bottom, right: this is a 50 x 50 control at x = 20, y = 30,
    // which attaching enlarges to 200 x 100.
    spec.paneBounds = Rect{30, 20, 80, 70};  // sized by the pane when it attaches
    host = carbon::MakeHostWindow(spec);
    carbon::Update();
    pane.reset(new ZCarbonPane(ParseXML("<window name=\"pane\" child=\"true\">\n<rect left=\"0\" top=\"0\" width=\"200\" "
                                        "height=\"100\" />\n<subviews>\n" +
                                        PaneViewXML("a", 0, 0, 100, 100) + PaneViewXML("b", 100, 0, 100, 100) +
                                        "</subviews>\n</window>\n"),
                               &app));
    const ZPoint offset(20, 30);
    pane->AttachToHostControl(host.pane, host.window, &offset);
    // Drops whatever building and attaching logged, so that a test sees only the entries it causes
    // itself.
    app.log.clear();
  }
  // The local shared pointer is gone on return, so the result stays valid only as long as the
  // pane's view tree holds the view. A view of another class gives null.
  PaneView* View(const char* name) {
    boost::shared_ptr<ZView> view;
    pane->FindView(view, name);
    return dynamic_cast<PaneView*>(view.get());
  }

  // Declared before the pane, so destroyed after it: the pane is given this object's address.
  PaneApp app;
  carbon::HostWindow host;
  boost::shared_ptr<ZCarbonPane> pane;
};

TEST_F(ZCarbonPaneTest, AttachingPlacesTheRootViewAtTheOffsetAndSizesTheHostControl) {
  Attach(false);
  // Offset plus size: 20 + 200 = 220 and 30 + 100 = 130. View "b" starts 100 into the pane, hence
  // 120 in the window.
  EXPECT_EQ(pane->GetRootView()->GetFrame(), ZRect(20, 30, 220, 130));
  Rect control;
  GetControlBounds(host.pane, &control);
  EXPECT_EQ(control.right - control.left, 200);
  EXPECT_EQ(control.bottom - control.top, 100);
  EXPECT_EQ(View("b")->GetWindowOffset(), ZPoint(120, 30));
  // A non-compositing host leaves the content pane unset: invalidation goes to the window.
  EXPECT_EQ(pane->GetContentPane(), nullptr);
  pane->InvalidateRect(ZRect(0, 0, 1, 1));
  EXPECT_EQ(carbon::TakeInvalidations().back().call, "InvalWindowRect");
}

TEST_F(ZCarbonPaneTest, ACompositingHostMakesTheHostControlTheContentPane) {
  Attach(true);
  EXPECT_TRUE(pane->IsCompositing());
  EXPECT_EQ(pane->GetContentPane(), host.pane);
}

// Mended: the release and move points of a pane used to be window content points while the press
// was relative to the root view, so a pane away from (0, 0) saw its release elsewhere.
TEST_F(ZCarbonPaneTest, EveryPointOfThePanesMessagesIsRelativeToItsRootView) {
  Attach(false);
  // A Carbon Point is vertical first: {35, 25} is x = 25, y = 35. Less the offset (20, 30) that is
  // 5,5, which all four messages must report.
  EXPECT_EQ(carbon::Click(host.window, Point{35, 25}), noErr);
  EXPECT_EQ(carbon::Release(host.window, Point{35, 25}), noErr);
  EXPECT_EQ(carbon::TurnWheel(host.window, Point{35, 25}, 1, 2), noErr);
  // With 2 as its last argument the click arrives as a double click, and no second MouseDown is
  // logged for it.
  EXPECT_EQ(carbon::Click(host.window, Point{35, 25}, 0, 2), noErr);
  EXPECT_EQ(Filter(app.log, "a "),
            (std::vector<std::string>{"a MouseDown 5,5 1", "a MouseUp 5,5 1", "a MouseWheel 5,5 1 2",
                                      "a MouseDoubleClick 5,5"}));
}

TEST_F(ZCarbonPaneTest, AWheelTurnInAHostWindowWithATitleBarCountsFromTheContent) {
  Attach(false, true);
  // Were the point counted from the window's outer frame, the height of the title bar would show
  // up in y; the expected 5,5 rules that out.
  EXPECT_EQ(carbon::TurnWheel(host.window, Point{35, 25}, 0, -4), noErr);
  EXPECT_EQ(Filter(app.log, "a "), std::vector<std::string>{"a MouseWheel 5,5 0 -4"});
}

TEST_F(ZCarbonPaneTest, AClickOutsideTheRootViewGoesOnToTheHostButADragsReleaseOutsideReachesTheWindow) {
  Attach(false);
  // The point (10, 10) is left of 20 and above 30. The status eventNotHandledErr lets the host
  // deal with the click itself.
  EXPECT_EQ(carbon::Click(host.window, Point{10, 10}), eventNotHandledErr);
  EXPECT_TRUE(Filter(app.log, "a ").empty());
  View("a")->tracks = true;
  carbon::Click(host.window, Point{35, 25});
  // Window point (5, 5) less the offset (20, 30) is -15,-25. Negative coordinates reach the view
  // only because it captured the mouse on the press.
  EXPECT_EQ(carbon::MoveMouse(host.window, Point{5, 5}, 0, true), noErr);
  EXPECT_EQ(carbon::Release(host.window, Point{5, 5}), noErr);
  EXPECT_EQ(Filter(app.log, "a "),
            (std::vector<std::string>{"a MouseDown 5,5 1", "a MouseMoved -15,-25", "a MouseUp -15,-25 1"}));
  // The first release ended the capture, so the same point outside is now refused like any other.
  EXPECT_EQ(carbon::Release(host.window, Point{5, 5}), eventNotHandledErr);
}

TEST_F(ZCarbonPaneTest, AWholePaneDrawRepaintsEveryViewAndAPartialOneOnlyTheInvalidatedOnes) {
  Attach(false);
  // Top 30, left 20, bottom 130, right 220: exactly the pane's area in the host window.
  const Rect whole{30, 20, 130, 220};
  InvalWindowRect(host.window, &whole);
  carbon::Update();
  EXPECT_EQ(Filter(app.log, "a Draw").size() + Filter(app.log, "b Draw").size(), 2u);
  app.log.clear();
  View("b")->Invalidate();
  carbon::Update();
  EXPECT_EQ(app.log, std::vector<std::string>{"b Draw"});
}

TEST_F(ZCarbonPaneTest, ADrawEventWithAPortAndNoRegionDrawsTheWholePaneThereAndRestoresTheCurrentPort) {
  Attach(false);
  CGrafPtr given = carbon::CreatePort(Rect{0, 0, 200, 300});
  // A second port made current beforehand, so that a handler which left its drawing port set would
  // be noticed.
  CGrafPtr before = carbon::CreatePort(Rect{0, 0, 1, 1});
  SetPort(before);
  EventRef draw = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlDraw, 0, 0, &draw);
  // Only the control and the port are put into the event. Without a region parameter the pane has
  // to paint all of itself.
  SetEventParameter(draw, kEventParamDirectObject, typeControlRef, sizeof host.pane, &host.pane);
  SetEventParameter(draw, kEventParamGrafPort, typeGrafPtr, sizeof given, &given);
  EXPECT_EQ(SendEventToEventTarget(draw, GetControlEventTarget(host.pane)), noErr);
  ReleaseEvent(draw);
  EXPECT_EQ(Filter(app.log, "a Draw").size() + Filter(app.log, "b Draw").size(), 2u);
  GrafPtr current = nullptr;
  GetPort(&current);
  EXPECT_EQ(current, before);
  uint8_t inPane[4], beside[4];
  carbon::GetPortPixel(given, 25, 35, inPane);
  // The point (10, 10) is in the port but outside the pane, which begins at (20, 30); its fourth
  // byte must remain 0, while (25, 35) inside the pane shows the red background.
  carbon::GetPortPixel(given, 10, 10, beside);
  EXPECT_EQ(inPane[0], 255);
  EXPECT_EQ(beside[3], 0);
  if (HasFailure()) carbon::WritePortPNG(given, TARVO_BINARY_DIR "/ZCarbonPaneTest-port.png");
  // The port called before is still the current one, so it is deselected before it is disposed.
  SetPort(nullptr);
  carbon::DisposePort(given);
  carbon::DisposePort(before);
}

// Mended: attaching again left the first handlers installed and the destructor removed neither,
// so a destroyed pane could still be called by the host.
TEST_F(ZCarbonPaneTest, AttachingAgainAndDestroyingLeaveNoHandlerBehind) {
  Attach(false);
  const ZPoint offset(20, 30);
  // The same control and window once more: the handlers of the first attachment must be replaced,
  // not joined by a second set, so each target counts 1 and not 2.
  pane->AttachToHostControl(host.pane, host.window, &offset);
  EXPECT_EQ(carbon::CountHandlers(GetControlEventTarget(host.pane)), 1);
  EXPECT_EQ(carbon::CountHandlers(GetWindowEventTarget(host.window)), 1);
  pane.reset();
  EXPECT_EQ(carbon::CountHandlers(GetControlEventTarget(host.pane)), 0);
  EXPECT_EQ(carbon::CountHandlers(GetWindowEventTarget(host.window)), 0);
  EXPECT_TRUE(carbon::IsValidWindow(host.window));
  // The host window outlives the pane. Redrawing and clicking where the pane was would run a
  // handler that had been left behind with a destroyed pane.
  const Rect whole{30, 20, 130, 220};
  InvalWindowRect(host.window, &whole);
  carbon::Update();
  EXPECT_EQ(carbon::Click(host.window, Point{35, 25}), eventNotHandledErr);
}

TEST_F(ZCarbonPaneTest, DrawEventsOfAnotherControlAreRefused) {
  Attach(false);
  ControlRef other = nullptr;
  const Rect bounds{0, 0, 10, 10};
  CreateUserPaneControl(host.window, &bounds, 0, &other);
  EventRef draw = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlDraw, 0, 0, &draw);
  SetEventParameter(draw, kEventParamDirectObject, typeControlRef, sizeof other, &other);
  // The handler is called directly with this pane as its user data, so the refusal can come only
  // from the event's direct object being a different control.
  EXPECT_EQ(pane->HandleControlEvent(nullptr, draw, pane.get()), eventNotHandledErr);
  ReleaseEvent(draw);
}

// The host stays null in tests that need none, hence the check in TearDown. The window is released
// first, since it may still be bound to the host.
class ZPluginWindowTest : public VirtualClockFixture {
 protected:
  void TearDown() override {
    window.reset();
    if (host) DisposeWindow(host);
    VirtualClockFixture::TearDown();
  }
  void Make() {
    window.reset(new ZPluginWindow(
        ParseXML("<window name=\"p\" child=\"true\">\n<rect left=\"0\" top=\"0\" width=\"200\" height=\"100\" />\n"
                 "<subviews>\n" +
                 ViewXML("v", 0, 0, 200, 100) + "</subviews>\n</window>\n"),
        &app));
  }
  ViewApp app;
  boost::shared_ptr<ZPluginWindow> window;
  WindowRef host = nullptr;
};

// The first call decides the length, and later calls return the same list whatever they ask for:
// short first stays at 5 entries even when the full list is requested, full first stays at 12.
TEST_F(ZPluginWindowTest, TheEventListIsBuiltOnceShortOrFull) {
  struct Row {
    bool first, second;
    int count;
  };
  for (const Row& row : {Row{false, true, 5}, Row{true, false, 12}}) {
    // A fresh window for each row, as the list already built in the old one would be kept.
    Make();
    window->BuildEventTypeList(row.first);
    EXPECT_EQ(int(window->BuildEventTypeList(row.second).size()), row.count);
    EXPECT_EQ(window->GetEventTypeCount(), row.count);
  }
}

TEST_F(ZPluginWindowTest, CreatingWithoutAHostWindowRaisesAndChangesNothing) {
  Make();
  try {
    window->CreateSysWindow(nullptr, nullptr);
    FAIL() << "no exception";
  } catch (ZException& e) {
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_EQ(e.GetMessage().ToStdString(), "ZPluginWindow::CreateSysWindow without sysparent");
  }
  // The exception must come before any state is touched: no system window is stored and no event
  // list is built.
  EXPECT_EQ(window->GetSysWindow(), nullptr);
  EXPECT_EQ(window->GetEventTypeCount(), 0);
}

TEST_F(ZPluginWindowTest, TheHostWindowsClicksReachTheViewsAndDetachingTwiceDetachesOnce) {
  Make();
  host = carbon::MakeHostWindow(carbon::HostWindowSpec{}).window;
  window->CreateSysWindow(nullptr, host);
  window->Show();
  EXPECT_EQ(carbon::Click(host, Point{10, 20}), noErr);
  // Point{10, 20} is vertical first, so the view logs x = 20, y = 10.
  EXPECT_EQ(Filter(app.log, "v MouseDown"), std::vector<std::string>{"v MouseDown 20,10 1"});
  window->DetachSysWindow();
  window->DetachSysWindow();
  // The views are told of the detachment once; the second call finds nothing attached.
  EXPECT_EQ(Filter(app.log, "v DetachedFromWindow").size(), 1u);
  EXPECT_FALSE(window->IsAttached());
  EXPECT_EQ(carbon::CountHandlers(GetWindowEventTarget(host)), 1);
}

TEST_F(ZPluginWindowTest, TheRegistryMakesBothHostBindingsUnderTheWindowsClassName) {
  for (const char* name : {"ZPluginWindowClass", "ZCarbonPaneClass"}) {
    SCOPED_TRACE(name);
    boost::shared_ptr<ZObject> made = app.GetClassRegistry()->Create(
        name, ParseXML("<window name=\"r\">\n<rect left=\"0\" top=\"0\" width=\"10\" height=\"10\" />\n</window>\n"));
    ASSERT_TRUE(made);
    // Both bindings report the plain window's class name, so the name cannot tell them apart; the
    // cast below checks the real type.
    EXPECT_STREQ(made->GetClassName(), "ZWindowClass");
  }
  EXPECT_TRUE(dynamic_cast<ZCarbonPane*>(app.GetClassRegistry()
                                             ->Create("ZCarbonPaneClass",
                                                      ParseXML("<window>\n<rect left=\"0\" top=\"0\" width=\"1\" "
                                                               "height=\"1\" />\n</window>\n"))
                                             .get()));
}

}  // namespace
