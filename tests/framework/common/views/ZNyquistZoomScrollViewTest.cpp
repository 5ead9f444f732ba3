/*
 * Drives a zooming scroll view with mouse messages and checks its bars, its target view and the
 * pixels it paints. A press in the corner box starts a drag, the moves change a horizontal and a
 * vertical zoom, and each bar turns its zoom into a visible span, a range and the target's scale.
 * The fixture attaches a window first; a test then calls Attach to add the zoom view and Drag to
 * send a whole gesture through the window. Attaching makes new bars, so references to them must
 * not be kept across a removal and a second attachment.
 */
#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlSupport.h"
#include "ViewSupport.h"
#include "ZException.h"
#include "ZNyquistZoomScrollBar.h"
#include "ZNyquistZoomScrollView.h"
#include "ZWindow.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

typedef ZNyquistZoomScrollBar Bar;

const int kWidth = 300, kHeight = 200;
// As the modifiers of a release this value resets both zooms, whereas the default of 1 in Send and
// Drag keeps them.
const uint32_t kOption = 1 | 8;

// The extra text goes behind the target view as further children of the zoom view's element, which
// is where the drawing test puts its bitmaps.
std::string ZoomXML(int targetWidth, int targetHeight, const std::string& extra = "") {
  return "<view class=\"ZNyquistZoomScrollViewClass\" name=\"zoomer\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" "
         "width=\"" +
         std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) +
         "\" />\n<targetview>\n<view class=\"ZViewClass\" name=\"target\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" "
         "width=\"" +
         std::to_string(targetWidth) + "\" height=\"" + std::to_string(targetHeight) +
         "\" />\n</view>\n</targetview>\n" + extra + "</view>\n";
}

std::pair<int32_t, int32_t> Range(ZScrollBar& bar) {
  // Starting from -1 tells a call that wrote nothing, which would yield (-1, -1), from an empty
  // range of (0, 0).
  int32_t minimum = -1, maximum = -1;
  bar.GetRange(&minimum, &maximum);
  return {minimum, maximum};
}

class ZNyquistZoomScrollViewTest : public ControlTest {
 protected:
  // The window has its views attached before any zoom view exists, so the one added to its root by
  // Attach is attached at once and has its bars when Attach returns. At 400 x 300 it is larger
  // than the 300 x 200 zoom view.
  void SetUp() override {
    ControlTest::SetUp();
    window = MakeWindow(app, "", 400, 300);
    window->AttachViews();
  }
  // The base class finishes while the window and the zoom view still exist. They are then released
  // here, ahead of app, which as the first member of this fixture is destroyed after the others.
  void TearDown() override {
    ControlTest::TearDown();
    zoomer.reset();
    window.reset();
  }
  // A zoom view at the window's origin, made through the registry, over a target 14 pixels
  // narrower and lower than the view unless told otherwise: the size at which a full span is a
  // zoom of exactly 1 on both bars.
  void Attach(int targetWidth = kWidth - 14, int targetHeight = kHeight - 14, const std::string& extra = "") {
    zoomer = boost::dynamic_pointer_cast<ZNyquistZoomScrollView>(app.GetClassRegistry()->Create(
        "ZNyquistZoomScrollViewClass", ParseXML(ZoomXML(targetWidth, targetHeight, extra))));
    // An ASSERT macro returns from the function it stands in without a value, so Attach and Drag
    // have to stay void.
    ASSERT_TRUE(zoomer);
    window->GetRootView()->AddSubview(zoomer, false);
  }
  // The bar is looked up anew at each call because attaching the view again replaces it. The cast
  // to a reference throws if the bar is of another class, so a wrong type cannot pass unnoticed.
  Bar& Horizontal() { return dynamic_cast<Bar&>(*zoomer->GetHorizontalBar()); }
  Bar& Vertical() { return dynamic_cast<Bar&>(*zoomer->GetVerticalBar()); }
  ZView& Target() { return *zoomer->GetTargetView(); }
  // The zoom view sits at the origin of the root view, so window points and its own points are the
  // same and tests can use corner box coordinates directly.
  void Send(int what, ZPoint point, uint32_t mods = 1) { window->HandleZMessage(MouseMessage(what, point, mods)); }
  // A press in the corner box, moves by each step in turn, a release with `mods`.
  void Drag(const std::vector<ZPoint>& steps, uint32_t mods = 1) {
    // The point (10, 190) lies inside the corner box, which reaches from 1,172 to 32,197. The
    // steps are relative and add up, and may lead far outside the window. The modifiers apply to
    // the release alone; the press and the moves use the default.
    ZPoint at(10, kHeight - 10);
    Send(ZMOUSEDOWN, at);
    ASSERT_TRUE(zoomer->IsDragging());
    for (ZPoint step : steps) {
      at = ZPoint(at.x + step.x, at.y + step.y);
      Send(ZMOUSEMOVED, at);
    }
    Send(ZMOUSEUP, at, mods);
  }

