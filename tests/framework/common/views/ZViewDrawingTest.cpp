/*
 * Checks how views paint, invalidate and animate inside a window, first as text and then as
 * pixels. Painted views and hooks append lines to the application's log, while a recording context
 * lists the drawing calls that reach it; the tests compare these lists with exact strings, so
 * order counts as well as content. Some tests run a whole window pass, others give a view a
 * context and call its drawing methods directly, which needs the context set first. Lists are
 * cleared between steps because lines pile up. The last fixture paints into a bitmap and reads
 * single pixels back.
 */
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "ViewDrawingSupport.h"
#include "TestSupport.h"
#include "ViewSupport.h"
#include "ZBitmap.h"
#include "ZException.h"
#include "ZFont.h"
#include "ZShape.h"
#include "ZView.h"
#include "ZViewDrawHook.h"
#include "ZWindow.h"

using namespace tarvo;
using namespace tarvo::test;

namespace {

const ZColor kRed = {255, 0, 0, 255};
const ZColor kGreen = {0, 255, 0, 255};
const ZColor kBlue = {0, 0, 255, 255};
const ZColor kGrey = {128, 128, 128, 255};
const ZColor kBlack = {0, 0, 0, 255};

// Writes its line into the same log as the views, so a test can see where the hook ran between a
// view's visit and its overlay. The log is held by reference and has to outlive the hook.
class LoggingHook : public ZViewDrawHook {
 public:
  explicit LoggingHook(EventLog& log) : log(log) {}
  void Draw(ZView& view, const ZRect& rect) override {
    log.push_back(std::string(view.GetName()) + " hook " + RectText(rect));
  }

 private:
  EventLog& log;
};

// A window that keeps every rectangle it is asked to redraw.
class InvalidationWindow : public ZWindow {
 public:
  InvalidationWindow(boost::shared_ptr<ZXMLElement> xml, ZApp* app) : ZWindow(xml, app) {}
  // The text is noted before the call goes on to ZWindow, so the window still invalidates as
  // usual. The rectangles are in window coordinates, as the clipping test below relies on.
  void InvalidateRect(const ZRect& rect) override {
    rects.push_back(RectText(rect));
    ZWindow::InvalidateRect(rect);
  }
  std::vector<std::string> rects;
};

// A 200 x 100 window whose root holds p (10, 10, 110, 60) with child c (5, 5, 25, 25), and q
// (120, 10, 190, 60); every view paints a background.
class ViewDrawingTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not the order written here: app comes first
  // because the window and the painted views take its address or a reference to it, and root needs
  // the window. The whole tree is put together before AttachViews runs.
  ViewDrawingTest()
      : window(new InvalidationWindow(ParseXML("<window name=\"w\">\n<rect left=\"0\" top=\"0\" width=\"200\" "
                                               "height=\"100\" />\n</window>\n"),
                                      &app)),
        root(window->GetRootView()),
        p(MakePainted(app, "p", ZRect(10, 10, 110, 60))),
        c(MakePainted(app, "c", ZRect(5, 5, 25, 25))),
        q(MakePainted(app, "q", ZRect(120, 10, 190, 60))),
        context(new RecordingContext) {
    p->AddSubview(c, false);
    root->AddSubview(p, false);
    root->AddSubview(q, false);
    window->AttachViews();
  }

  // Clears both records first, so what a test reads afterwards belongs to this pass alone. Lines
  // logged by an earlier pass have to be read before the next Paint.
  void Paint(const ZRect& update) {
    app.log.clear();
    context->calls.clear();
    PaintWith(*window, context, update);
  }

  // The space in a prefix such as "p " matters: it ends the view's name, so a view with a longer
  // name starting with the same letter is not caught.
  std::vector<std::string> Lines(const std::string& prefix) { return Filter(app.log, prefix); }

  ViewApp app;
  boost::shared_ptr<InvalidationWindow> window;
  boost::shared_ptr<ZView> root;
  boost::shared_ptr<PaintedView> p, c, q;
  boost::shared_ptr<RecordingContext> context;
};

