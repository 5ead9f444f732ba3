/*
 * Checks how a scroll view shares its room between a target and two scroll bars, and how bar
 * values and wheel turns move the target's bounds origin. Most tests build the view from XML and
 * add it to a window that is already attached, since the bars come into being only on attachment.
 * From there a value set on a bar, or a wheel message, ends in the target's bounds, which are
 * compared with figures worked out from the view and target sizes. The last test drives a scroll
 * bar by itself, without a scroll view or window.
 */
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SkinSupport.h"
#include "TestSupport.h"
#include "ViewDrawingSupport.h"
#include "ViewSupport.h"
#include "ZScrollBar.h"
#include "ZScrollView.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

std::string ScrollXML(int width, int height, int targetWidth, int targetHeight, const std::string& extra = "") {
  return "<view name=\"scroller\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" />\n<targetview>\n<view class=\"ZViewClass\" name=\"target\">\n"
         "<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"" + std::to_string(targetWidth) + "\" height=\"" +
         std::to_string(targetHeight) + "\" />\n</view>\n</targetview>\n" + extra + "</view>\n";
}

// Both values start at -1, so a GetRange that wrote nothing would fail the check on the minimum
// instead of passing as an empty range.
int32_t RangeMax(ZScrollBar& bar) {
  int32_t minimum = -1, maximum = -1;
  bar.GetRange(&minimum, &maximum);
  EXPECT_EQ(minimum, 0);
  return maximum;
}

int32_t PageStep(ZScrollBar& bar) {
  int32_t line = 0, page = 0;
  bar.GetSteps(&line, &page);
  return page;
}

// The constructor attaches the window, so a scroller added later is attached at once and gets its
// bars and layout straight away. Members are built in declaration order: app has to stay above
// window, whose initializer uses it.
class ZScrollViewTest : public ::testing::Test {
 protected:
  ZScrollViewTest() : window(MakeWindow(app, "", 800, 400)) { window->AttachViews(); }

  // A scroll view of that size over a target of that size, in the window.
  boost::shared_ptr<ZScrollView> Attached(int width, int height, int targetWidth, int targetHeight) {
    boost::shared_ptr<ZScrollView> scroller(new ZScrollView(ParseXML(ScrollXML(width, height, targetWidth, targetHeight)), &app));
    window->GetRootView()->AddSubview(scroller, false);
    return scroller;
  }

  SkinBundle skins;  // attached bars load their pictures
  ViewApp app;
  boost::shared_ptr<ZWindow> window;
};

// The target is exactly as high as the view, yet both bars are needed. Its width of 400 exceeds
// 200 and calls for the horizontal bar, which takes 16 rows; the 84 left are fewer than 100, so
// the vertical bar comes too and takes 14 columns, leaving 186 by 84.
TEST_F(ZScrollViewTest, TheBarsShowTheVisibleShareOfATargetLargerThanTheView) {
  boost::shared_ptr<ZScrollView> scroller = Attached(200, 100, 400, 100);
  ZScrollBar& horizontal = *scroller->GetHorizontalBar();
  ZScrollBar& vertical = *scroller->GetVerticalBar();
  EXPECT_EQ(horizontal.GetFrame(), ZRect(0, 84, 186, 100));
  EXPECT_EQ(vertical.GetFrame(), ZRect(186, 0, 200, 84));
  EXPECT_EQ(horizontal.GetOrientation(), ZScrollBar::kHorizontal);
  EXPECT_EQ(horizontal.GetAnchorMask(), 11u);
  EXPECT_EQ(vertical.GetAnchorMask(), 14u);
  EXPECT_EQ(scroller->GetTargetView()->GetBoundsRect(), ZRect(0, 0, 186, 84));
  EXPECT_FLOAT_EQ(horizontal.GetVisibleSpan(), 186.0f / 400.0f);
  // The maximum is one less than the hidden length: 400 - 186 - 1 = 213.
  EXPECT_EQ(RangeMax(horizontal), 213);
  EXPECT_EQ(PageStep(horizontal), 186);
  EXPECT_TRUE(horizontal.IsVisible());
  EXPECT_TRUE(vertical.IsVisible());
  EXPECT_EQ(horizontal.GetTargetView(), scroller->GetTargetView().get());
  // The bars come first, so the target paints over them.
  boost::shared_ptr<ZView> first, second, third;
  scroller->GetSubview(first, 0);
  scroller->GetSubview(second, 1);
  scroller->GetSubview(third, 2);
  EXPECT_EQ(first, scroller->GetVerticalBar());
  EXPECT_EQ(second, scroller->GetHorizontalBar());
  EXPECT_EQ(third, scroller->GetTargetView());
}

