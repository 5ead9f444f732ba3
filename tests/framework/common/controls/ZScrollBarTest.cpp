/*
 * Checks a scroll bar that drives the origin of a target view: stepping, paging, dragging, the
 * wheel, its geometry and its plain look. Attach builds a bar around a track of a chosen length,
 * from which the tests work out pointer positions and expected values. Play runs a table of
 * presses, moves, waits and releases against that bar and compares the value after every step. The
 * waits run the event loop for a given time, so a table can look just before and just after a
 * repeat falls due. The target counts the calls that set its origin, which tells a scroll from a
 * mere redraw.
 */
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SkinSupport.h"
#include "ViewDrawingSupport.h"
#include "ViewSupport.h"
#include "VirtualClock.h"
#include "ZBitmap.h"
#include "ZException.h"
#include "ZScrollBar.h"
#include "carbon/CarbonEvents.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A target that counts the times its origin is set.
class OriginView : public ZView {
 public:
  OriginView(ZApp* app) : ZView("target", ZRect(0, 0, 100, 100), app, 0) {}
  // Counts the call even when the origin stays the same, then lets the view store it so that
  // GetBoundsOrigin stays right.
  void SetBoundsOrigin(int32_t x, int32_t y) override {
    ++moves;
    ZView::SetBoundsOrigin(x, y);
  }
  int moves = 0;
};

// A bar whose skin has no thumb body, so the thumb is drawn in its plain greys.
class PlainThumbBar : public ZScrollBar {
 public:
  using ZScrollBar::ZScrollBar;
  // The reset has to follow the base call, which loads the pictures. The other parts of the skin
  // stay as loaded.
  void LoadSkin() override {
    ZScrollBar::LoadSkin();
    thumbBody.reset();
  }
};

class ZScrollBarTest : public VirtualClockFixture {
 protected:
  void SetUp() override {
    VirtualClockFixture::SetUp();
    window = MakeWindow(app, "", 400, 300);
    window->AttachViews();
    target.reset(new OriginView(&app));
    window->GetRootView()->AddSubview(target, false);
  }
  void TearDown() override {
    // The bar was given the target as a raw pointer, so the fixture lets go of the bar first.
    bar.reset();
    target.reset();
    window.reset();
    VirtualClockFixture::TearDown();
  }
  // A horizontal bar whose track, between the two arrows of the skin, is `track` pixels long.
  template <typename Bar = ZScrollBar>
  void Attach(int track, int orientation = ZScrollBar::kHorizontal) {
    // Takes an arrow to be as long as the bar is thick. The checks below compare this with the
    // skin's real arrows, parts 1 and 2, since a difference would shift every pixel position the
    // tests compute.
    const int arrows = 2 * (orientation == ZScrollBar::kHorizontal ? ZScrollBar::GetHorizBarHeight() : ZScrollBar::GetVertBarWidth());
    const ZRect frame = orientation == ZScrollBar::kHorizontal ? ZRect(0, 200, track + arrows, 216)
                                                               : ZRect(300, 0, 314, track + arrows);
    bar.reset(new Bar("bar", frame, orientation, boost::shared_ptr<ZMessage>(), &app));
    window->GetRootView()->AddSubview(bar, false);
    if (orientation == ZScrollBar::kHorizontal)
      ASSERT_EQ(bar->GetPartWidth(1) + bar->GetPartWidth(2) + track, bar->GetWidth()) << "arrows of another size";
    else
      ASSERT_EQ(bar->GetPartHeight(1) + bar->GetPartHeight(2) + track, bar->GetHeight()) << "arrows of another size";
    bar->SetTargetView(target.get());
  }
  // The length of the start arrow, and so the bar coordinate where the track begins.
  int A1() { return bar->GetPartWidth(1); }

  SkinBundle skins;
  ViewApp app;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<OriginView> target;
  boost::shared_ptr<ZScrollBar> bar;
};

enum Action { kPress, kMove, kWait, kRelease };
// One row of a pointer script. A release passes x on as well, while a wait uses only the seconds.
struct Step {
  const char* what;
  Action action;
  int x;           // bar coordinates along the axis (kPress, kMove)
  double seconds;  // kWait
  float value;     // expected afterwards
};