  ViewApp app;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZNyquistZoomScrollView> zoomer;
  boost::shared_ptr<ZBitmap> canvas, cache;  // watched: kept until a failed test's pictures are written
};

TEST_F(ZNyquistZoomScrollViewTest, TheBarsAreCodeDrawnZoomBarsBesideTheCornerBoxAndAlwaysShow) {
  Attach(600, 400);  // content larger than the view: a plain scroll view would keep its bars too
  EXPECT_EQ(zoomer->GetClassNameString(), ZString("ZNyquistZoomScrollViewClass"));
  EXPECT_EQ(zoomer->GetCornerBoxRect(), ZRect(1, kHeight - 28, 32, kHeight - 3));
  struct Row {
    const char* what;
    Bar& bar;
    ZRect frame;
    uint32_t anchors;
    ZRect thumb;
  } rows[] = {
      {"horizontal", Horizontal(), ZRect(31, kHeight - 14, kWidth - 14, kHeight), 1 | 2 | 8,
       ZRect(14, 0, kWidth - 45 - 14, 14)},
      {"vertical", Vertical(), ZRect(kWidth - 14, 0, kWidth, kHeight - 14), 2 | 4 | 8, ZRect(0, 14, 14, kHeight - 28)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.bar.GetClassNameString(), ZString("ZNyquistZoomScrollBarClass"));
    EXPECT_EQ(row.bar.GetFrame(), row.frame);
    EXPECT_EQ(row.bar.GetAnchorMask(), row.anchors);
    // The target here is larger than the view, so the span is set to 1 by hand to get the full
    // thumb.
    row.bar.SetVisibleSpan(1.0f);
    EXPECT_EQ(row.bar.GetThumbRect(), row.thumb) << "the thumb fills the track between the arrow boxes";
    for (int which : {1, 2}) {
      EXPECT_EQ(row.bar.GetPartWidth(which), 14);
      EXPECT_EQ(row.bar.GetPartHeight(which), 14);
    }
    for (int which : {6, 7}) EXPECT_EQ(row.bar.GetPartWidth(which) + row.bar.GetPartHeight(which), 0);
  }
  // Hiding is requested for both bars, and both must remain visible.
  for (int which : {ZScrollView::kHorizontalBar, ZScrollView::kVerticalBar}) zoomer->HideScrollBar(which);
  EXPECT_TRUE(Horizontal().IsVisible());
  EXPECT_TRUE(Vertical().IsVisible());

  // Attached again, new bars replace the old ones.
  boost::shared_ptr<ZScrollBar> old = zoomer->GetHorizontalBar();
  window->GetRootView()->RemoveSubview(zoomer);
  window->GetRootView()->AddSubview(zoomer, false);
  EXPECT_NE(zoomer->GetHorizontalBar(), old);
  EXPECT_EQ(zoomer->GetHorizontalBar()->GetParent(), zoomer.get());
  EXPECT_EQ(old->GetParent(), nullptr);
}