// Width 150 fits even beside the 14 columns of the vertical bar, so that bar keeps the full height
// of 100. The target's bounds stay at its own 150 columns rather than growing to 186, and the
// vertical maximum is 300 - 100 - 1 = 199.
TEST_F(ZScrollViewTest, ATargetThatFitsHidesThatAxisBarAndTheLayoutGivesItTheRoom) {
  boost::shared_ptr<ZScrollView> scroller = Attached(200, 100, 150, 300);
  ZScrollBar& vertical = *scroller->GetVerticalBar();
  EXPECT_FALSE(scroller->GetHorizontalBar()->IsVisible());
  EXPECT_EQ(vertical.GetFrame(), ZRect(186, 0, 200, 100));
  EXPECT_EQ(scroller->GetTargetView()->GetBoundsRect(), ZRect(0, 0, 150, 100));
  EXPECT_FLOAT_EQ(vertical.GetVisibleSpan(), 100.0f / 300.0f);
  EXPECT_EQ(RangeMax(vertical), 199);
  EXPECT_EQ(PageStep(vertical), 100);
}

TEST_F(ZScrollViewTest, ScrolledToTheRightEdgeAndWidenedTheWindowIsPulledBackNeverBelowZero) {
  boost::shared_ptr<ZScrollView> scroller = Attached(200, 100, 400, 100);
  boost::shared_ptr<ZView> target = scroller->GetTargetView();
  scroller->GetHorizontalBar()->SetValue(213);
  EXPECT_EQ(target->GetBoundsRect(), ZRect(213, 0, 399, 84));
  // The visible width becomes 300 - 14 = 286. Staying at 213 would show columns up to 499 of a
  // target 400 wide, so the left edge moves back to 400 - 286 = 114.
  scroller->SetSize(300, 100);
  EXPECT_EQ(scroller->GetHorizontalBar()->GetWidth(), 286);
  EXPECT_EQ(target->GetBoundsRect(), ZRect(114, 0, 400, 84));
  EXPECT_EQ(target->GetWindowOffset(), ZPoint(-114, 0));
  // Now the view is wider than the target and the same subtraction would be negative, so the
  // origin stops at 0.
  scroller->SetSize(700, 100);
  EXPECT_EQ(target->GetBoundsRect().left, 0);
  EXPECT_FALSE(scroller->GetHorizontalBar()->IsVisible());
}

// At 50 rows the target fits into the 84 above the horizontal bar, so the vertical bar is hidden.
// The wheel's 3 steps go to the horizontal bar instead, at five pixels each: 3 * 5 = 15.
TEST_F(ZScrollViewTest, AVerticalWheelTurnWithOnlyAHorizontalBarScrollsHorizontally) {
  boost::shared_ptr<ZScrollView> scroller = Attached(200, 100, 400, 50);
  ASSERT_FALSE(scroller->GetVerticalBar()->IsVisible());
  boost::shared_ptr<ZMessage> wheel(new ZMessage(ZMOUSEWHEEL));
  wheel->AddItem("WheelPoint", ZPoint(50, 20));  // over the target
  wheel->AddItem("MouseMods", uint32_t(1));
  wheel->AddItem("WheelAxis", uint16_t(ZScrollBar::kVerticalWheel));
  wheel->AddItem("WheelDelta", int32_t(3));
  window->GetRootView()->HandleZMessage(wheel);
  EXPECT_EQ(scroller->GetTargetView()->GetBoundsOrigin(), ZPoint(15, 0));
}