// Calls the bar's handlers directly, with y fixed at 8, half the height of a horizontal bar, so it
// does not suit a vertical one. Values are compared exactly, and the trace names the step that
// failed.
void Play(ZScrollBar& bar, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    switch (step.action) {
      case kPress: bar.MouseDown(ZPoint(step.x, 8), 0); break;
      case kMove: bar.MouseMoved(ZPoint(step.x, 8), 0); break;
      case kWait: RunCurrentEventLoop(step.seconds); break;
      case kRelease: bar.MouseUp(ZPoint(step.x, 8), 0); break;
    }
    EXPECT_EQ(bar.GetValue(), step.value);
  }
}

TEST_F(ZScrollBarTest, AnArrowStepsAtOnceThenEvery50msWhileThePointerStaysOnIt) {
  Attach(200);
  bar->SetVisibleSpan(0.25f);
  bar->SetValue(50.0f);
  const int arrow = bar->GetWidth() - 4;
  // The press steps at once to 51. The waits then add up to 49, 51 and 101 ms, which puts the
  // steps to 52 and 53 at 50 and 100 ms. While the pointer is off the arrow the value rests, and
  // on its return it goes on at the same 50 ms pace.
  Play(*bar, {{"press on the end arrow", kPress, arrow, 0, 51.0f},
              {"not yet 50 ms", kWait, 0, 0.049, 51.0f},
              {"50 ms", kWait, 0, 0.002, 52.0f},
              {"another 50 ms", kWait, 0, 0.050, 53.0f},
              {"off the arrow", kMove, 100, 0, 53.0f},
              {"no steps while off", kWait, 0, 0.3, 53.0f},
              {"back on: no new delay", kMove, arrow, 0, 53.0f},
              {"50 ms after coming back", kWait, 0, 0.051, 54.0f},
              {"release", kRelease, arrow, 0, 54.0f},
              {"nothing after the release", kWait, 0, 0.5, 54.0f}});
  EXPECT_EQ(bar->GetRepeatTimer(), nullptr);
  EXPECT_FALSE(bar->IsTrackingMouse());
}

TEST_F(ZScrollBarTest, ATrackPressPagesAtOnceRepeatsAfter500msAndStopsWhereTheThumbReachesThePointer) {
  Attach(200);
  bar->SetVisibleSpan(0.25f);  // a 50-pixel thumb over 150 free pixels
  // A page is 5 units here. The 500 ms delay brings no page by itself; the first repeat comes 50
  // ms after it. At 85 the thumb ends at a1 + 127 + 50 = a1 + 177, short of the pointer, so one
  // more page follows. At 90 it ends at a1 + 185 and the paging stops, although the button stays
  // down for the rest of the 2 seconds.
  const int pointer = A1() + 184;
  // The thumb covers the pointer once a1 + trunc(1.5 v) + 50 >= a1 + 184, at v = 90.
  Play(*bar, {{"press in the track after the thumb", kPress, pointer, 0, 5.0f},
              {"within the delay", kWait, 0, 0.49, 5.0f},
              {"the delay passes", kWait, 0, 0.011, 5.0f},
              {"first repeat", kWait, 0, 0.05, 10.0f},
              {"second repeat", kWait, 0, 0.05, 15.0f},
              {"until the thumb is under the pointer", kWait, 0, 2.0, 90.0f},
              {"release", kRelease, pointer, 0, 90.0f}});
  EXPECT_TRUE(bar->GetThumbRect().Contains(ZPoint(pointer, 8)));
}

TEST_F(ZScrollBarTest, AThumbHeldAtTheEndLeavesItOnlyWithThePointerBackOverIt) {
  Attach(200);
  bar->SetVisibleSpan(0.25f);
  bar->SetValue(100.0f);
  const int left = A1() + 150;  // the thumb's start at the maximum
  ASSERT_EQ(bar->GetThumbRect().left, left);
  // Past the end the thumb stays put until the pointer is over it again. It covers 50 pixels from
  // `left`, so left + 55 is still outside. At left + 14 the pointer is back on it, 10 pixels
  // before the grab point of 24, so the thumb goes back 10 of its 150 free pixels, to about 93.3.
  Play(*bar, {{"grab the thumb 24 pixels in", kPress, left + 24, 0, 100.0f},
              {"beyond the end", kMove, left + 90, 0, 100.0f},
              {"back, still right of the thumb", kMove, left + 55, 0, 100.0f},
              {"over the thumb again, left of the grab", kMove, left + 14, 0, 100.0f * (150.0f - 10.0f) / 150.0f},
              {"release", kRelease, 0, 0, 100.0f * (150.0f - 10.0f) / 150.0f}});
  bar->SetValue(100.0f);
  // The jump to left - 30 crosses the thumb without a move that lands on it, so the thumb is still
  // held at the end.
  Play(*bar, {{"grab again", kPress, left + 24, 0, 100.0f},
              {"beyond the end", kMove, left + 90, 0, 100.0f},
              {"past the whole thumb in one move", kMove, left - 30, 0, 100.0f},
              {"release", kRelease, 0, 0, 100.0f}});
}