TEST_F(ViewDrawingTest, AnEmptyUpdateAnEmptyFrameOrAnInvisibleViewPaintsNothingNotEvenSubviews) {
  struct Row {
    const char* what;
    ZRect update;
    bool emptyFrame;
    bool hidden;
  } rows[] = {
      {"update (0, 0, 0, 0)", ZRect(0, 0, 0, 0), false, false},
      {"frame (0, 0, 0, 0)", ZRect(0, 0, 200, 100), true, false},
      {"invisible view", ZRect(0, 0, 200, 100), false, true},
  };
  // The rows share one p, so each puts back visibility, place and size at its end: (10, 10) with
  // 100 x 50 is the frame (10, 10, 110, 60) again. Without that the invisible row would also have
  // an empty frame.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.emptyFrame) {
      p->MoveTo(ZPoint(0, 0));
      p->SetSize(0, 0);
    }
    if (row.hidden) p->Hide();
    Paint(row.update);
    // A loop rather than a comparison with a list: p may be visited or not, but it may log nothing
    // beyond the visit.
    for (const std::string& line : Lines("p ")) EXPECT_EQ(line, "p visit");
    EXPECT_TRUE(Lines("c ").empty());
    p->Show();
    p->MoveTo(ZPoint(10, 10));
    p->SetSize(100, 50);
  }
}

TEST_F(ViewDrawingTest, AnUpdateSharingOnlyAnEdgeVisitsSubviewsHooksAndOverlayWithoutPainting) {
  p->AddDrawHook(boost::make_shared<LoggingHook>(app.log));
  // Less p's origin (10, 10) the update is (100, 10, 140, 30), and cut to p's width of 100 it
  // becomes (100, 10, 100, 30). That rectangle has no width but is not the all-zero one, so the
  // pass still reaches the hook, the overlay and c.
  Paint(ZRect(110, 20, 150, 40));  // touches p's right edge only
  EXPECT_EQ(Lines("p "), (std::vector<std::string>{"p visit", "p hook 100,10,100,30", "p Overlay 100,10,100,30"}));
  EXPECT_EQ(Lines("c "), std::vector<std::string>{"c visit"});
}

TEST_F(ViewDrawingTest, AViewCoveredByOpaqueSubviewsPaintsNeitherBackgroundNorContentButItsSubviewsDo) {
  // The second row's right half is covered by a hidden view: its opaque shape still counts.
  struct Row {
    const char* what;
    bool hideRight;
  } rows[] = {{"both visible", false}, {"right half hidden", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The two halves, 0 to 50 and 50 to 100, together cover all of p's 100 x 50. Neither alone
    // would do so, which makes this a check on the combined area of the opaque subviews.
    boost::shared_ptr<PaintedView> left = MakePainted(app, "left", ZRect(0, 0, 50, 50));
    boost::shared_ptr<PaintedView> right = MakePainted(app, "right", ZRect(50, 0, 100, 50));
    left->opaque = right->opaque = true;
    p->AddSubview(left, false);
    p->AddSubview(right, false);
    if (row.hideRight) right->Hide();
    Paint(ZRect(0, 0, 200, 100));
    EXPECT_EQ(Lines("p "), (std::vector<std::string>{"p visit", "p Overlay 0,0,100,50"}));
    EXPECT_EQ(Lines("left "),
              (std::vector<std::string>{"left visit", "left Background 0,0,50,50", "left Draw 0,0,50,50",
                                        "left Overlay 0,0,50,50"}));
    // The four lines are visit, background, draw and overlay. The small c was added first and is
    // not opaque, so it takes no part in the covering.
    EXPECT_EQ(Lines("c ").size(), 4u);  // c still paints over them
    p->RemoveSubview(left);
    p->RemoveSubview(right);
  }
}

TEST_F(ViewDrawingTest, TheRootViewFlipsTheOriginAndPaintsUnderOpaqueSubviews) {
  // An opaque p over the full 200 x 100 would make an ordinary parent skip its background. The
  // root has to fill its own all the same, which the FillRect among the first five calls shows.
  p->opaque = true;
  p->MoveTo(ZPoint(0, 0));
  p->SetSize(200, 100);
  root->SetDrawBackground(true);
  root->SetBackgroundColor(kGrey);
  Paint(ZRect(0, 0, 200, 100));
  ASSERT_GE(context->calls.size(), 5u);
  // Only the start of the list is compared, as the calls after it come from the subviews. The
  // origin has to be flipped before any translation or clip, and the count below shows that no
  // subview flips it again.
  EXPECT_EQ(std::vector<std::string>(context->calls.begin(), context->calls.begin() + 5),
            (std::vector<std::string>{"FlipOrigin", "Translate 0,0", "Clip 0,0,200,100", "Fill colour 128,128,128,255",
                                      "FillRect 0,0,200,100"}));
  EXPECT_EQ(context->Only("FlipOrigin").size(), 1u);
}

TEST_F(ViewDrawingTest, APartialRepaintDrawsOnlyTheViewsThatInvalidatedThemselves) {
  Paint(ZRect(0, 0, 200, 100));  // the first paint draws everything
  EXPECT_EQ(Lines("p Draw").size() + Lines("c Draw").size() + Lines("q Draw").size(), 3u);

  // Marks c alone as needing a redraw. Its Draw then gets its own coordinates: the frame (5, 5,
  // 25, 25) becomes (0, 0, 20, 20).
  c->Invalidate();
  Paint(ZRect(0, 0, 200, 90));  // not the whole root view
  EXPECT_EQ(Lines("c Draw"), std::vector<std::string>{"c Draw 0,0,20,20"});
  EXPECT_TRUE(Lines("p Draw").empty());
  EXPECT_TRUE(Lines("q Draw").empty());
  EXPECT_EQ(Lines("q Background").size(), 1u);  // backgrounds repaint all the same

  // A paint the window did not ask for repaints every view.
  Paint(ZRect(0, 0, 200, 90));
  EXPECT_EQ(Lines("p Draw").size() + Lines("c Draw").size() + Lines("q Draw").size(), 3u);
}

TEST_F(ViewDrawingTest, DrawFromMessagePaintsTheRectangleItCarries) {
  // No window pass runs here to supply a context, so the root is given one by hand before the
  // message is handled.
  root->SetDrawingContext(context);
  boost::shared_ptr<ZMessage> message(new ZMessage(ZDRAW));
  // This is q's frame, so q draws its full (0, 0, 70, 50). It starts at x = 120, to the right of
  // p's edge at 110, and p stays out of it.
  message->AddItem("DrawRect", ZRect(120, 10, 190, 60));
  root->DrawFromMessage(message);
  EXPECT_EQ(Lines("q Draw"), std::vector<std::string>{"q Draw 0,0,70,50"});
  EXPECT_TRUE(Lines("p Draw").empty());
  // A message without the item raises an error instead of painting nothing. Raised turns the
  // exception into its code and text, so both are compared.
  EXPECT_EQ(Raised([&] { root->DrawFromMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDRAW))); }),
            "-1 Couldn't find DrawRect in Message");
}

