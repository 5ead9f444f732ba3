/*
 * Drives simulated windows with clicks, keys, wheel turns, close boxes and updates, and checks
 * which Carbon events reach which target and what they carry. The fixture makes a host window with
 * one pane and installs the same handler on both targets, each with its own Listener. A Listener
 * logs the events and decides whether to take them, and that answer steers how far the simulator
 * goes on. Time comes from a virtual clock, so running for half a second moves that clock. Tests
 * that make several windows must dispose of each one and reset both listeners before the next.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VirtualClock.h"
#include "carbon/HostSimulator.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/QuickDraw.h"
#include "carbon/WindowRecorder.h"
#include "quartz/CGContext.h"

using tarvo::test::VirtualClockFixture;

namespace {

// Records every event it sees as "class/kind" and answers what the test set for that class.
struct Listener {
  std::vector<std::string> seen;
  std::vector<EventRef> kept;  // retained events, for reading their parameters afterwards
  UInt32 takesClass = 0;       // events of this class are answered noErr
  Rect region{0, 0, 0, 0};     // bounds of the last region carried, read while it exists
  ~Listener() { Reset(); }
  // Drops the references taken in Listen before forgetting the events, and goes back to taking
  // nothing. The region is left as it was, so it is worth reading only after a new event that
  // carried one.
  void Reset() {
    for (EventRef e : kept) ReleaseEvent(e);
    kept.clear();
    seen.clear();
    takesClass = 0;
  }
};

// Event classes are four characters packed with the first in the highest byte, so the mouse class
// reads as "mous".
std::string Code(UInt32 c) {
  return std::string{char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
}

OSStatus Listen(EventHandlerCallRef, EventRef event, void* data) {
  auto* listener = static_cast<Listener*>(data);
  listener->seen.push_back(Code(GetEventClass(event)) + "/" + std::to_string(GetEventKind(event)));
  // The event may be released once the dispatch is over. Retaining it lets a test read its
  // parameters later, and Reset gives the reference back.
  listener->kept.push_back(RetainEvent(event));
  RgnHandle region = nullptr;
  // Events without a region fail this lookup and leave the last bounds alone. The bounds are
  // copied here because the region need not outlive the event's dispatch.
  if (GetEventParameter(event, kEventParamRgnHandle, typeQDRgnHandle, nullptr, sizeof region, nullptr, &region) == noErr)
    GetRegionBounds(region, &listener->region);
  // eventNotHandledErr lets the event travel on, from the pane to its window for instance, while
  // noErr ends its journey. With takesClass at 0 the listener only watches.
  return GetEventClass(event) == listener->takesClass ? noErr : eventNotHandledErr;
}

// A kind missing from this list is not delivered to Listen, so it would be absent from seen even
// if it had been sent.
const EventTypeSpec kEverything[] = {
    {kEventClassMouse, kEventMouseDown},        {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseWheelMoved},  {kEventClassWindow, kEventWindowHandleContentClick},
    {kEventClassWindow, kEventWindowClose},     {kEventClassWindow, kEventWindowBoundsChanged},
    {kEventClassWindow, kEventWindowDrawContent}, {kEventClassControl, kEventControlClick},
    {kEventClassControl, kEventControlDraw},    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
    {kEventClassKeyboard, kEventRawKeyDown},
};

struct HostSimulatorTest : VirtualClockFixture {
  carbon::HostWindow host;
  Listener onWindow, onPane;
  void Make(bool compositing, bool titleBar = true) {
    carbon::HostWindowSpec spec;
    // Rect fields run top, left, bottom, right: the content is 500 - 200 = 300 wide and 300 - 100
    // = 200 high. The pane below spans x 20 to 220 and y 30 to 130.
    spec.content = Rect{100, 200, 300, 500};  // 300 x 200 at (200, 100)
    spec.compositing = compositing;
    spec.titleBar = titleBar;
    spec.pane = true;
    spec.paneBounds = Rect{30, 20, 130, 220};
    host = carbon::MakeHostWindow(spec);
    ASSERT_NE(host.window, nullptr);
    // This must come before the handlers are installed, or the draw events of the first paint
    // would appear in every expected list.
    carbon::Update();  // the first paint of the window shown
    InstallEventHandler(GetWindowEventTarget(host.window), Listen, std::size(kEverything), kEverything, &onWindow,
                        nullptr);
    InstallEventHandler(GetControlEventTarget(host.pane), Listen, std::size(kEverything), kEverything, &onPane,
                        nullptr);
  }
  void TearDown() override {
    // The handlers hold pointers to the fixture's listeners, so the window goes first, while they
    // still exist. Some tests have already disposed of it; a second DisposeWindow on the same
    // reference does nothing.
    DisposeWindow(host.window);
    VirtualClockFixture::TearDown();
  }
  template <typename T>
  T Param(EventRef event, EventParamName name, EventParamType type) {
    T value{};
    // A missing parameter fails the test but still returns a zero value, so the caller's own
    // comparison runs as well.
    EXPECT_EQ(GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value), noErr);
    return value;
  }
};

TEST_F(HostSimulatorTest, AnUnhandledPressBecomesAContentClickAndThenAControlClickOfThePaneUnderIt) {
  Make(true);
  // Point is vertical first: 40 down and 30 across, which lies inside the pane. Nothing takes the
  // press, so all three stages are sent and the call reports that it went unhandled.
  EXPECT_EQ(carbon::Click(host.window, Point{40, 30}, shiftKey, 3), eventNotHandledErr);
  // The pane's events pass on to its window's target as well.
  EXPECT_EQ(onWindow.seen, (std::vector<std::string>{"mous/1", "wind/85", "cntl/13"}));
  EXPECT_EQ(onPane.seen, std::vector<std::string>{"cntl/13"});
  EventRef click = onPane.kept.back();
  const Point global = Param<Point>(click, kEventParamMouseLocation, typeQDPoint);
  // Local (30, 40) plus the content's origin at (200, 100) gives global (230, 140).
  EXPECT_EQ(global.h, 230);
  EXPECT_EQ(global.v, 140);
  EXPECT_EQ(Param<UInt32>(click, kEventParamClickCount, typeUInt32), 3u);
  EXPECT_EQ(Param<UInt32>(click, kEventParamKeyModifiers, typeUInt32), UInt32(shiftKey));
  EXPECT_EQ(Param<ControlRef>(click, kEventParamDirectObject, typeControlRef), host.pane);
}

TEST_F(HostSimulatorTest, ATakenPressGoesNoFurtherAndAPressBesideThePaneReachesNoControl) {
  Make(true);
  onWindow.takesClass = kEventClassMouse;
  EXPECT_EQ(carbon::Click(host.window, Point{40, 30}), noErr);
  EXPECT_EQ(onWindow.seen, std::vector<std::string>{"mous/1"});
  onWindow.takesClass = 0;
  // (5, 5) is left of the pane's x 20 and above its y 30, so the press has no control to go to.
  carbon::Click(host.window, Point{5, 5});
  EXPECT_TRUE(onPane.seen.empty());
}

TEST_F(HostSimulatorTest, AKeyIsTextInputOnlyWhenNoHandlerTookItsRawKeyEvent) {
  Make(true);
  struct Row {
    uint8_t charCode;
    UniChar unit;  // the character as the text event carries it
  } rows[] = {{'a', 'a'}, {'+', '+'}, {0xA5, 0x2022}};  // Mac OS Roman 0xA5 is a bullet
  for (const Row& row : rows) {
    SCOPED_TRACE(row.charCode);
    onWindow.Reset();
    carbon::PressKey(row.charCode, 0, 0);
    // The raw key comes first. Since the listener declines it, the text event follows, and is
    // therefore the last one kept.
    EXPECT_EQ(onWindow.seen, (std::vector<std::string>{"keyb/1", "text/2"}));
    UniChar unit = 0;
    EXPECT_EQ(GetEventParameter(onWindow.kept.back(), kEventParamTextInputSendText, typeUnicodeText, nullptr,
                                sizeof unit, nullptr, &unit),
              noErr);
    EXPECT_EQ(unit, row.unit);
  }
  onWindow.Reset();
  // Taking the raw key ends the sequence, so no text event follows.
  onWindow.takesClass = kEventClassKeyboard;
  carbon::PressKey('a', 0, 0);
  EXPECT_EQ(onWindow.seen, std::vector<std::string>{"keyb/1"});
}

TEST_F(HostSimulatorTest, AnUpdateDrawsThePaneWithTheRegionInItsOwnCoordinatesWhenCompositing) {
  struct Row {
    bool compositing;
    Rect expected;  // region bounds carried by the draw event
  };
  // The area starts at top 35, left 25 and the pane at top 30, left 20. A compositing window hands
  // the pane the difference, {5, 5, 15, 15}; otherwise the region stays in window coordinates.
  for (const Row& row : {Row{true, {5, 5, 15, 15}}, Row{false, {35, 25, 45, 35}}}) {
    SCOPED_TRACE(row.compositing);
    Make(row.compositing);
    const Rect area{35, 25, 45, 35};
    InvalWindowRect(host.window, &area);
    carbon::Run(0.5);
    ASSERT_EQ(onPane.seen, std::vector<std::string>{"cntl/4"});
    const Rect bounds = onPane.region;
    EXPECT_EQ(bounds.left, row.expected.left);
    EXPECT_EQ(bounds.top, row.expected.top);
    EXPECT_EQ(bounds.right, row.expected.right);
    EXPECT_EQ(bounds.bottom, row.expected.bottom);
    EXPECT_FALSE(carbon::HasInvalidRegion(host.window));
    // Both rows run on the same clock, which is not set back in between, so the second ends at 0.5
    // + 0.5 = 1.0.
    EXPECT_DOUBLE_EQ(GetCurrentEventTime(), row.compositing ? 0.5 : 1.0);
    DisposeWindow(host.window);
    onPane.Reset();
    onWindow.Reset();
  }
}

TEST_F(HostSimulatorTest, TheWheelCarriesItsPointInTheStructureWithTheTitleBarIncluded) {
  for (bool titleBar : {true, false}) {
    SCOPED_TRACE(titleBar);
    Make(true, titleBar);
    carbon::TurnWheel(host.window, Point{10, 20}, 1, -3);
    EventRef wheel = onWindow.kept.back();
    const HIPoint inStructure = Param<HIPoint>(wheel, kEventParamWindowMouseLocation, typeHIPoint);
    EXPECT_EQ(inStructure.x, 20);
    // The structure starts at the top of the title bar, which is 22 high here: 10 + 22 = 32.
    // Without a title bar, structure and content share their top edge.
    EXPECT_EQ(inStructure.y, titleBar ? 32 : 10);
    EXPECT_EQ(Param<int32_t>(wheel, kEventParamMouseWheelDelta, typeLongInteger), -3);
    DisposeWindow(host.window);
    onWindow.Reset();
    onPane.Reset();
  }
}

TEST_F(HostSimulatorTest, AnUnansweredCloseBoxDisposesOfTheWindowAndAnAnsweredOneKeepsIt) {
  Make(true);
  // An answered close event leaves the decision to the handler, so the window must survive.
  // Unanswered, the default disposes of it.
  onWindow.takesClass = kEventClassWindow;
  EXPECT_EQ(carbon::ClickCloseBox(host.window), noErr);
  EXPECT_TRUE(carbon::IsValidWindow(host.window));
  onWindow.takesClass = 0;
  EXPECT_EQ(carbon::ClickCloseBox(host.window), eventNotHandledErr);
  EXPECT_FALSE(carbon::IsValidWindow(host.window));
}

TEST_F(HostSimulatorTest, ActivationMovesToTheWindowNamed) {
  Make(true);
  carbon::HostWindow other = carbon::MakeHostWindow(carbon::HostWindowSpec{});
  // A newly made window becomes the active one, so the first window has to be inactive before
  // Activate can show any effect.
  EXPECT_TRUE(IsWindowActive(other.window));
  EXPECT_FALSE(IsWindowActive(host.window));
  carbon::Activate(host.window);
  EXPECT_TRUE(IsWindowActive(host.window));
  EXPECT_FALSE(IsWindowActive(other.window));
  DisposeWindow(other.window);
}

// A pane that paints its whole port in one colour, as a background view does, whatever the region.
OSStatus FillThePort(EventHandlerCallRef, EventRef, void* data) {
  CGrafPtr port = static_cast<CGrafPtr>(data);
  CGContextRef context = nullptr;
  if (QDBeginCGContext(port, &context) != noErr) return eventNotHandledErr;
  CGContextSetRGBFillColor(context, 1, 0, 0, 1);
  // Reaches far beyond the window on all sides, so only the clip of the current update can limit
  // what is painted.
  CGContextFillRect(context, CGRectMake(-1000, -1000, 4000, 4000));
  QDEndCGContext(port, &context);
  return noErr;
}

// Drawing during an update lands only in the invalid region, not over the rest of its bounding
// rectangle: other views keep their pixels when a background behind them repaints.
TEST_F(HostSimulatorTest, DrawingDuringAnUpdateLandsOnlyInTheInvalidRegion) {
  for (bool compositing : {true, false}) {
    SCOPED_TRACE(compositing);
    Make(compositing);
    CGrafPtr port = GetWindowPort(host.window);
    const EventTypeSpec draw[] = {{kEventClassControl, kEventControlDraw}};
    EventHandlerRef handler = nullptr;
    InstallEventHandler(GetControlEventTarget(host.pane), FillThePort, 1, draw, port, &handler);
    // The two areas lie in opposite corners of the pane, x 25 to 35 by y 35 to 45 and x 185 to 195
    // by y 95 to 105. Their bounding box therefore holds a wide stretch that is not invalid.
    const Rect first{35, 25, 45, 35}, second{95, 185, 105, 195};
    InvalWindowRect(host.window, &first);
    InvalWindowRect(host.window, &second);
    carbon::Update();
    struct Probe {
      int x, y;
      bool painted;
    };
    // The first two points lie one in each area. (100, 70) lies inside the bounding box but in
    // neither area, so it turns red if the clip is taken from the box.
    for (const Probe& probe : {Probe{30, 40, true}, Probe{190, 100, true}, Probe{100, 70, false}}) {
      uint8_t rgba[4];
      carbon::GetPortPixel(port, probe.x, probe.y, rgba);
      EXPECT_EQ(rgba[0] == 255 && rgba[1] == 0, probe.painted) << probe.x << "," << probe.y;
    }
    // Outside an update the context draws anywhere again.
    CGContextRef context = nullptr;
    ASSERT_EQ(QDBeginCGContext(port, &context), noErr);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(-1000, -1000, 4000, 4000));
    QDEndCGContext(port, &context);
    uint8_t rgba[4];
    // The same point that had to stay unpainted above must now be red, which shows that the
    // update's clip did not stay on the port.
    carbon::GetPortPixel(port, 100, 70, rgba);
    EXPECT_EQ(rgba[0], 255);
    RemoveEventHandler(handler);
    DisposeWindow(host.window);
    onPane.Reset();
    onWindow.Reset();
  }
}

}  // namespace