TEST_F(ZScrollBarTest, ThumbGeometryFollowsTheSkinAndTheRange) {
  Attach(200);
  // The minimum of 5 is not kept and reads back as 0; the maximum is taken as given.
  bar->SetRange(5, 50);
  int32_t minimum = -1, maximum = -1;
  bar->GetRange(&minimum, &maximum);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 50);
  // A hundredth of the track would be a thumb of 2 pixels. The thumb is held at 12, and the span
  // reads back as what those 12 pixels stand for.
  bar->SetVisibleSpan(0.01f);
  EXPECT_FLOAT_EQ(bar->GetVisibleSpan(), 0.06f);  // 12 pixels of 200
  EXPECT_EQ(bar->GetThumbRect().Width(), 12);
  // An arrow steps from the whole part of the value: 10.7 counts as 10, so the end arrow gives 11
  // and the start arrow gives 9.
  bar->SetValue(10.7f);
  bar->ScrollByPart(ZScrollBar::kEndArrow);
  EXPECT_EQ(bar->GetValue(), 11.0f);
  bar->SetValue(10.7f);
  bar->ScrollByPart(ZScrollBar::kStartArrow);
  EXPECT_EQ(bar->GetValue(), 9.0f);
  // A range shrunk under the value pulls the value, and the target, back to its end.
  bar->SetValue(40.0f);
  bar->SetRange(0, 30);
  bar->GetThumbRect();
  EXPECT_EQ(bar->GetValue(), 30.0f);
  EXPECT_EQ(target->GetBoundsOrigin().x, 30);
  bar->SetValue(15.0f);  // the thumb in the middle of the track
  // The edges belong to the parts, so the point at A1() is still the start arrow and the track
  // answers from one pixel further on. Across the bar y = 16 is inside and y = 17 is not.
  struct Row {
    ZPoint point;
    int part;
  } rows[] = {{ZPoint(0, 0), ZScrollBar::kStartArrow},
              {ZPoint(A1(), 16), ZScrollBar::kStartArrow},  // edges count as inside
              {ZPoint(bar->GetWidth(), 8), ZScrollBar::kEndArrow},
              {ZPoint(A1() + 1, 8), ZScrollBar::kPageStart},
              {ZPoint(bar->GetThumbRect().left + 5, 8), ZScrollBar::kThumb},
              {ZPoint(bar->GetThumbRect().right + 1, 8), ZScrollBar::kPageEnd},
              {ZPoint(A1() + 1, 17), ZScrollBar::kNoPart}};
  for (const Row& row : rows) EXPECT_EQ(bar->HitTest(row.point), row.part) << row.point.x << "," << row.point.y;
}

TEST_F(ZScrollBarTest, SettingTheTargetsOwnCoordinateRedrawsOnlyTheBar) {
  Attach(200);
  // The target already stands at 0, so its origin is not set again, but the bar must still be
  // marked for redrawing.
  bar->SetValue(0.0f);
  EXPECT_EQ(target->moves, 0);
  EXPECT_TRUE(bar->NeedsRedraw());
  // The bar may hold a fraction, while the origin is in whole pixels: 20.5 is cut to 20.
  bar->SetValue(20.5f);
  EXPECT_EQ(target->moves, 1);
  EXPECT_EQ(target->GetBoundsOrigin(), ZPoint(20, 0));
}

