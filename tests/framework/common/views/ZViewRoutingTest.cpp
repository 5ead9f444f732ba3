/*
 * Checks which view receives a mouse, timer or focus event sent through a window, in what order
 * and in whose coordinates. Tests build siblings over a base view, attach the window, send it
 * messages and compare the lines the recording views wrote to the shared log. Points enter in
 * window coordinates, and presses, releases, moves and wheel turns reach a view in its own. The
 * window remembers a tracking view, a mouse view and a focus view between messages, so what was
 * sent earlier decides where a later message goes. Tooltip tests also depend on the time the event
 * loop is run for.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ViewSupport.h"
#include "VirtualClock.h"
#include "ZView.h"
#include "ZWindow.h"
#include "carbon/CarbonEvents.h"
#include "carbon/HelpManager.h"
#include "carbon/HelpTagRecorder.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A window 400 x 300 whose root holds "base", a recording view over the whole window, so that a
// press that no other view takes is seen there.
class ZViewRoutingTest : public VirtualClockFixture {
 protected:
  void SetUp() override {
    VirtualClockFixture::SetUp();
    // The recorder is reached through static calls and outlives a fixture, so tags and hides left
    // by an earlier test would spoil the counts here.
    carbon::HelpTagRecorder::Clear();
  }
  // Views are added to the base first and this is called afterwards, so that their attach events
  // are wiped from the log with the rest.
  void Attach() {
    window->GetRootView()->AddSubview(base, false);
    window->AttachViews();
    app.log.clear();
  }
  // The order of calls matters: views go to the end of the base's list, and both the routing of
  // presses and the focus order follow that list.
  boost::shared_ptr<RecordingView> Add(const char* name, const ZRect& frame, uint32_t flags = 0) {
    auto view = MakeView(app, name, frame, flags);
    base->AddSubview(view, false);
    return view;
  }
  void Send(boost::shared_ptr<ZMessage> message) { window->HandleZMessage(message); }

  ViewApp app;
  boost::shared_ptr<ZWindow> window = MakeWindow(app);
  boost::shared_ptr<RecordingView> base = MakeView(app, "base", ZRect(0, 0, 400, 300));
};

struct PressRow {
  const char* what;
  ZPoint point;
  // The one log line expected: the view's name, the event, the point in that view's coordinates
  // and the modifiers.
  const char* expected;
};

// The point (60, 60) lies in both "a" and "b", and "b", added later, takes it at 60 - 50 = 10. The
// point (300, 60) sits exactly on the corner of "c" and counts as inside, at (100, 50).
TEST_F(ZViewRoutingTest, APressEndsAtTheDeepestVisibleViewUnderItAlongTheLaterSiblings) {
  Add("a", ZRect(10, 10, 110, 110));
  Add("b", ZRect(50, 50, 150, 150));
  auto c = Add("c", ZRect(200, 10, 300, 60));
  auto hidden = Add("hidden", ZRect(200, 100, 300, 200));
  auto inner = MakeView(app, "inner", ZRect(0, 0, 100, 100));
  hidden->AddSubview(inner, false);
  hidden->Hide();
  Attach();
  const std::vector<PressRow> rows = {
      {"overlap goes to the later sibling", ZPoint(60, 60), "b MouseDown 10,10 1"},
      {"right and bottom edges are inside", ZPoint(300, 60), "c MouseDown 100,50 1"},
      {"one past the right edge is outside", ZPoint(301, 60), "base MouseDown 301,60 1"},
      {"a hidden subview and its subviews get nothing", ZPoint(250, 150), "base MouseDown 250,150 1"},
  };
  for (const PressRow& row : rows) {
    SCOPED_TRACE(row.what);
    app.log.clear();
    Send(MouseMessage(ZMOUSEDOWN, row.point));
    EXPECT_EQ(app.log, EventLog{row.expected});
  }
  // FindViewAt answers differently from a press for the same overlapping point, so the two
  // searches can't stand in for each other.
  ZView* over = nullptr;
  ASSERT_TRUE(window->GetRootView()->FindViewAt(over, ZPoint(60, 60)));
  EXPECT_STREQ(over->GetName(), "a");  // the hit test of the mouse-over descends into the earlier one
}

TEST_F(ZViewRoutingTest, ReleasesDoubleClicksAndWheelTurnsReachTheViewWithTheirOwnItems) {
  Add("a", ZRect(10, 10, 110, 110));
  Attach();
  // Window point (20, 30) is (10, 20) in "a". The modifiers are 5 here, so that a value carried
  // through can be told from the 1 in the other messages.
  Send(MouseMessage(ZMOUSEUP, ZPoint(20, 30), 5));
  Send(MouseMessage(ZMOUSEDOUBLECLICK, ZPoint(20, 30), 5));
  boost::shared_ptr<ZMessage> wheel(new ZMessage(ZMOUSEWHEEL));
  wheel->AddItem("WheelPoint", ZPoint(20, 30));
  wheel->AddItem("MouseMods", uint32_t(1));
  wheel->AddItem("WheelAxis", uint16_t(1));
  wheel->AddItem("WheelDelta", int32_t(-3));
  Send(wheel);
  EXPECT_EQ(app.log, (EventLog{"a MouseUp 10,20 5", "a MouseDoubleClick 10,20", "a MouseWheel 10,20 1 -3"}));
  // The double click hides a shown tag at each view it passes: the root, "base" and "a".
  EXPECT_EQ(carbon::HelpTagRecorder::HideCount(), 3);
}

// A message of `what` holding the named items, each with a value of the type the view reads.
boost::shared_ptr<ZMessage> MessageWith(int what, const std::vector<std::string>& names) {
  boost::shared_ptr<ZMessage> message(new ZMessage(what));
  for (const std::string& name : names) {
    // Items are typed, so the integers are given their exact widths. The other names used in the
    // rows are ClickPoint and WheelPoint, which both hold points.
    if (name == "MouseMods")
      message->AddItem(name.c_str(), uint32_t(1));
    else if (name == "WheelAxis")
      message->AddItem(name.c_str(), uint16_t(1));
    else
      message->AddItem(name.c_str(), ZPoint(1, 1));
  }
  return message;
}

// Each item a view's message reads, missing, and the view's own words for it; the items before it
// are present, so the row shows the order they are read in too.
TEST_F(ZViewRoutingTest, AMissingItemRaisesTheViewsTextForIt) {
  Attach();
  struct Row {
    int what;
    std::vector<std::string> present;
    const char* raised;
  } rows[] = {
      {ZATTACHED, {}, "-1 Couldn't find Window in Message"},
      {ZDOCUMENTCHANGED, {}, "-1 Couldn't find NewDocument in msg"},
      {ZELEMENTCHANGED, {}, "-1 Couldn't find elementid in Message"},
      {ZATTACHEDTOELEMENT, {}, "-1 Couldn't find elementid in Message"},
      {ZMOUSEDOWN, {}, "-1 Couldn't find ClickPoint in Message"},
      {ZMOUSEDOUBLECLICK, {}, "-1 Couldn't find ClickPoint in Message"},
      {ZMOUSEUP, {}, "-1 Couldn't find UpPoint in Message"},
      {ZMOUSEMOVED, {}, "-1 Couldn't find MovePoint in Message"},
      {ZMOUSEWHEEL, {}, "-1 Couldn't find WheelPoint in Message"},
      {ZMOUSEDOWN, {"ClickPoint"}, "-1 Couldn't find MouseMods in Message"},
      {ZMOUSEWHEEL, {"WheelPoint", "MouseMods"}, "-1 Couldn't find WheelAxis in Message"},
      {ZMOUSEWHEEL, {"WheelPoint", "MouseMods", "WheelAxis"}, "-1 Couldn't find WheelDelta in Message"},
      {ZMOUSEENTERED, {}, "-1 Couldn't find EnteredPoint in Message"},
      {ZTIMER, {}, "-1 Couldn't find Timer in Message"},
      {ZSCALEHORIZONTAL, {}, "-1 Couldn't find Scale in Message"},
      {ZSCALEVERTICAL, {}, "-1 Couldn't find Scale in Message"},
  };
  // The message goes straight to the base view and not through the window, so the error raised is
  // the view's own. For example, a wheel message with just its point and modifiers fails on the
  // axis, before the delta is looked for.
  for (const Row& row : rows)
    EXPECT_EQ(Raised([&] { base->HandleZMessage(MessageWith(row.what, row.present)); }), row.raised) << row.what;
}

TEST_F(ZViewRoutingTest, ATrackingViewAtWindowOffset10_20ReceivesWindowPoint15_25As5_5) {
  auto tracker = Add("t", ZRect(10, 20, 60, 70));
  Attach();
  // The second argument makes the view the window's tracking view; with false there, only the
  // view's own flag changes.
  tracker->SetMouseTracking(true, true);
  EXPECT_EQ(window->GetTrackingView(), tracker.get());
  Send(MouseMessage(ZMOUSEDOWN, ZPoint(15, 25)));
  // This point is far outside the tracker's frame and is still delivered to it, as 300 - 10 = 290
  // and 250 - 20 = 230.
  Send(MouseMessage(ZMOUSEMOVED, ZPoint(300, 250)));
  Send(MouseMessage(ZMOUSEUP, ZPoint(15, 25)));
  // The filter keeps the tracker's mouse lines alone, so other events in the log don't matter
  // here.
  EXPECT_EQ(Filter(app.log, "t Mouse"), (EventLog{"t MouseDown 5,5 1", "t MouseMoved 290,230", "t MouseUp 5,5 1"}));
  tracker->SetMouseTracking(false, true);
  EXPECT_EQ(window->GetTrackingView(), nullptr);
}

TEST_F(ZViewRoutingTest, MovingOntoAnotherViewSendsLeftThenEnteredThenTheMove) {
  auto a = Add("a", ZRect(10, 10, 50, 50));
  auto b = Add("b", ZRect(100, 10, 150, 50));
  Attach();
  b->SetMouseTracking(true, false);  // the flag alone: b sees the moves routed to it
  // Makes "a" the mouse view. The log is cleared afterwards because this first move brings enter
  // events of its own.
  Send(MouseMessage(ZMOUSEMOVED, ZPoint(20, 20)));
  EXPECT_EQ(window->GetMouseView(), a.get());
  app.log.clear();
  Send(MouseMessage(ZMOUSEMOVED, ZPoint(25, 25)));  // over the mouse view: nothing but the move
  Send(MouseMessage(ZMOUSEMOVED, ZPoint(110, 20)));
  // The entered point stays in window coordinates, while the move is turned into those of "b": 110
  // - 100 and 20 - 10. The move over "a" leaves no line, since "a" has no tracking flag.
  EXPECT_EQ(app.log, (EventLog{"a MouseLeft", "b MouseEntered 110,20", "b MouseMoved 10,10"}));
  EXPECT_EQ(window->GetMouseView(), b.get());
  // The unlogged move did reach "a", which stored 25 - 10 on both axes.
  EXPECT_EQ(a->GetLastMousePoint(), ZPoint(15, 15));
}

TEST_F(ZViewRoutingTest, AClickWithNoTrackingViewDropsTheFocusBeforeTheViewsSeeIt) {
  auto field = Add("f", ZRect(10, 10, 50, 50), ZView::kNavigable);
  Attach();
  field->SetFocus(true);
  EXPECT_TRUE(field->IsFocused());
  app.log.clear();
  Send(MouseMessage(ZMOUSEDOWN, ZPoint(20, 20)));
  // The press lands on the focused view itself, and even so the focus is dropped first and not
  // given back.
  EXPECT_EQ(app.log, (EventLog{"f SetFocus false", "f MouseDown 10,10 1"}));
  EXPECT_EQ(window->GetFocusView(), nullptr);
}

TEST_F(ZViewRoutingTest, TheTooltipShowsOnceOneSecondAfterTheLastMoveAtTheBoundsMovedByTheWindowOffset) {
  // Replaces the fixture's window with one built from XML, so the base view plays no part in this
  // test.
  window = MakeWindow(app, ViewXML("tip", 30, 40, 100, 20, "<tooltip type=\"short\" text=\"Gain\" />\n"));
  window->AttachViews();
  Send(MouseMessage(ZMOUSEMOVED, ZPoint(35, 45)));
  RunCurrentEventLoop(0.5);
  Send(MouseMessage(ZMOUSEMOVED, ZPoint(36, 45)));  // restarts the countdown
  // By now 1.4 seconds have passed since the first move but 0.9 since the second. A countdown that
  // had not restarted would have shown the tag already.
  RunCurrentEventLoop(0.9);
  EXPECT_TRUE(carbon::HelpTagRecorder::Tags().empty());
  // Takes the wait to 1.1 seconds after the last move, past the one second limit. The 3 seconds
  // that follow show that the tag is not repeated.
  RunCurrentEventLoop(0.2);
  RunCurrentEventLoop(3.0);
  std::vector<carbon::RecordedHelpTag> tags = carbon::HelpTagRecorder::Tags();
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].first, "Gain");
  EXPECT_EQ(tags[0].firstType, kHMCFStringContent);
  EXPECT_EQ(tags[0].secondType, kHMNoContent);
  EXPECT_EQ(tags[0].side, kHMOutsideBottomCenterAligned);
  // The bounds (0, 0, 100, 20) moved by the window offset (30, 40).
  EXPECT_EQ((ZRect(tags[0].hotRect.left, tags[0].hotRect.top, tags[0].hotRect.right, tags[0].hotRect.bottom)),
            ZRect(30, 40, 130, 60));
}

TEST_F(ZViewRoutingTest, LeavingAViewWithATooltipStopsItsCountdownAndHidesTheTag) {
  window = MakeWindow(app, ViewXML("tip", 30, 40, 100, 20, "<tooltip type=\"short\" text=\"Gain\" />\n"));
  window->AttachViews();
  boost::shared_ptr<ZView> tip;
  ASSERT_TRUE(window->FindView(tip, "tip"));
  Send(MouseMessage(ZMOUSEMOVED, ZPoint(35, 45)));
  EXPECT_NE(tip->GetTooltipTimer(), nullptr);
  Send(MouseMessage(ZMOUSEMOVED, ZPoint(300, 200)));  // onto the root view: "tip" is left
  EXPECT_EQ(tip->GetTooltipTimer(), nullptr);
  EXPECT_EQ(carbon::HelpTagRecorder::HideCount(), 1);
  // Longer than the one second countdown, so a timer still running would have shown its tag by
  // now.
  RunCurrentEventLoop(2.0);
  EXPECT_TRUE(carbon::HelpTagRecorder::Tags().empty());
}

TEST_F(ZViewRoutingTest, ATimerThatAViewTakesReachesNoneOfItsSubviews) {
  auto outer = Add("outer", ZRect(0, 0, 100, 100));
  auto inner = MakeView(app, "inner", ZRect(0, 0, 10, 10));
  outer->AddSubview(inner, false);
  Attach();
  // Makes "outer" take the timer message, which ends its way down before "inner".
  outer->stopTimers = true;
  EventLoopTimerRef timer = window->StartTimer(1000);
  // Long enough for one firing and too short for a second, so each view that is reached logs a
  // single line.
  RunCurrentEventLoop(0.0015);
  window->StopTimer(timer);
  EXPECT_EQ(app.log, (EventLog{"base Timer", "outer Timer"}));
}

TEST_F(ZViewRoutingTest, NavigableViewsJoinTheFocusOrderParentFirstAndTabWrapsRound) {
  auto p = Add("p", ZRect(0, 0, 100, 100), ZView::kNavigable);
  p->AddSubview(MakeView(app, "c1", ZRect(0, 0, 10, 10), ZView::kNavigable), false);
  p->AddSubview(MakeView(app, "plain", ZRect(0, 0, 10, 10)), false);
  p->AddSubview(MakeView(app, "c2", ZRect(0, 0, 10, 10), ZView::kNavigable), false);
  Add("p2", ZRect(0, 0, 10, 10), ZView::kNavigable);
  Attach();
  // "plain" lacks the navigable flag and is not counted.
  EXPECT_EQ(window->CountNavigableViews(), 4);
  // Five steps over four views, so the last one has to wrap round to "p".
  for (int i = 0; i < 5; ++i) window->FocusNextView();
  std::vector<std::string> taken;
  // Keeps the name in front of each "SetFocus true" line and skips the matching "SetFocus false"
  // lines of the views that lose the focus.
  for (const std::string& line : app.log)
    if (line.find("SetFocus true") != std::string::npos) taken.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(taken, (std::vector<std::string>{"p", "c1", "c2", "p2", "p"}));
}

TEST_F(ZViewRoutingTest, TabSkipsHiddenViewsAndLeavesTheOnlyEligibleViewFocused) {
  auto a = Add("a", ZRect(0, 0, 10, 10), ZView::kNavigable);
  auto b = Add("b", ZRect(0, 0, 10, 10), ZView::kNavigable);
  auto c = Add("c", ZRect(0, 0, 10, 10), ZView::kNavigable);
  Attach();
  b->SetFocus(true);
  c->Hide();
  // The order is a, b, c. From "b" the next one, "c", is hidden, so the search goes round to "a".
  window->FocusNextView();
  EXPECT_EQ(window->GetFocusView(), a.get());
  b->Hide();
  // With "b" and "c" hidden the search comes back to "a" itself, which keeps the focus.
  window->FocusNextView();
  EXPECT_EQ(window->GetFocusView(), a.get());
}

}  // namespace