TEST_F(ViewDrawingTest, AHookAddedTwiceIsRemovedByOneRemoveDrawHookWhichInvalidatesOnce) {
  boost::shared_ptr<LoggingHook> hook = boost::make_shared<LoggingHook>(app.log);
  p->AddDrawHook(hook);
  p->AddDrawHook(hook);
  Paint(ZRect(0, 0, 200, 100));
  // Nothing filters out duplicates on adding: the hook runs once for each time it was added.
  // Removal takes out all entries of that hook together.
  EXPECT_EQ(Lines("p hook").size(), 2u);

  window->rects.clear();
  p->RemoveDrawHook(hook);
  EXPECT_EQ(window->rects.size(), 1u);
  // The hook is gone by now, so this call finds nothing to remove and must not invalidate p again;
  // the count stays at 1.
  p->RemoveDrawHook(hook);
  EXPECT_EQ(window->rects.size(), 1u);
  Paint(ZRect(0, 0, 200, 100));
  EXPECT_TRUE(Lines("p hook").empty());
}

TEST_F(ViewDrawingTest, InvalidationIsClippedToTheParentButNotToTheViewItself) {
  // The view reaches past p's 100 x 50. Its frame cut to p is (90, 40, 100, 50), and with p's
  // origin (10, 10) added the window sees (100, 50, 110, 60).
  boost::shared_ptr<PaintedView> sticking = MakePainted(app, "s", ZRect(90, 40, 130, 80));
  p->AddSubview(sticking, false);
  window->rects.clear();
  sticking->Invalidate();
  // This rectangle lies wholly above and to the left of the view. In p's coordinates it is (-10,
  // -60, 90, 40), cut to (0, 0, 90, 40), which in the window is (10, 10, 100, 50).
  sticking->InvalidateRect(ZRect(-100, -100, 0, 0));
  EXPECT_EQ(window->rects, (std::vector<std::string>{"100,50,110,60", "10,10,100,50"}));

  sticking->Hide();
  sticking->Invalidate();
  // The count covers both lines above: neither Hide nor Invalidate on the hidden view sends the
  // window a rectangle.
  EXPECT_EQ(window->rects.size(), 2u);
}