// The corner box is 1,172 to 32,197 with all four edges inside, so 32 starts a drag and 33 does
// not. The four misses each lie one pixel beyond a different edge. The release at the end of a row
// clears the drag before the next press.
TEST_F(ZNyquistZoomScrollViewTest, OnlyAPressInTheCornerBoxEdgesIncludedStartsAZoomDrag) {
  Attach();
  struct Row {
    ZPoint at;
    bool drags;
  } rows[] = {{ZPoint(1, kHeight - 28), true},  {ZPoint(32, kHeight - 3), true},   {ZPoint(33, kHeight - 3), false},
              {ZPoint(0, kHeight - 20), false}, {ZPoint(10, kHeight - 29), false}, {ZPoint(10, kHeight - 2), false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(RectText(ZRect(row.at.x, row.at.y, 0, 0)));
    Send(ZMOUSEDOWN, row.at);
    EXPECT_EQ(zoomer->IsDragging(), row.drags);
    EXPECT_EQ(zoomer->IsTrackingMouse(), row.drags);
    Send(ZMOUSEUP, row.at);
    EXPECT_FALSE(zoomer->IsDragging());
    EXPECT_FALSE(zoomer->IsTrackingMouse());
  }
}

// Right and up enlarge, and 200 pixels are worth 1.0: 300 up gives 1 + 1.5 = 2.5. The last row
// tells a clamp at each move from one at the end. 2000 right would be 11 and stops at 10, then 200
// back gives 9; clamping just the total of 1800 would have given 10.
TEST_F(ZNyquistZoomScrollViewTest, TwoHundredPixelsOfDragChangeAZoomByOneWithinOneToTen) {
  struct Row {
    const char* what;
    std::vector<ZPoint> steps;
    float horizontal, vertical;
  } rows[] = {
      {"200 right", {ZPoint(200, 0)}, 2.0f, 1.0f},
      {"200 right in two steps", {ZPoint(120, 0), ZPoint(80, 0)}, 2.0f, 1.0f},
      {"1900 right stops at 10", {ZPoint(1900, 0)}, 10.0f, 1.0f},
      {"down from 1 stays 1", {ZPoint(0, 150)}, 1.0f, 1.0f},
      {"300 up", {ZPoint(0, -300)}, 1.0f, 2.5f},
      {"there and halfway back", {ZPoint(400, -200), ZPoint(-100, 100)}, 2.5f, 1.5f},
      {"past the top and back: the clamp holds at each step", {ZPoint(2000, 0), ZPoint(-200, 0)}, 9.0f, 1.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new zoom view for each row starts again at zoom 1. It is taken out of the root view at the
    // end of the row, so the next one does not lie on top of it.
    Attach();
    Drag(row.steps);
    EXPECT_FLOAT_EQ(zoomer->GetHorizontalZoom(), row.horizontal);
    EXPECT_FLOAT_EQ(zoomer->GetVerticalZoom(), row.vertical);
    EXPECT_FLOAT_EQ(Horizontal().GetVisibleSpan(), 1.0f / row.horizontal);
    EXPECT_FLOAT_EQ(Vertical().GetVisibleSpan(), 1.0f / row.vertical);
    EXPECT_FLOAT_EQ(Target().GetHorizontalScale(), row.horizontal) << "the bar hands its target the zoom";
    EXPECT_FLOAT_EQ(Target().GetVerticalScale(), row.vertical);
    window->GetRootView()->RemoveSubview(zoomer);
  }
}

// At zoom 1 the horizontal formula below gives 255 - 255 = 0, but the vertical one gives 172 - 186
// = -14. Both ranges are expected to be (0, 0), so a negative result counts as empty.
TEST_F(ZNyquistZoomScrollViewTest, TheRangesLeaveTheCornerMarginOutAndAreEmptyAtZoomOne) {
  Attach();
  EXPECT_EQ(Range(Horizontal()), std::make_pair(0, 0));
  EXPECT_EQ(Range(Vertical()), std::make_pair(0, 0));
  EXPECT_FLOAT_EQ(Horizontal().GetZoomScale(), 1.0f);
  Drag({ZPoint(200, -200)});
  // Horizontal: trunc((286 - 31) x 2 - 255); vertical: trunc((186 - 14) x 2 - 186).
  EXPECT_EQ(Range(Horizontal()), std::make_pair(0, 255));
  EXPECT_EQ(Range(Vertical()), std::make_pair(0, 158));
  int32_t untouched = 7;
  // With one pointer null, the other value must be left alone as well, so a caller cannot ask for
  // just one end of the range.
  Horizontal().GetRange(&untouched, nullptr);
  EXPECT_EQ(untouched, 7) << "nothing is written while either pointer is null";
}

TEST_F(ZNyquistZoomScrollViewTest, AnOptionReleaseResetsBothZoomsValuesAndSpansWhateverTheDragDid) {
  Attach();
  // This makes the zooms 2.5 and 3, which gives both bars enough range for the values 100 and 50
  // set next.
  Drag({ZPoint(300, -400)});
  Horizontal().SetValue(100);
  Vertical().SetValue(50);
  // Unless scrolling has really moved the origin, finding it at 0,0 after the reset would prove
  // nothing.
  ASSERT_FALSE(Target().GetBoundsOrigin() == ZPoint(0, 0));
  Drag({ZPoint(-50, 20)});
  EXPECT_FLOAT_EQ(zoomer->GetHorizontalZoom(), 2.25f) << "a plain release keeps the zoom";
  // Without the reset this drag would end at 2.25 + 0.2 = 2.45, so the expected 1 shows that the
  // release overrides what the moves did.
  Drag({ZPoint(40, 0)}, kOption);
  EXPECT_FLOAT_EQ(zoomer->GetHorizontalZoom(), 1.0f);
  EXPECT_FLOAT_EQ(zoomer->GetVerticalZoom(), 1.0f);
  for (Bar* bar : {&Horizontal(), &Vertical()}) {
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(bar->GetVisibleSpan(), 1.0f);
    EXPECT_EQ(Range(*bar), std::make_pair(0, 0));
  }
  EXPECT_EQ(Target().GetBoundsOrigin(), ZPoint(0, 0));
  EXPECT_FLOAT_EQ(Target().GetHorizontalScale(), 1.0f);
}

TEST_F(ZNyquistZoomScrollViewTest, ATargetNoWiderThanTheCornerMarginKeepsSpanScaleAndOrigin) {
  // A target no wider than the 31-pixel corner margin used to give a negative or infinite zoom
  // factor that the horizontal bar handed on as the target's scale, with an origin and a range
  // computed from it. Now the bar leaves span, scale and origin as they were and its range is
  // empty, as for any zoom factor that is not finite and positive.
  for (int width : {31, 20}) {
    SCOPED_TRACE(width);
    Attach(width, kHeight - 14);
    // The starting state is read after Attach and before the drag, since the test asks for no
    // change and not for particular values.
    const float span = Horizontal().GetVisibleSpan();
    const float scale = Target().GetHorizontalScale();
    const ZPoint origin = Target().GetBoundsOrigin();
    Drag({ZPoint(200, -200)});
    EXPECT_FLOAT_EQ(Horizontal().GetVisibleSpan(), span);
    EXPECT_FLOAT_EQ(Target().GetHorizontalScale(), scale);
    EXPECT_EQ(Target().GetBoundsOrigin().x, origin.x);
    Horizontal().SetValue(40);
    EXPECT_EQ(Target().GetBoundsOrigin().x, origin.x);
    EXPECT_EQ(Range(Horizontal()), std::make_pair(0, 0));
    EXPECT_FLOAT_EQ(Vertical().GetVisibleSpan(), 0.5f) << "the vertical bar zooms as ever";
    window->GetRootView()->RemoveSubview(zoomer);
  }
}

// Points are in the bar's own coordinates and go straight to HitTest, so even row 15 can be asked
// for on a bar 14 high. The first arrow is part 1, the second 2, the track before and after the
// thumb 3 and 4, and the thumb 5. Row 0 over the first arrow is not in the arrow and counts as
// track.
TEST_F(ZNyquistZoomScrollViewTest, TheBarsHitTheFirstArrowAtXZeroToFourteenOfRowsOneToFifteen) {
  Attach();
  const int w = Horizontal().GetWidth(), h = Vertical().GetHeight();
  struct Row {
    const char* what;
    Bar& bar;
    ZPoint at;
    int part;
  } rows[] = {
      {"first arrow, top left", Horizontal(), ZPoint(0, 1), 1},
      {"first arrow, bottom right", Horizontal(), ZPoint(14, 15), 1},
      {"row 0 over the first arrow", Horizontal(), ZPoint(7, 0), 3},
      {"past the first arrow: the full thumb", Horizontal(), ZPoint(15, 8), 5},
      {"second arrow", Horizontal(), ZPoint(w - 14, 14), 2},
      {"vertical first arrow", Vertical(), ZPoint(14, 15), 1},
      {"vertical row 0", Vertical(), ZPoint(3, 0), 3},
      {"vertical second arrow", Vertical(), ZPoint(14, h - 14), 2},
      {"vertical thumb", Vertical(), ZPoint(7, 40), 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.bar.HitTest(row.at), row.part);
  }
  Drag({ZPoint(200, -200)});  // half spans: track on both sides of the centred thumb
  // The thumb rectangles have to be read after the drag, because halving the spans has changed
  // them.
  const ZRect ht = Horizontal().GetThumbRect(), vt = Vertical().GetThumbRect();
  EXPECT_EQ(Horizontal().HitTest(ZPoint(ht.left - 1, 8)), 3);
  EXPECT_EQ(Horizontal().HitTest(ZPoint(ht.right + 1, 8)), 4);
  EXPECT_EQ(Vertical().HitTest(ZPoint(7, vt.top - 1)), 3) << "a vertical thumb keeps its far end";
}

// Each handler looks for its point first and for MouseMods second. The incomplete messages go
// directly to the zoom view, so the errors checked are those of its own handlers.
TEST_F(ZNyquistZoomScrollViewTest, AMouseMessageWithoutAnItemRaisesAndChangesNothing) {
  Attach();
  struct Row {
    int what;
    const char* point;
    bool withPoint, withMods;
    const char* text;
  } rows[] = {{ZMOUSEDOWN, "ClickPoint", false, true, "Couldn't find ClickPoint in Message"},
              {ZMOUSEDOWN, "ClickPoint", true, false, "Couldn't find MouseMods in Message"},
              {ZMOUSEUP, "UpPoint", false, true, "Couldn't find UpPoint in Message"},
              {ZMOUSEUP, "UpPoint", true, false, "Couldn't find MouseMods in Message"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    boost::shared_ptr<ZMessage> message(new ZMessage(row.what));
    if (row.withPoint) message->AddItem(row.point, ZPoint(10, kHeight - 10));
    if (row.withMods) message->AddItem("MouseMods", uint32_t(kOption));
    // The first row runs without a drag and the later ones during one, because a complete press
    // follows each bad press. A failed message must leave either state as it was; the drag is
    // still on after the failed releases.
    const bool dragging = zoomer->IsDragging();
    try {
      zoomer->HandleZMessage(message);
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -1);
      EXPECT_EQ(e.GetMessage().ToStdString(), row.text);
    }
    EXPECT_EQ(zoomer->IsDragging(), dragging);
    if (row.what == ZMOUSEDOWN) Send(ZMOUSEDOWN, ZPoint(10, kHeight - 10));  // a drag for the releases
  }
  EXPECT_TRUE(zoomer->IsDragging());

  // Writing the view or its bars back to XML is refused with code -2, which sets it apart from the
  // -1 of a missing item.
  const std::function<void()> writers[] = {
      [this] { zoomer->ExtractHeader(); },
      [this] { zoomer->ExtractBody(boost::shared_ptr<ZXMLElement>(new ZXMLElement("view"))); },
      [this] { Horizontal().ExtractHeader(); },
      [this] { Vertical().ExtractBody(boost::shared_ptr<ZXMLElement>(new ZXMLElement("view"))); }};
  for (const auto& write : writers) {
    try {
      write();
      ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
      EXPECT_EQ(e.GetCode(), -2);
    }
  }
}

TEST_F(ZNyquistZoomScrollViewTest, TheTrackIsCachedTheThumbDrawnAndTheScaleArrowsCentredInTheCornerBox) {
  // A thumb bitmap is supplied too, yet the pixels checked below on the thumb have the colours
  // drawn by code. Of the two scale arrow bitmaps, the later one has to replace the earlier.
  Attach(kWidth - 14, kHeight - 14,
         BitmapXML("scalearrows", "tall.png") + BitmapXML("scalearrows", "small.png") + BitmapXML("thumb", "off.png"));
  ASSERT_TRUE(zoomer->GetScaleArrows());
  EXPECT_EQ(zoomer->GetScaleArrows()->GetName(), ZString("small.png")) << "the last scale arrows win";
  Drag({ZPoint(200, -200)});
  canvas = MakeCanvas(400, 300);
  Watch(canvas->GetCGContext(), "window");
  PaintInto(*window, canvas, ZRect(0, 0, 400, 300));
  // The first paint creates the track cache, and the second must find the same object. The
  // fixture's pointer keeps it alive, so a rebuilt cache could not appear at the same address.
  cache = Horizontal().GetTrackCache();
  ASSERT_TRUE(cache);
  Watch(cache->GetCGContext(), "horizontal track");
  EXPECT_EQ(cache->GetBounds(), ZRect(0, 0, kWidth - 45, 14));
  PaintInto(*window, canvas, ZRect(0, 0, 400, 300));
  EXPECT_EQ(Horizontal().GetTrackCache(), cache) << "built once";

  // The 8 x 4 purple picture at (1 + 15 - 4, H - 28 + 12 - 2).
  const Pixel purple = {128, 0, 128, 255};
  EXPECT_EQ(PixelAt(*canvas, 12, kHeight - 18), purple);
  EXPECT_EQ(PixelAt(*canvas, 19, kHeight - 15), purple);
  EXPECT_FALSE(PixelAt(*canvas, 11, kHeight - 18) == purple);
  EXPECT_FALSE(PixelAt(*canvas, 20, kHeight - 18) == purple);

  // The first arrow box's face, its triangle, the thumb's face and a grip ridge, on both bars.
  const Pixel face = {141, 141, 141, 255}, triangle = {51, 51, 51, 255};
  const ZRect ht = Horizontal().GetThumbRect(), vt = Vertical().GetThumbRect();
  // These are the bars' top left corners in the window. Adding them turns positions within a bar,
  // such as the thumb's left edge, into canvas pixels.
  const ZPoint h0(31, kHeight - 14), v0(kWidth - 14, 0);
  EXPECT_EQ(PixelAt(*canvas, h0.x + 11, h0.y + 12), face);
  EXPECT_EQ(PixelAt(*canvas, h0.x + 7, h0.y + 7), triangle);
  EXPECT_EQ(PixelAt(*canvas, v0.x + 7, v0.y + 8), triangle);
  EXPECT_EQ(PixelAt(*canvas, h0.x + ht.left + 4, h0.y + 7), face);
  EXPECT_EQ(PixelAt(*canvas, v0.x + 6, v0.y + vt.top + 4), face);
  // The grip: three light and three dark one-pixel ridges across the thumb's middle.
  const int x0 = h0.x + ht.left - 4 + ht.Width() / 2;
  int light = 0, dark = 0;
  // Twelve columns are scanned for six ridges, and each match adds 1. The test thus fixes how many
  // ridges of each shade there are, but not their exact columns.
  for (int x = x0 - 2; x < x0 + 10; ++x) {
    light += PixelAt(*canvas, x, h0.y + 7) == (Pixel{191, 191, 191, 255});
    dark += PixelAt(*canvas, x, h0.y + 7) == (Pixel{115, 115, 115, 255});
  }
  EXPECT_EQ(light, 3);
  EXPECT_EQ(dark, 3);
  // The track: opaque grey 199 in the middle of its length, fading out toward its ends.
  const Pixel middle = PixelAt(*cache, cache->GetWidth() / 2, 7);
  EXPECT_NEAR(middle.r, 199, 2);
  EXPECT_GE(middle.a, 254);
  EXPECT_LT(PixelAt(*cache, 16, 7).a, 128);
  EXPECT_LT(PixelAt(*cache, cache->GetWidth() - 16, 7).a, 128);
}

}  // namespace