// Each round leaves out one item and keeps the other three, so the raised text must name exactly
// the absent one. The origin is checked after all rounds, to show that no incomplete message
// scrolled the target.
TEST_F(ZScrollViewTest, AWheelMessageWithoutAnItemRaises) {
  boost::shared_ptr<ZScrollView> scroller = Attached(200, 100, 400, 300);
  const char* items[] = {"WheelPoint", "MouseMods", "WheelAxis", "WheelDelta"};
  for (int missing = 0; missing < 4; ++missing) {
    boost::shared_ptr<ZMessage> wheel(new ZMessage(ZMOUSEWHEEL));
    if (missing != 0) wheel->AddItem(items[0], ZPoint(1, 1));
    if (missing != 1) wheel->AddItem(items[1], uint32_t(1));
    if (missing != 2) wheel->AddItem(items[2], uint16_t(1));
    if (missing != 3) wheel->AddItem(items[3], int32_t(-2));
    EXPECT_EQ(Raised([&] { scroller->HandleZMessage(wheel); }),
              std::string("-1 Couldn't find ") + items[missing] + " in Message");
  }
  EXPECT_EQ(scroller->GetTargetView()->GetBoundsOrigin(), ZPoint(0, 0));
  EXPECT_EQ(Raised([&] { scroller->Extract(); }), "-2 Implement ExtractHeader\n");
}

// Without a scrollsteps element both steps are 1. Once the element is there, both are taken from
// it, and an attribute it lacks becomes 4294967295, the largest uint32_t, instead of falling back
// to 1.
TEST_F(ZScrollViewTest, ScrollStepsAreReadTogetherAndAMissingOneIsTheLargestValue) {
  struct Row {
    std::string extra;
    uint32_t horizontal, vertical;
  } rows[] = {
      {"", 1, 1},
      {"<scrollsteps horz=\"8\" vert=\"12\" />\n", 8, 12},
      {"<scrollsteps horz=\"8\" />\n", 8, 4294967295u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.extra);
    ZScrollView scroller(ParseXML(ScrollXML(200, 100, 400, 300, row.extra)), &app);
    EXPECT_EQ(scroller.GetHorizontalStep(), row.horizontal);
    EXPECT_EQ(scroller.GetVerticalStep(), row.vertical);
  }
}

// A target's bounds are cut to the visible part and moved to the scroll position. Letting it go
// has to undo both, so the old view leaves with its full 400 by 300 at (0, 0).
TEST_F(ZScrollViewTest, ReplacingTheTargetPutsTheOldOneBackAtItsOrigin) {
  boost::shared_ptr<ZScrollView> scroller = Attached(200, 100, 400, 300);
  boost::shared_ptr<ZView> old = scroller->GetTargetView();
  scroller->GetHorizontalBar()->SetValue(30);
  ASSERT_EQ(old->GetBoundsOrigin(), ZPoint(30, 0));
  boost::shared_ptr<ZView> replacement(new ZView("replacement", ZRect(0, 0, 500, 500), &app, 0));
  scroller->SetTargetView(replacement);
  int index = -1;
  EXPECT_FALSE(scroller->IndexOfSubview(old.get(), index));
  EXPECT_EQ(old->GetBoundsRect(), ZRect(0, 0, 400, 300));
  ASSERT_TRUE(scroller->IndexOfSubview(replacement.get(), index));
  // The last place puts the new target after both bars, so it still paints over them.
  EXPECT_EQ(index, scroller->CountSubviews() - 1);
  EXPECT_EQ(scroller->GetVerticalBar()->GetTargetView(), replacement.get());
}

TEST_F(ZScrollViewTest, DetachedTheBarsLeaveTheSubviewsAndAttachedAgainNewOnesCome) {
  boost::shared_ptr<ZScrollView> scroller = Attached(200, 100, 400, 300);
  // Holding this pointer keeps the first bar alive, so a new bar can't get the same address and
  // the inequality at the end means something.
  boost::shared_ptr<ZScrollBar> first = scroller->GetHorizontalBar();
  window->GetRootView()->RemoveSubview(scroller);
  EXPECT_EQ(scroller->CountSubviews(), 1);
  EXPECT_EQ(scroller->GetHorizontalBar(), first);  // kept until the next attachment
  window->GetRootView()->AddSubview(scroller, false);
  EXPECT_EQ(scroller->CountSubviews(), 3);
  EXPECT_NE(scroller->GetHorizontalBar(), first);
}