TEST_F(ViewDrawingTest, InvalidateAllRedrawsTheContentAndMarksEveryView) {
  // A full paint first leaves the views clean, so the marks checked below come from InvalidateAll
  // and not from their creation.
  Paint(ZRect(0, 0, 200, 100));
  window->rects.clear();
  window->InvalidateAll();
  EXPECT_EQ(window->rects, std::vector<std::string>{"0,0,200,100"});
  EXPECT_TRUE(p->NeedsRedraw());
  EXPECT_TRUE(c->NeedsRedraw());
  EXPECT_TRUE(q->NeedsRedraw());
}

TEST_F(ViewDrawingTest, SetAnimatedJoinsAndLeavesTheWindowsAnimatedViewsOnlyOnAChange) {
  q->SetAnimated(true);
  // The second call changes nothing, so the count stays at 1 and a single SetAnimated(false) is
  // enough to take q out. The timer exists only while the window has an animated view.
  q->SetAnimated(true);
  EXPECT_EQ(window->CountAnimatedViews(), 1);
  EXPECT_NE(window->GetAnimationTimer(), nullptr);
  q->SetAnimated(false);
  EXPECT_EQ(window->CountAnimatedViews(), 0);
  EXPECT_EQ(window->GetAnimationTimer(), nullptr);
}

// --- Backgrounds and frames, by the calls they make

struct BitmapStyleRow {
  int32_t style;
  std::vector<std::string> calls;
};

TEST_F(ViewDrawingTest, EachBackgroundStylePlacesTheBitmapItsWay) {
  // A 10 x 10 bitmap on q, 25 x 20 here.
  q->SetSize(25, 20);
  q->SetBackgroundBitmap(SolidBitmap(10, 10, kBlue));
  // The centre is found in whole pixels: (25 - 10) / 2 gives 7 and (20 - 10) / 2 gives 5. Tiles go
  // row by row, 25 / 10 + 1 = 3 across and 20 / 10 + 1 = 3 down, so the last row starts at 20,
  // right at the bottom edge. The plain 6 is a style for which no bitmap is drawn.
  const BitmapStyleRow rows[] = {
      {ZView::kBackgroundOrigin, {"Bitmap 10x10 at 0,0"}},
      {ZView::kBackgroundCenter, {"BitmapPart 0,0,10,10 to 7,5,17,15"}},
      {ZView::kBackgroundStretch, {"BitmapPart 0,0,10,10 to 0,0,25,20"}},
      {ZView::kBackgroundStretchWidth, {"BitmapPart 0,0,10,10 to 0,0,25,10"}},
      {ZView::kBackgroundStretchHeight, {"BitmapPart 0,0,10,10 to 0,0,10,20"}},
      {ZView::kBackgroundTile,
       {"BitmapPart 0,0,10,10 to 0,0,10,10", "BitmapPart 0,0,10,10 to 10,0,20,10", "BitmapPart 0,0,10,10 to 20,0,30,10",
        "BitmapPart 0,0,10,10 to 0,10,10,20", "BitmapPart 0,0,10,10 to 10,10,20,20",
        "BitmapPart 0,0,10,10 to 20,10,30,20", "BitmapPart 0,0,10,10 to 0,20,10,30",
        "BitmapPart 0,0,10,10 to 10,20,20,30", "BitmapPart 0,0,10,10 to 20,20,30,30"}},
      {6, {}},
  };
  q->SetDrawingContext(context);
  for (const BitmapStyleRow& row : rows) {
    SCOPED_TRACE(row.style);
    q->SetBackgroundStyle(row.style);
    context->calls.clear();
    q->DrawBackground(ZRect(0, 0, 25, 20));
    // The prefix picks up both "Bitmap" and "BitmapPart" lines, whichever of the two calls a style
    // uses.
    std::vector<std::string> drawn = context->Only("Bitmap");
    EXPECT_EQ(drawn, row.calls);
    EXPECT_TRUE(context->Only("FillRect").empty());  // no colour over a bitmap
  }
}

