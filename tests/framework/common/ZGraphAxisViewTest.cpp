/*
 * Tests the axis part of a graph view: its default ranges, the grid overlay it keeps between
 * paints, and scrolling through a scroll bar. Painting builds the overlay, and changing an axis, a
 * scale or the origin drops it, so a test has to paint before it can see an overlay disappear. The
 * fixture puts a minimal graph into a window and paints that window into a bitmap.
 */
#include <boost/shared_ptr.hpp>
#include <string>

#include <gtest/gtest.h>

#include "SkinSupport.h"
#include "ViewDrawingSupport.h"
#include "ViewSupport.h"
#include "VirtualClock.h"
#include "ZException.h"
#include "ZGraphAxisView.h"
#include "ZScrollBar.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The least a graph needs: a plot that is only the overlay.
class PlainGraph : public ZGraphAxisView {
 public:
  using ZGraphAxisView::ZGraphAxisView;
  // Draws nothing but the overlay, so whether one exists depends on painting and on the setters
  // alone.
  void Draw(const ZRect& rect) override { DrawGridOverlay(rect); }
};

class ZGraphAxisViewTest : public VirtualClockFixture {
 protected:
  void SetUp() override {
    VirtualClockFixture::SetUp();
    window = MakeWindow(app, "", 300, 200);
    // The root view is attached first, and the graph then joins a window that is already live.
    window->AttachViews();
    graph.reset(new PlainGraph(ParseXML("<view name=\"graph\">\n<rect name=\"bounds\" left=\"10\" top=\"10\" "
                                        "width=\"200\" height=\"100\" />\n</view>\n"),
                               &app));
    window->GetRootView()->AddSubview(graph, false);
  }
  // Undoes SetUp in reverse: the graph, then the window, then the base fixture.
  void TearDown() override {
    graph.reset();
    window.reset();
    VirtualClockFixture::TearDown();
  }
  void Paint() {
    boost::shared_ptr<ZBitmap> canvas = MakeCanvas(300, 200);
    // Marks everything for redraw, so the graph is drawn on each call even if nothing has changed
    // since the last.
    window->InvalidateAll();
    PaintInto(*window, canvas, ZRect(0, 0, 300, 200));
  }

  // Members are destroyed from the bottom up, so skins and app outlast the window and the graph.
  SkinBundle skins;
  ViewApp app;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<PlainGraph> graph;
};

TEST_F(ZGraphAxisViewTest, ANewGraphHasTheDefaultAxesAndAnswersTheOriginZero) {
  EXPECT_EQ(graph->GetXAxisRange(), -10.0f);
  EXPECT_EQ(graph->GetXAxisOffset(), 0.0f);
  EXPECT_EQ(graph->GetYAxisRange(), 1.0f);
  EXPECT_EQ(graph->GetYAxisOffset(), 0.0f);
  EXPECT_EQ(graph->GetXTickCount(), 4);
  EXPECT_EQ(graph->GetYTickCount(), 5);
  EXPECT_EQ(graph->GetXDecimalPlaces(), 2);
  EXPECT_EQ(graph->GetGraphFrame(), graph->GetBoundsRect());
  // The origin belongs to the content and starts at 0, 0, although the view itself sits at 10, 10.
  EXPECT_EQ(graph->GetBoundsOrigin(), ZPoint(0, 0));
  EXPECT_THROW(graph->ExtractHeader(), ZException);
}

TEST_F(ZGraphAxisViewTest, EveryAxisSetterDropsTheOverlayEvenWithTheValueItHolds) {
  using Setter = void (ZGraphAxisView::*)(float);
  // Pairs each setter with its getter, so the value written back is exactly the one held.
  struct Row {
    const char* what;
    Setter set;
    float (ZGraphAxisView::*get)() const;
  } rows[] = {{"x range", &ZGraphAxisView::SetXAxisRange, &ZGraphAxisView::GetXAxisRange},
              {"x offset", &ZGraphAxisView::SetXAxisOffset, &ZGraphAxisView::GetXAxisOffset},
              {"y range", &ZGraphAxisView::SetYAxisRange, &ZGraphAxisView::GetYAxisRange},
              {"y offset", &ZGraphAxisView::SetYAxisOffset, &ZGraphAxisView::GetYAxisOffset}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row needs a fresh paint. Otherwise the overlay would still be missing from the row
    // before, and the checks after the setter would hold without it.
    Paint();
    ASSERT_TRUE(graph->HasGridOverlay());
    ASSERT_FALSE(graph->NeedsRedraw());
    ((*graph).*(row.set))(((*graph).*(row.get))());
    EXPECT_FALSE(graph->HasGridOverlay());
    EXPECT_TRUE(graph->NeedsRedraw());
  }
  struct ScaleRow {
    const char* what;
    void (ZGraphAxisView::*set)(float);
  } scales[] = {{"horizontal scale", &ZGraphAxisView::SetHorizontalScale},
                {"vertical scale", &ZGraphAxisView::SetVerticalScale}};
  // No getter is paired here, so a fixed scale of 1 is set.
  for (const ScaleRow& row : scales) {
    SCOPED_TRACE(row.what);
    Paint();
    ((*graph).*(row.set))(1.0f);
    EXPECT_FALSE(graph->HasGridOverlay());
  }
}

TEST_F(ZGraphAxisViewTest, AScrollBarMovesTheGraphsOriginAndNotItsBounds) {
  boost::shared_ptr<ZScrollBar> bar(
      new ZScrollBar("bar", ZRect(10, 120, 210, 136), ZScrollBar::kHorizontal, boost::shared_ptr<ZMessage>(), &app));
  window->GetRootView()->AddSubview(bar, false);
  bar->SetTargetView(graph.get());
  const ZRect bounds = graph->GetBoundsRect();
  Paint();
  bar->SetValue(30.0f);
  EXPECT_EQ(graph->GetBoundsOrigin(), ZPoint(30, 0));
  EXPECT_EQ(graph->GetBoundsRect(), bounds);
  EXPECT_FALSE(graph->HasGridOverlay());
  // The vertical wheel also drives this horizontal bar: a movement of 2 adds 10, from 30 to 40.
  bar->MouseWheel(ZPoint(5, 5), 0, ZScrollBar::kVerticalWheel, 2);
  EXPECT_EQ(graph->GetBoundsOrigin(), ZPoint(40, 0));
  // The bar was given a raw pointer, so it is detached before TearDown lets go of the graph.
  bar->SetTargetView(nullptr);
}

}  // namespace
