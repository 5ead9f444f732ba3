/*
 * Checks how the frame, bounds and window offset of views change when a view, its parent or the
 * window is moved or resized. The tests join a small tree under a window's root, attach it, make a
 * change and compare the resulting rectangles, some also the layouts in the shared event log.
 * Frames are in the parent's coordinates and bounds in the view's own. The window offset adds up
 * frame positions and subtracts bounds origins along the way down, and it is worked out only for
 * attached views.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewSupport.h"
#include "ZView.h"
#include "ZWindow.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

class ZViewGeometryTest : public ::testing::Test {
 protected:
  // A window whose root holds `parent` (100 x 50 at the origin); `child` goes into `parent`.
  void Attach(boost::shared_ptr<ZView> child) {
    // The tree is joined while still detached, so AttachViews reaches parent and child together.
    // The log is cleared last, which leaves a test with just the events of its own change.
    parent->AddSubview(child, false);
    window->GetRootView()->AddSubview(parent, false);
    window->AttachViews();
    app.log.clear();
  }
  ViewApp app;
  boost::shared_ptr<ZWindow> window = MakeWindow(app);
  boost::shared_ptr<RecordingView> parent = MakeView(app, "parent", ZRect(0, 0, 100, 50));
};

struct AnchorRow {
  uint32_t mask;
  // Frame expected of a child that starts at (10, 10, 60, 30) once its parent has grown from 100
  // to 140 wide.
  ZRect after;
  bool laidOut;
};

TEST_F(ZViewGeometryTest, AnAnchoredViewFollowsAParentThatGrowsBy40PixelsByItsMask) {
  const std::vector<AnchorRow> rows = {
      {ZView::kAnchorLeft | ZView::kAnchorRight, ZRect(10, 10, 100, 30), true},  // stretches, keeps the left edge
      {ZView::kAnchorRight, ZRect(50, 10, 100, 30), true},                       // slides, keeps its width
      {ZView::kAnchorLeft | ZView::kAnchorTop, ZRect(10, 10, 60, 30), false},
      {0, ZRect(10, 10, 60, 30), false},
  };
  for (const AnchorRow& row : rows) {
    SCOPED_TRACE(row.mask);
    // The row before left its parent 140 wide and inside a window, so each row needs a fresh pair.
    window = MakeWindow(app);
    parent = MakeView(app, "parent", ZRect(0, 0, 100, 50));
    auto child = MakeView(app, "child", ZRect(10, 10, 60, 30));
    child->SetAnchorMask(row.mask);
    Attach(child);
    parent->SetSize(140, 50);
    EXPECT_EQ(child->GetFrame(), row.after);
    EXPECT_EQ(child->GetBoundsRect(), ZRect(0, 0, row.after.Width(), row.after.Height()));
    EXPECT_EQ(Filter(app.log, "child Layout").size(), row.laidOut ? 1u : 0u);
    if (row.laidOut) {
      // Margins are the gaps to the parent's edges. For the stretched child they are 10 left, 10
      // top, 140 - 100 = 40 right and 50 - 30 = 20 bottom.
      EXPECT_EQ(child->GetMargins(), ZRect(row.after.left, 10, 140 - row.after.right, 20));
    }
  }
}

TEST_F(ZViewGeometryTest, AFillingViewTakesItsParentsSizeAtAttachAndKeepsItsPosition) {
  auto child = boost::shared_ptr<ZView>(new ZView(
      ParseXML("<view name=\"f\" fill=\"true\">\n<rect name=\"bounds\" left=\"5\" top=\"6\" width=\"1\" height=\"1\" />\n</view>\n"),
      &app));
  Attach(child);
  // The 1 x 1 size of the XML gives way to the parent's 100 x 50, while left 5 and top 6 stay: 5 +
  // 100 = 105 and 6 + 50 = 56.
  EXPECT_EQ(child->GetFrame(), ZRect(5, 6, 105, 56));
  EXPECT_EQ(child->GetBoundsRect(), ZRect(0, 0, 100, 50));
  EXPECT_EQ(child->GetWindowOffset(), ZPoint(5, 6));
}

TEST_F(ZViewGeometryTest, SetBoundsOriginMovesTheWindowOffsetOfEveryDescendant) {
  auto a = MakeView(app, "a", ZRect(10, 10, 90, 40));
  auto b = MakeView(app, "b", ZRect(5, 5, 50, 20));
  auto c = MakeView(app, "c", ZRect(1, 1, 10, 10));
  b->AddSubview(c, false);
  a->AddSubview(b, false);
  Attach(a);
  EXPECT_EQ(c->GetWindowOffset(), ZPoint(16, 16));
  a->SetBoundsOrigin(3, 4);
  EXPECT_EQ(a->GetBoundsRect(), ZRect(3, 4, 83, 34));
  // The bounds origin is subtracted, 10 - 3 and 10 - 4, and both descendants shift by the same
  // amount.
  EXPECT_EQ(a->GetWindowOffset(), ZPoint(7, 6));
  EXPECT_EQ(b->GetWindowOffset(), ZPoint(12, 11));
  EXPECT_EQ(c->GetWindowOffset(), ZPoint(13, 12));
  a->MoveTo(ZPoint(20, 0));
  EXPECT_EQ(a->GetFrame(), ZRect(20, 0, 100, 30));
  // The origin still counts after the move: x is 20 - 3 + 5 + 1 and y is 0 - 4 + 5 + 1.
  EXPECT_EQ(c->GetWindowOffset(), ZPoint(23, 2));
}

TEST_F(ZViewGeometryTest, SetSizeToTheSameSizeStillTellsTheSubviewsAndLaysOut) {
  auto a = MakeView(app, "a", ZRect(0, 0, 80, 40));
  auto b = MakeView(app, "b", ZRect(0, 0, 80, 40));
  b->SetAnchorMask(ZView::kAnchorAll);
  a->AddSubview(b, false);
  Attach(a);
  a->SetSize(80, 40);
  // An equal size is no shortcut, and the subview lays out before its parent.
  EXPECT_EQ(app.log, (EventLog{"b Layout", "a Layout"}));
}

TEST_F(ZViewGeometryTest, ADetachedViewMovesWithoutRecomputingItsWindowOffset) {
  auto a = MakeView(app, "a", ZRect(10, 10, 20, 20));
  parent->AddSubview(a, false);
  a->MoveTo(ZPoint(30, 40));
  EXPECT_EQ(a->GetFrame(), ZRect(30, 40, 40, 50));
  EXPECT_EQ(a->GetWindowOffset(), ZPoint(0, 0));
}

TEST_F(ZViewGeometryTest, TheRootViewFollowsTheWindowsNewSizeOnceAttached) {
  auto sized = [](ZRect r) {
    boost::shared_ptr<ZMessage> message(new ZMessage(ZSIZED));
    message->AddItem("SizedRect", r);
    return message;
  };
  window->HandleZMessage(sized(ZRect(100, 50, 300, 150)));
  EXPECT_EQ(window->GetWidth(), 200);
  EXPECT_EQ(window->GetRootView()->GetFrame(), ZRect(0, 0, 400, 300));  // before attach only the size changes
  EXPECT_EQ(window->GetInvalidationCount(), 0);
  Attach(MakeView(app, "x", ZRect(0, 0, 1, 1)));
  window->HandleZMessage(sized(ZRect(100, 50, 400, 250)));
  // The message's left edge, 100, is not taken over; only its width of 300 and height of 200 are.
  EXPECT_EQ(window->GetLeft(), 10);
  EXPECT_EQ(window->GetWidth(), 300);
  EXPECT_EQ(window->GetHeight(), 200);
  EXPECT_EQ(window->GetRootView()->GetFrame(), ZRect(0, 0, 300, 200));
  EXPECT_EQ(window->GetInvalidationCount(), 1);
  EXPECT_TRUE(parent->NeedsRedraw());
  window->SetSize(120, 80);
  EXPECT_EQ(window->GetClientRect(), ZRect(0, 0, 120, 80));
  EXPECT_EQ(window->GetRootView()->GetFrame(), ZRect(0, 0, 120, 80));
}

}  // namespace