TEST_F(ViewDrawingTest, ACleanOriginBackgroundRepaintsOnlyUnderDirtySeeThroughDescendants) {
  // In q: a see-through child, a child that paints its own background, and a plain child holding
  // a see-through grandchild.
  boost::shared_ptr<PaintedView> seeThrough = MakePainted(app, "see", ZRect(2, 3, 12, 13), false);
  boost::shared_ptr<PaintedView> painting = MakePainted(app, "own", ZRect(20, 3, 30, 13), true);
  boost::shared_ptr<PaintedView> holder = MakePainted(app, "holder", ZRect(40, 10, 60, 40), false);
  boost::shared_ptr<PaintedView> inner = MakePainted(app, "inner", ZRect(5, 5, 15, 15), false);
  holder->AddSubview(inner, false);
  for (auto view : {seeThrough, painting, holder}) q->AddSubview(view, false);
  q->SetBackgroundBitmap(SolidBitmap(70, 50, kBlue));
  Paint(ZRect(0, 0, 200, 100));
  // The rest of the test depends on q itself being clean, so it stops here if the paint left q
  // marked.
  ASSERT_FALSE(q->NeedsRedraw());

  context->calls.clear();
  q->DrawBackground(ZRect(0, 0, 70, 50));  // nothing below q is dirty now
  EXPECT_TRUE(context->calls.empty());

  seeThrough->Invalidate();
  painting->Invalidate();
  inner->Invalidate();
  q->DrawBackground(ZRect(0, 0, 70, 50));
  // Each area is clipped in q's coordinates before the bitmap is drawn again. The inner view gives
  // (40 + 5, 10 + 5) = (45, 15) to (55, 25). The holder is not dirty and adds no area, and the
  // "own" view covers its place itself.
  EXPECT_EQ(context->calls, (std::vector<std::string>{"Clip 2,3,12,13", "Bitmap 70x50 at 0,0", "Clip 45,15,55,25",
                                                      "Bitmap 70x50 at 0,0"}));
}

// Mended fault: a picture found nowhere leaves a bitmap of 0 x 0, over which the tile style divided
// by zero. Now such a bitmap draws nothing in any style, and still keeps the colour off.
TEST_F(ViewDrawingTest, ABackgroundBitmapWithoutPixelsDrawsNothingInEveryStyle) {
  q->SetBackgroundBitmap(MakeCanvas(0, 0));
  q->SetDrawingContext(context);
  // Stepping through the styles relies on their constants being consecutive, with origin first and
  // tile last.
  for (int32_t style = ZView::kBackgroundOrigin; style <= ZView::kBackgroundTile; ++style) {
    SCOPED_TRACE(style);
    q->SetBackgroundStyle(style);
    context->calls.clear();
    q->DrawBackground(ZRect(0, 0, 70, 50));
    EXPECT_TRUE(context->calls.empty());
  }
}

TEST_F(ViewDrawingTest, FrameStylesLeaveThePenAndBrushTheirWay) {
  struct Row {
    int32_t style;
    ZColor pen, brush;
    int32_t width;
  } rows[] = {
      {ZView::kFrameOff, kBlack, kBlue, 1},
      {ZView::kFrameRect, kRed, kGreen, 3},
      {ZView::kFrameRounded, kRed, kGreen, 3},
      {ZView::kFrameDebug, {255, 0, 0, 255}, kBlue, 1},
      {ZView::kFrameOutline, kBlack, kBlue, 3},
  };
  q->SetDrawingContext(context);
  for (const Row& row : rows) {
    // Pen and brush stay on the view after a background is drawn, so every row sets them anew;
    // otherwise it would see what the row before left. Comparing with black, blue and 1 then tells
    // which of the three a style changed. The outline, for one, takes over the frame's width but
    // not its colours.
    SCOPED_TRACE(row.style);
    q->SetPenColor(kBlack);
    q->SetBrushColor(kBlue);
    q->SetPenWidth(1);
    q->SetFrameStyle(row.style);
    q->SetFrameStrokeColor(kRed);
    q->SetFrameFillColor(kGreen);
    q->SetFrameWidth(3);
    q->DrawBackground(ZRect(0, 0, 70, 50));
    EXPECT_EQ(ColorText(q->GetPenColor()), ColorText(row.pen));
    EXPECT_EQ(ColorText(q->GetBrushColor()), ColorText(row.brush));
    EXPECT_EQ(q->GetPenWidth(), row.width);
  }
}