TEST_F(ZScrollBarTest, TheWheelIsClampedToTheRangeAlongTheBarsAxis) {
  // A horizontal wheel does nothing to a vertical bar, but a horizontal bar obeys both wheels, in
  // opposite directions. One unit of delta is worth 5: a delta of 2 takes 50 to 60 or to 40, and a
  // delta of 30 would reach 200 and stops at 100.
  struct Row {
    int orientation;
    uint16_t axis;
    int32_t delta;
    float value;
  } rows[] = {{ZScrollBar::kVertical, ZScrollBar::kHorizontalWheel, 3, 50.0f},
              {ZScrollBar::kHorizontal, ZScrollBar::kVerticalWheel, 2, 60.0f},
              {ZScrollBar::kHorizontal, ZScrollBar::kHorizontalWheel, 2, 40.0f},
              {ZScrollBar::kHorizontal, ZScrollBar::kVerticalWheel, 30, 100.0f}};
  for (const Row& row : rows) {
    Attach(200, row.orientation);
    bar->SetValue(50.0f);
    bar->MouseWheel(ZPoint(50, 5), 0, row.axis, row.delta);
    EXPECT_EQ(bar->GetValue(), row.value) << row.orientation << " " << row.axis << " " << row.delta;
    // Each row attaches a bar of its own, so the last one has to leave the window first.
    window->GetRootView()->RemoveSubview(bar);
  }
}

TEST_F(ZScrollBarTest, WithoutFreeTrackOrAFiniteValueNothingMoves) {
  // Before, a thumb that filled its track divided by zero when dragged, and a value that was not
  // a number was truncated into the target's origin.
  Attach(200);
  // The thumb now fills all 200 pixels and leaves no free track, so a press in the middle of the
  // track grabs it and a drag of 40 pixels has no distance to be measured against.
  bar->SetVisibleSpan(1.0f);
  bar->SetValue(0.0f);
  bar->MouseDown(ZPoint(A1() + 100, 8), 0);
  ASSERT_EQ(bar->GetPressedPart(), ZScrollBar::kThumb);
  bar->MouseMoved(ZPoint(A1() + 140, 8), 0);
  EXPECT_EQ(bar->GetValue(), 0.0f);
  bar->MouseUp(ZPoint(A1() + 140, 8), 0);
  // Taken after the drag, so that only the two bad values below can change the count.
  const int before = target->moves;
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    bar->SetValue(bad);
    EXPECT_EQ(target->moves, before);
    EXPECT_EQ(target->GetBoundsOrigin(), ZPoint(0, 0));
  }
}

TEST_F(ZScrollBarTest, ExtractHeaderRaises) {
  Attach(200);
  try {
    bar->ExtractHeader();
    ADD_FAILURE() << "no exception";
  } catch (const ZException& e) {
    EXPECT_EQ(e.GetCode(), -2);
    EXPECT_EQ(e.GetMessage().ToStdString(), "Implement ExtractHeader\n");
  }
}

// Adds pixel checks to the fixture. DrawingTest is a fixture too, so it is held as a member
// instead of a second base.
class ZScrollBarLookTest : public ZScrollBarTest {
 protected:
  void TearDown() override {
    ZScrollBarTest::TearDown();
    drawing.TearDown();
  }
  // The empty TestBody makes the fixture a class that can be created as a member, and the using
  // lines let the outer class call its TearDown and Watch.
  struct Drawing : DrawingTest {
    void TestBody() override {}
    using DrawingTest::TearDown;
    using DrawingTest::Watch;
  } drawing;
  boost::shared_ptr<ZBitmap> canvas = MakeCanvas(400, 300);  // outlives the watch
};

TEST_F(ZScrollBarLookTest, WithoutABodyPictureTheThumbIsThreeGreys) {
  Attach<PlainThumbBar>(200);
  bar->SetVisibleSpan(0.5f);  // a 100-pixel thumb at the track start
  drawing.Watch(canvas->GetCGContext(), "plain-thumb");
  window->InvalidateAll();
  PaintInto(*window, canvas, ZRect(0, 0, 400, 300));
  const int left = A1();
  // The bar sits at x = 0 and y = 200 of the window, so bar and window agree in x and differ by
  // 200 in y. Grey 95 is the outline, at the left edge, the top and the last row (200 + 15). Grey
  // 214 is a light line one pixel inside it at the left and top, and 141 fills the rest.
  struct Row {
    int x, y;
    Pixel colour;
  } rows[] = {{left, 200 + 5, {95, 95, 95, 255}},        {left + 10, 200, {95, 95, 95, 255}},
              {left + 10, 200 + 15, {95, 95, 95, 255}},  {left + 1, 200 + 5, {214, 214, 214, 255}},
              {left + 10, 200 + 1, {214, 214, 214, 255}}, {left + 10, 200 + 5, {141, 141, 141, 255}}};
  for (const Row& row : rows) EXPECT_EQ(PixelAt(*canvas, row.x, row.y), row.colour) << row.x << "," << row.y;
}

}  // namespace
