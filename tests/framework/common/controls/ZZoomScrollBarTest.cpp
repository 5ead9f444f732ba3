/*
 * Drives a zoom scroll bar with real mouse calls and setters, then checks its thumb, value, span
 * and zoom together with the scale and origin its target receives. Attach builds a bar over a
 * ZoomedView in the fixture's window, and the tests then read both sides of the link: the bar's
 * getters and the target's event log. The bar holds its target by plain pointer, so the order in
 * which fixture members and local views go away matters. The last two groups cover painting into a
 * bitmap and a vertical bar with a target of its own.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SkinSupport.h"
#include "ViewDrawingSupport.h"
#include "ViewSupport.h"
#include "VirtualClock.h"
#include "ZZoomScrollBar.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A target that notes each scale it is handed and the scale in force whenever its origin moves.
class ZoomedView : public ZView {
 public:
  ZoomedView(ZApp* app, int width) : ZView("target", ZRect(0, 0, width, 100), app, 0) {}
  // The scale is logged before ZView handles the message. std::to_string keeps six decimals, so a
  // zoom of 432 / 550 is logged as "scale 0.785455", and tests must build their expected text the
  // same way.
  void HandleZMessage(boost::shared_ptr<ZMessage> message) override {
    if (message->what == ZSCALEHORIZONTAL) {
      float scale = 0.0f;
      message->FindItem("Scale", scale);
      events.push_back("scale " + std::to_string(scale));
    }
    ZView::HandleZMessage(message);
  }
  // The scale is read before the base class moves the origin, so the entry tells which scale was
  // in force when the bar asked for the move. That is how a test can see the order of the two
  // steps.
  void SetBoundsOrigin(int32_t x, int32_t y) override {
    events.push_back("origin " + std::to_string(x) + " at scale " + std::to_string(GetHorizontalScale()));
    ZView::SetBoundsOrigin(x, y);
  }
  std::vector<std::string> events;
};

class ZZoomScrollBarTest : public VirtualClockFixture {
 protected:
  // In pixels. A span of 0.5 is a 200-pixel thumb, and the literal rectangles in the tests rest on
  // this length and on 16-pixel arrows.
  static constexpr int kTrack = 400;
  void SetUp() override {
    VirtualClockFixture::SetUp();
    window = MakeWindow(app, "", 500, 300);
    window->AttachViews();
  }
  // Keep this order: the bar was given the target as a plain pointer, so the fixture lets go of
  // the bar before the target, and of both before the window that shows them.
  void TearDown() override {
    bar.reset();
    target.reset();
    window.reset();
    VirtualClockFixture::TearDown();
  }
  // A horizontal zoom bar with a track of kTrack pixels between its arrows, over a target of
  // `targetWidth`, its thumb made `span` of the track.
  void Attach(int targetWidth, float span) {
    bar.reset(new ZZoomScrollBar("bar", ZRect(0, 200, kTrack + 2 * ZScrollBar::GetHorizBarHeight(), 216),
                                 ZScrollBar::kHorizontal, boost::shared_ptr<ZMessage>(), &app));
    window->GetRootView()->AddSubview(bar, false);
    target.reset(new ZoomedView(&app, targetWidth));
    window->GetRootView()->AddSubview(target, false);
    // A failed ASSERT leaves Attach but not the test that called it, which would then go on with a
    // bar that has no target.
    ASSERT_EQ(bar->GetWidth() - bar->GetPartWidth(1) - bar->GetPartWidth(2), kTrack) << "arrows of another size";
    ASSERT_EQ(bar->GetThumbRect(), ZRect(a1(), 0, a1() + kTrack, 16));  // the skin makes the thumb the track
    bar->SetTargetView(target.get());
    bar->SetVisibleSpan(span);
    // Setting the target and the span may already have scaled and moved the target, so the log is
    // emptied and a test finds just the events it causes itself.
    target->events.clear();
  }
  int a1() { return bar->GetPartWidth(1); }
  // Added to the thumb's left edge to find a pixel of the start piece; e7 does the same for the
  // far piece, counted back from the right edge.
  int e6() { return bar->GetPartWidth(6); }
  int e7() { return bar->GetPartWidth(7); }
  // Value over zoom, the thumb's start past a1 and the target's origin agree.
  void ExpectConsistent() {
    const int start = bar->GetThumbRect().left - a1();
    // With a target 1000 wide and a span of 0.5 the thumb starts at 116, so start is 100; the zoom
    // is 432 / 500 = 0.864 and the value 86.4. The tolerance covers the float division.
    EXPECT_NEAR(bar->GetValue() / bar->GetZoomScale(), float(start), 1e-3f);
    EXPECT_EQ(target->GetBoundsOrigin().x, start);
  }

  // Members are destroyed in reverse order, so app outlives the window, target and bar that were
  // built with its address.
  SkinBundle skins;
  ViewApp app;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZoomedView> target;
  boost::shared_ptr<ZZoomScrollBar> bar;
};

TEST_F(ZZoomScrollBarTest, DraggingTheFarEndPieceWidensTheThumbAndScalesTheTargetBeforeMovingIt) {
  Attach(1000, 0.5f);
  const ZRect before = bar->GetThumbRect();
  ASSERT_EQ(before.Width(), 200);
  // One pixel inside the inner edge of the far piece, so the press takes that piece and not the
  // thumb's body.
  const int grab = before.right - e7() + 1;
  bar->MouseDown(ZPoint(grab, 8), 0);
  ASSERT_EQ(bar->GetPressedPart(), ZZoomScrollBar::kFarPiece);
  bar->MouseMoved(ZPoint(grab + 20, 8), 0);
  EXPECT_EQ(bar->GetThumbRect(), ZRect(before.left, 0, before.right + 20, 16));
  // The thumb grows from 200 to 220 pixels, and 220 / 400 is 0.55.
  EXPECT_FLOAT_EQ(bar->GetVisibleSpan(), 0.55f);
  const float scale = float(bar->GetWidth()) / (1000.0f * 0.55f);
  EXPECT_FLOAT_EQ(bar->GetZoomScale(), scale);
  // Exactly two events: one scale, then one origin. The origin entry must already carry the new
  // scale, which shows that the target had applied it before being moved.
  ASSERT_EQ(target->events.size(), 2u);
  EXPECT_EQ(target->events[0], "scale " + std::to_string(scale));
  EXPECT_EQ(target->events[1], "origin " + std::to_string(before.left - a1()) + " at scale " + std::to_string(scale));
  ExpectConsistent();
  bar->MouseUp(ZPoint(grab + 20, 8), 0);
  EXPECT_EQ(bar->GetPressedPart(), ZScrollBar::kNoPart);
}

TEST_F(ZZoomScrollBarTest, DragsKeepTheThumbBetweenItsEndPiecesPlusTenAndTheTrack) {
  Attach(1000, 0.5f);
  // The rows run on one bar, each starting from the thumb the row before left behind. A length of
  // 0 or -1 is a marker for a length that depends on the pieces' widths or on the thumb's start
  // and is worked out in the loop.
  struct Row {
    const char* what;
    bool farPiece;
    int by;
    int length;  // of the thumb afterwards
  } rows[] = {{"far piece far left", true, -300, 0},
              {"far piece far right", true, 1000, -1},
              {"start piece far left", false, -1000, kTrack}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ZRect t = bar->GetThumbRect();
    const int grab = row.farPiece ? t.right - e7() + 1 : t.left + e6() - 1;
    bar->MouseDown(ZPoint(grab, 8), 0);
    ASSERT_EQ(bar->GetPressedPart(), row.farPiece ? ZZoomScrollBar::kFarPiece : ZZoomScrollBar::kStartPiece);
    bar->MouseMoved(ZPoint(grab + row.by, 8), 0);
    bar->MouseUp(ZPoint(grab + row.by, 8), 0);
    const ZRect now = bar->GetThumbRect();
    // For -1 the length runs from the old start to the right edge of the whole bar, not of the
    // track: with a start of 116 that is 432 - 116 = 316. As the thumb may not pass 416, its start
    // then has to move back to 100.
    const int expected = row.length == 0 ? e6() + e7() + 10 : row.length == -1 ? bar->GetWidth() - t.left : row.length;
    EXPECT_EQ(now.Width(), std::min(expected, kTrack));
    EXPECT_GE(now.left, a1());
    EXPECT_LE(now.right, a1() + kTrack);
    EXPECT_FLOAT_EQ(bar->GetVisibleSpan(), float(now.Width()) / float(kTrack));
    ExpectConsistent();
  }
}

TEST_F(ZZoomScrollBarTest, ASpanChangeKeepsTheThumbAsLongAsTheSpanSays) {
  // Before, a span change computed the end from the old start and then moved the start by half the
  // difference, so halving a full thumb gave a quarter-length thumb.
  Attach(1000, 1.0f);
  // The thumb's centre stays at 216 through all rows: 400 * 0.5 gives 116 to 316, 400 * 0.25 gives
  // 166 to 266, and the full span gives the whole track again.
  struct Row {
    float span;
    ZRect thumb;
  } rows[] = {{0.5f, ZRect(116, 0, 316, 16)}, {0.25f, ZRect(166, 0, 266, 16)}, {1.0f, ZRect(16, 0, 416, 16)}};
  for (const Row& row : rows) {
    bar->SetVisibleSpan(row.span);
    EXPECT_EQ(bar->GetThumbRect(), row.thumb) << row.span;
    ExpectConsistent();
  }
  EXPECT_FLOAT_EQ(bar->GetZoomScale(), float(bar->GetWidth()) / 1000.0f);
}

TEST_F(ZZoomScrollBarTest, TheValueMovesTheThumbAndTheTargetInUnzoomedUnits) {
  Attach(1000, 0.5f);
  int32_t minimum = -1, maximum = -1;
  bar->GetRange(&minimum, &maximum);
  EXPECT_EQ(minimum, 0);
  // The zoom is 432 / 500 = 0.864, so the maximum is about 1000 * 0.864 - 432 = 432, the scaled
  // width less the bar's.
  EXPECT_EQ(maximum, int32_t(1000.0f * bar->GetZoomScale() - float(bar->GetWidth())));
  bar->SetValue(float(maximum));
  EXPECT_EQ(bar->GetThumbRect().right, a1() + kTrack);
  // At the maximum the origin is about 432 / 0.864 = 500, while a 200-pixel thumb has moved just
  // 200 pixels along the track. ExpectConsistent, which wants those two equal, therefore does not
  // apply after SetValue.
  EXPECT_EQ(target->GetBoundsOrigin().x, int32_t(float(maximum) / bar->GetZoomScale()));
  bar->SetValue(0.0f);
  EXPECT_EQ(bar->GetThumbRect().left, a1());
  EXPECT_EQ(target->GetBoundsOrigin().x, 0);
}

TEST_F(ZZoomScrollBarTest, WithoutAFiniteScaleNothingChanges) {
  // Before, a span of 0 or a target of no width handed the target an infinite "Scale" and moved
  // its origin to a truncated infinity.
  struct Row {
    int targetWidth;
    float span;
  } rows[] = {{1000, 0.0f}, {0, 0.5f}};
  for (const Row& row : rows) {
    Attach(1000, 0.5f);
    // The target starts at a usable width so that there is a real thumb, value and span to compare
    // with, and loses its width only here. In the first row the size stays as it was and the span
    // of 0 is the bad input.
    target->SetSize(row.targetWidth, 100);
    const ZRect thumb = bar->GetThumbRect();
    const float value = bar->GetValue(), span = bar->GetVisibleSpan();
    bar->SetVisibleSpan(row.span);
    EXPECT_TRUE(target->events.empty()) << row.targetWidth << " " << row.span;
    EXPECT_EQ(bar->GetThumbRect(), thumb);
    EXPECT_EQ(bar->GetValue(), value);
    EXPECT_EQ(bar->GetVisibleSpan(), span);
    // The next Attach adds a new pair to the same window, so the old bar and target must leave the
    // root view first.
    window->GetRootView()->RemoveSubview(bar);
    window->GetRootView()->RemoveSubview(target);
  }
}

TEST_F(ZZoomScrollBarTest, WithoutATargetTheBarOnlyInvalidatesItself) {
  // Attach would set a target, so the bar is built by hand; 432 is kTrack plus two arrows of 16
  // pixels.
  bar.reset(new ZZoomScrollBar("bar", ZRect(0, 200, 432, 216), ZScrollBar::kHorizontal, boost::shared_ptr<ZMessage>(), &app));
  window->GetRootView()->AddSubview(bar, false);
  const ZRect thumb = bar->GetThumbRect();
  bar->SetVisibleSpan(0.3f);
  bar->SetValue(40.0f);
  EXPECT_EQ(bar->GetThumbRect(), thumb);
  EXPECT_TRUE(bar->NeedsRedraw());
  EXPECT_EQ(bar->GetZoomScale(), 1.0f);
}

TEST_F(ZZoomScrollBarTest, HitTestsFindTheEndPiecesAndAPressOutsideEveryPartTracksNothing) {
  Attach(1000, 0.5f);
  const ZRect t = bar->GetThumbRect();
  // The first three points sit one pixel to either side of the inner edges of the end pieces, the
  // next two just outside the thumb. The last has its x over the thumb but its y at 17, below the
  // 16-pixel bar, so height alone rules it out.
  struct Row {
    ZPoint point;
    int part;
  } rows[] = {{ZPoint(t.left + e6() - 1, 8), ZZoomScrollBar::kStartPiece},
              {ZPoint(t.right - e7() + 1, 8), ZZoomScrollBar::kFarPiece},
              {ZPoint(t.left + e6() + 1, 8), ZScrollBar::kThumb},
              {ZPoint(t.left - 1, 8), ZScrollBar::kPageStart},
              {ZPoint(t.right + 1, 8), ZScrollBar::kPageEnd},
              {ZPoint(t.left + 20, 17), ZScrollBar::kNoPart}};
  for (const Row& row : rows) EXPECT_EQ(bar->HitTest(row.point), row.part) << row.point.x << "," << row.point.y;
  bar->MouseDown(ZPoint(t.left + 20, 17), 0);
  EXPECT_FALSE(bar->IsTrackingMouse());
}

}  // namespace

namespace {

class ZZoomScrollBarLook : public ZZoomScrollBarTest {
 protected:
  // A fixture used as a member: TestBody is pure virtual in gtest and needs a body before an
  // object can exist, and the using lines make the inherited TearDown and Watch callable from
  // outside. gtest does not run this object's hooks, so the outer TearDown has to call
  // drawing.TearDown() itself.
  struct Drawing : DrawingTest {
    void TestBody() override {}
    using DrawingTest::TearDown;
    using DrawingTest::Watch;
  } drawing;
  boost::shared_ptr<ZBitmap> canvas = MakeCanvas(500, 300);  // outlives the watch
  // The canvas is declared after drawing and so is destroyed before it. This runs ahead of both
  // destructors, so drawing.TearDown() is called while the canvas still exists.
  void TearDown() override {
    ZZoomScrollBarTest::TearDown();
    drawing.TearDown();
  }
};

TEST_F(ZZoomScrollBarLook, TheThumbShowsItsEndPiecesAtItsStoredEnds) {
  Attach(1000, 0.5f);
  drawing.Watch(canvas->GetCGContext(), "zoom-thumb");
  window->InvalidateAll();
  PaintInto(*window, canvas, ZRect(0, 0, 500, 300));
  const ZRect t = bar->GetThumbRect();
  // The bar's top left corner is at (0, 200) in the window, so thumb x values serve unchanged as
  // canvas x values, and 200 + 8 is the bar's middle row.
  const Pixel body = PixelAt(*canvas, t.left + e6() + 3, 200 + 8);
  EXPECT_EQ(body.a, 255);
  // The end pieces are drawn over the thumb's ends, not the track beside them.
  EXPECT_FALSE(PixelAt(*canvas, t.left + 1, 200 + 8) == PixelAt(*canvas, t.left - 3, 200 + 8));
  EXPECT_FALSE(PixelAt(*canvas, t.right - 2, 200 + 8) == PixelAt(*canvas, t.right + 3, 200 + 8));
}

}  // namespace

namespace {

// Unlike a horizontal bar, which keeps the thumb's centre, this one keeps the far end: halving the
// 400-pixel thumb moves its start by 200 and leaves its end at a1 + 400.
TEST_F(ZZoomScrollBarTest, AVerticalBarKeepsTheThumbsFarEndAndScalesTheTargetVertically) {
  const int a = ZScrollBar::GetVertBarWidth();
  bar.reset(new ZZoomScrollBar("bar", ZRect(450, 0, 450 + a, kTrack + 2 * a), ZScrollBar::kVertical,
                               boost::shared_ptr<ZMessage>(), &app));
  window->GetRootView()->AddSubview(bar, false);
  boost::shared_ptr<ZView> tall(new ZView("tall", ZRect(0, 0, 100, 1000), &app, 0));
  window->GetRootView()->AddSubview(tall, false);
  bar->SetTargetView(tall.get());
  // Hides the fixture's a1(), which measures a width; here the arrow's height counts.
  const int a1 = bar->GetPartHeight(1);
  ASSERT_EQ(bar->GetHeight() - a1 - bar->GetPartHeight(2), kTrack) << "arrows of another size";
  bar->SetVisibleSpan(0.5f);
  EXPECT_EQ(bar->GetThumbRect(), ZRect(0, a1 + 200, a, a1 + kTrack));
  EXPECT_FLOAT_EQ(tall->GetVerticalScale(), bar->GetZoomScale());
  EXPECT_FLOAT_EQ(bar->GetZoomScale(), float(bar->GetHeight()) / (1000.0f * 0.5f));
  EXPECT_EQ(tall->GetBoundsOrigin().y, 200);
  EXPECT_NEAR(bar->GetValue() / bar->GetZoomScale(), 200.0f, 1e-3f);
  // tall is a local while bar lives until TearDown, so the bar has to drop its plain pointer
  // before this test ends.
  bar->SetTargetView(nullptr);
}

}  // namespace