TEST_F(ViewDrawingTest, ARoundedFrameShrinksItsRadiusToFitTheView) {
  q->SetSize(12, 8);
  q->SetFrameStyle(ZView::kFrameRounded);
  // A radius of 10 does not fit into 12 x 8. Half the shorter side, 8 / 2 = 4, is used, which puts
  // the corner centres at x = 4 and x = 12 - 4 = 8, all at y = 4.
  q->SetFrameRadius(10);
  q->SetFrameWidth(1);
  q->SetDrawingContext(context);
  q->DrawBackground(ZRect(0, 0, 12, 8));
  const std::vector<std::string> arcs = context->Only("Arc");
  ASSERT_EQ(arcs.size(), 8u);  // once to fill, once to stroke
  EXPECT_EQ(std::vector<std::string>(arcs.begin(), arcs.begin() + 4),
            (std::vector<std::string>{"Arc 4,4 r4 from 180 by 90", "Arc 8,4 r4 from 270 by 90",
                                      "Arc 8,4 r4 from 0 by 90", "Arc 4,4 r4 from 90 by 90"}));
}

TEST_F(ViewDrawingTest, AShaderIsRenderedOnceIntoABitmapThatStaysAfterAResize) {
  boost::shared_ptr<ZView> shaded(new ZView(
      ParseXML("<view name=\"shaded\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"40\" height=\"20\" />\n"
               "<bgbitmap shader=\"ZNyquistBkgdShader\" />\n</view>\n"),
      &app));
  root->AddSubview(shaded, false);
  Paint(ZRect(0, 0, 200, 100));
  // Kept to compare addresses later: the same pointer after the resize means the bitmap was not
  // made again, so it still measures 40 x 20 while the view is 80 x 30.
  ZBitmap* made = shaded->GetBackgroundBitmap();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetWidth(), 40);
  EXPECT_EQ(made->GetHeight(), 20);
  shaded->SetSize(80, 30);
  Paint(ZRect(0, 0, 200, 100));
  EXPECT_EQ(shaded->GetBackgroundBitmap(), made);
  EXPECT_EQ(made->GetWidth(), 40);
}

TEST_F(ViewDrawingTest, AnUnknownShaderRaisesOnceAndLeavesAnEmptyBitmap) {
  boost::shared_ptr<ZView> shaded(new ZView(
      ParseXML("<view name=\"shaded\">\n<rect name=\"bounds\" left=\"0\" top=\"0\" width=\"40\" height=\"20\" />\n"
               "<bgbitmap shader=\"NoSuchShader\" />\n</view>\n"),
      &app));
  shaded->SetDrawingContext(context);
  // The bitmap is already in place when the exception leaves. Its presence keeps the second
  // DrawBackground from trying the shader again, so a bad name does not raise on each repaint.
  EXPECT_THROW(shaded->DrawBackground(ZRect(0, 0, 40, 20)), ZException);
  ASSERT_NE(shaded->GetBackgroundBitmap(), nullptr);
  EXPECT_NO_THROW(shaded->DrawBackground(ZRect(0, 0, 40, 20)));
}

// --- The view's own drawing operations