// Mended fault: showing or hiding a bar before the first attachment reached for a bar that did not
// exist yet. Now it does nothing.
TEST_F(ZScrollViewTest, ShowingOrHidingABarBeforeTheBarsExistDoesNothing) {
  ZScrollView scroller(ParseXML(ScrollXML(200, 100, 400, 300)), &app);
  for (int32_t which : {0, 1, 2}) {
    scroller.ShowScrollBar(which);
    scroller.HideScrollBar(which);
  }
  EXPECT_FALSE(scroller.GetHorizontalBar());
  EXPECT_EQ(scroller.CountSubviews(), 1);
}

// Mended fault: a target of zero width or height divided the visible length by it. Now that axis
// shows the whole of it: span 1, an empty range and no bar.
TEST_F(ZScrollViewTest, ATargetWithoutWidthOrHeightNeedsNoScrollingOnThatAxis) {
  boost::shared_ptr<ZScrollView> scroller = Attached(200, 100, 0, 300);
  ZScrollBar& horizontal = *scroller->GetHorizontalBar();
  EXPECT_FLOAT_EQ(horizontal.GetVisibleSpan(), 1.0f);
  EXPECT_EQ(RangeMax(horizontal), 0);
  EXPECT_FALSE(horizontal.IsVisible());
  EXPECT_TRUE(scroller->GetVerticalBar()->IsVisible());
}

// --- The scroll bar's own part

TEST(ZScrollBar, TheWheelMovesFivePixelsAStepAlongTheBarWithinTheRange) {
  // On a bar's own axis a negative delta raises the value: 20 + 2 * 5 = 30. A vertical wheel on a
  // horizontal bar counts the other way, so +2 also gives 30, and a horizontal wheel leaves a
  // vertical bar alone. A delta of 10 would reach -30 but stops at 0, although the range is given
  // from -40; a delta of 20 would reach 120 and stops at 50.
  struct Row {
    int32_t orientation;
    uint16_t axis;
    int32_t delta;
    float start, value;
  } rows[] = {
      {ZScrollBar::kVertical, ZScrollBar::kVerticalWheel, -2, 20, 30},
      {ZScrollBar::kVertical, ZScrollBar::kVerticalWheel, 3, 20, 5},
      {ZScrollBar::kVertical, ZScrollBar::kVerticalWheel, 10, 20, 0},
      {ZScrollBar::kVertical, ZScrollBar::kHorizontalWheel, 3, 20, 20},
      {ZScrollBar::kHorizontal, ZScrollBar::kHorizontalWheel, -2, 20, 30},
      {ZScrollBar::kHorizontal, ZScrollBar::kVerticalWheel, 2, 20, 30},
      {ZScrollBar::kHorizontal, ZScrollBar::kVerticalWheel, 20, 20, 50},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.orientation) + " " + std::to_string(row.axis) + " " + std::to_string(row.delta));
    ViewApp app;
    ZView target("target", ZRect(0, 0, 300, 300), &app, 0);
    target.SetBoundsOrigin(7, 9);
    ZScrollBar bar("bar", ZRect(0, 0, 100, 16), row.orientation, boost::shared_ptr<ZMessage>(new ZMessage(0)), &app);
    bar.SetRange(-40, 50);
    bar.SetValue(row.start);
    // The value is set before the target is known. The row with the ignored wheel still expects
    // the target at 20, so the target has to take over a value the bar already holds.
    bar.SetTargetView(&target);
    bar.MouseWheel(ZPoint(0, 0), 1, row.axis, row.delta);
    EXPECT_FLOAT_EQ(bar.GetValue(), row.value);
    const ZPoint origin = target.GetBoundsOrigin();
    // The target follows the value on the bar's own axis only.
    if (row.orientation == ZScrollBar::kHorizontal)
      EXPECT_EQ(origin, ZPoint(int32_t(row.value), 9));
    else
      EXPECT_EQ(origin, ZPoint(7, int32_t(row.value)));
  }
}

}  // namespace