// Records the path, line, text and state calls a view hands its context as well.
class OperationRecorder : public RecordingContext {
 public:
  using RecordingContext::DrawLine;
  // Overriding one DrawLine hides any other overloads of the base by name, which is why the using
  // declaration stands above. ZRect serves here only to print the four numbers; they are two
  // points, not a rectangle.
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    calls.push_back("Line " + RectText(ZRect(x1, y1, x2, y2)));
  }
  void FrameRect(const ZRect& r) override { calls.push_back("FrameRect " + RectText(r)); }
  void MoveTo(const ZPoint& p) override { calls.push_back("MoveTo " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void LineTo(const ZPoint& from, const ZPoint& to) override {
    calls.push_back("LineTo " + std::to_string(from.x) + "," + std::to_string(from.y) + " " + std::to_string(to.x) +
                    "," + std::to_string(to.y));
  }
  void DrawText(const ZString& text, const ZRect& r, bool flag, int32_t alignment, bool wrap) override {
    calls.push_back("Text " + text.ToStdString() + " in " + RectText(r) + " flag " + std::to_string(flag) + " align " +
                    std::to_string(alignment) + " wrap " + std::to_string(wrap));
  }
  // Unlike the other overrides here, this one also runs a base version, so the context takes the
  // font and the caller gets its status.
  OSStatus SetFont(const boost::shared_ptr<ZFont>& font) override {
    calls.push_back("Font " + font->GetTypeface().ToStdString() + " " + std::to_string(font->GetHeight()));
    return ZDrawingContext::SetFont(font);
  }
  void SetLineCap(bool round, bool roundToo) override {
    calls.push_back("LineCap " + std::to_string(round) + "," + std::to_string(roundToo));
  }
  void SetContextFlag(bool flag) override { calls.push_back("ContextFlag " + std::to_string(flag)); }
  void SetTruncateText(bool truncate) override { calls.push_back("Truncate " + std::to_string(truncate)); }
};

// The window's context is shared by all its views: a call that paints sets the view's pen (colour
// and width) or brush on it first, so it never depends on what the view drawn before left there.
TEST_F(ViewDrawingTest, EachDrawingOperationHandsItsArgumentsOnAfterThePenOrBrushItUses) {
  boost::shared_ptr<OperationRecorder> recorder(new OperationRecorder);
  q->SetDrawingContext(recorder);
  q->SetPenColor(kRed);
  q->SetPenWidth(3);
  q->SetBrushColor(kBlue);
  // The order is part of the check: colour first, then width, then the operation itself.
  const std::string pen[] = {"Pen colour 255,0,0,255", "Line width 3"};
  const std::string brush = "Fill colour 0,0,255,255";
  struct Row {
    const char* call;
    std::function<void(ZView&)> draw;
    std::vector<std::string> records;
  } rows[] = {
      {"DrawLine", [](ZView& v) { v.DrawLine(1, 2, 3, 4); }, {pen[0], pen[1], "Line 1,2,3,4"}},
      {"FrameRect", [](ZView& v) { v.FrameRect(ZRect(1, 2, 3, 4)); }, {pen[0], pen[1], "FrameRect 1,2,3,4"}},
      {"FillRect", [](ZView& v) { v.FillRect(ZRect(1, 2, 3, 4)); }, {brush, "FillRect 1,2,3,4"}},
      {"DrawText",
       [](ZView& v) { v.DrawText(ZString("Hi"), ZRect(0, 0, 40, 20), true, kZTextRight, false); },
       {"Font Arial 12", pen[0], pen[1], "Text Hi in 0,0,40,20 flag 1 align 2 wrap 0"}},
      {"PathMoveTo", [](ZView& v) { v.PathMoveTo(ZPoint(1, 2)); }, {"MoveTo 1,2"}},
      {"PathLineTo", [](ZView& v) { v.PathLineTo(ZPoint(1, 2), ZPoint(5, 6)); }, {"LineTo 1,2 5,6"}},
      {"AddArc", [](ZView& v) { v.AddArc(ZPoint(5, 6), 4, 90, 180); }, {"Arc 5,6 r4 from 90 by 180"}},
      {"StrokePath", [](ZView& v) { v.StrokePath(); }, {pen[0], pen[1], "StrokePath"}},
      {"FillPath", [](ZView& v) { v.FillPath(); }, {brush, "FillPath"}},
      {"SetLineCap", [](ZView& v) { v.SetLineCap(false, true); }, {"LineCap 0,1"}},
      {"SetContextFlag", [](ZView& v) { v.SetContextFlag(true); }, {"ContextFlag 1"}},
      {"SetTextTruncation", [](ZView& v) { v.SetTextTruncation(true); }, {"Truncate 1"}},
      {"Translate", [](ZView& v) { v.Translate(ZPoint(7, 8)); }, {"Translate 7,8"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    // With the list emptied for each row, a repeated pen line shows that the view sets its pen
    // again even when the call before it used the same one.
    recorder->calls.clear();
    row.draw(*q);
    EXPECT_EQ(recorder->calls, row.records);
  }
  EXPECT_EQ(Raised([&] { q->InvertRect(ZRect(0, 0, 5, 5)); }), "-2 Implement Me! ZDrawingContenxt::InvertRect()");
}

// Draws a stroke, then changes its pen and strokes again.
class RepenningView : public ZView {
 public:
  RepenningView(ViewApp* app) : ZView("repenning", ZRect(0, 0, 40, 30), app, 0) {}
  void Draw(const ZRect&) override {
    // Uses the pen the view had when the pass began: blue with width 2 in the first pass, red with
    // width 5 in the second.
    StrokePath();
    SetPenColor(kRed);
    SetPenWidth(5);
    StrokePath();
  }
};

// A pen set while drawing is the view's own from then on: the next pass begins with it.
TEST_F(ViewDrawingTest, APenSetWhileDrawingStaysOnTheViewAndBeginsTheNextPass) {
  boost::shared_ptr<RepenningView> view(new RepenningView(&app));
  view->SetPenColor(kBlue);
  view->SetPenWidth(2);
  root->AddSubview(view, false);
  Paint(ZRect(0, 0, 200, 100));
  // The comparison is with all pen lines in the pass, so it also shows that p, c and q set no pen
  // while they paint.
  EXPECT_EQ(context->Only("Pen colour"), (std::vector<std::string>{"Pen colour 0,0,255,255", "Pen colour 255,0,0,255"}));
  EXPECT_EQ(ColorText(view->GetPenColor()), ColorText(kRed));
  EXPECT_EQ(view->GetPenWidth(), 5);
  view->Invalidate();
  Paint(ZRect(0, 0, 200, 100));
  EXPECT_EQ(context->Only("Pen colour"), (std::vector<std::string>{"Pen colour 255,0,0,255", "Pen colour 255,0,0,255"}));
  EXPECT_EQ(context->Only("Line width"), (std::vector<std::string>{"Line width 5", "Line width 5"}));
}

// --- Pixels

class ViewPixelTest : public DrawingTest {
 protected:
  // The canvas has the window's size, so a pixel's place on it is its place in the window. Here
  // the views are attached while the root is still empty; the tests add theirs to it afterwards.
  ViewPixelTest() : window(MakeWindow(app, "", 100, 80)), canvas(MakeCanvas(100, 80)) {
    Watch(canvas->GetCGContext(), "window");
    window->AttachViews();
  }

  ViewApp app;
  boost::shared_ptr<ZWindow> window;
  boost::shared_ptr<ZBitmap> canvas;
};

TEST_F(ViewPixelTest, ABitmapBackgroundShowsTheBitmapOnlyUnlessTheFrameIsAnOutline) {
  struct Row {
    int32_t style;
    Pixel edge;
  } rows[] = {
      {ZView::kFrameRect, {0, 0, 255, 255}},
      {ZView::kFrameRounded, {0, 0, 255, 255}},
      {ZView::kFrameDebug, {0, 0, 255, 255}},
      {ZView::kFrameOutline, {255, 0, 0, 255}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.style);
    boost::shared_ptr<ZView> view(new ZView("v", ZRect(20, 20, 80, 60), &app, 0));
    view->SetDrawBackground(true);
    // At 60 x 40 the bitmap matches the view exactly and covers it to the edge. A frame painted
    // before the bitmap is hidden by it, and one that shows must come after.
    view->SetBackgroundBitmap(SolidBitmap(60, 40, kBlue));
    view->SetBackgroundStyle(ZView::kBackgroundStretch);
    view->SetFrameStyle(row.style);
    view->SetFrameStrokeColor(kRed);
    view->SetFrameFillColor(kGreen);
    view->SetFrameWidth(2);
    window->GetRootView()->AddSubview(view, false);
    PaintInto(*window, canvas, ZRect(0, 0, 100, 80));
    EXPECT_EQ(PixelAt(*canvas, 50, 40), (Pixel{0, 0, 255, 255}));
    // The point (20, 40) lies on the view's left edge, within the stroke of width 2. Only the
    // outline leaves red there; the green fill shows in no row.
    EXPECT_EQ(PixelAt(*canvas, 20, 40), row.edge);
    EXPECT_EQ(PixelAt(*canvas, 10, 10), (Pixel{0, 0, 0, 0}));  // outside the view
    window->GetRootView()->RemoveSubview(view);
  }
}

TEST_F(ViewPixelTest, ColourAndFramesPaintWhereTheViewLies) {
  boost::shared_ptr<ZView> coloured(new ZView("coloured", ZRect(0, 0, 50, 40), &app, 0));
  coloured->SetDrawBackground(true);
  coloured->SetBackgroundColor(kGrey);
  boost::shared_ptr<ZView> framed(new ZView("framed", ZRect(10, 10, 40, 30), &app, 0));
  framed->SetDrawBackground(true);
  framed->SetFrameStyle(ZView::kFrameRect);
  framed->SetFrameStrokeColor(kRed);
  framed->SetFrameFillColor(kGreen);
  framed->SetFrameWidth(2);
  // The parent lies at (0, 0), so the child's coordinates are the canvas's too. The points below
  // are the parent beside the child, the child's middle, its left edge with the stroke, and a
  // place outside both that stays transparent.
  coloured->AddSubview(framed, false);
  window->GetRootView()->AddSubview(coloured, false);
  PaintInto(*window, canvas, ZRect(0, 0, 100, 80));
  EXPECT_EQ(PixelAt(*canvas, 5, 5), (Pixel{128, 128, 128, 255}));
  EXPECT_EQ(PixelAt(*canvas, 25, 20), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(*canvas, 10, 20), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(*canvas, 60, 50), (Pixel{0, 0, 0, 0}));
}

}  // namespace
