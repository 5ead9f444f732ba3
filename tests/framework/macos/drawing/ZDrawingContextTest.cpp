// ZDrawingContext over bitmaps and ports: what reaches Quartz (recorded calls) and what lands on
// the pixels (y down after the flip), text lines, truncation and measuring, bitmaps drawn whole
// and in part. Pictures of failed tests are kept under the build folder.
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "TestSupport.h"
#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZFont.h"
#include "ZXMLElement.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/QuickDraw.h"
#include "quartz/PaintRecorder.h"

using tarvo::ZBitmap;
using tarvo::ZColor;
using tarvo::ZDrawingContext;
using tarvo::ZFont;
using tarvo::ZPoint;
using tarvo::ZRect;
using tarvo::ZString;
using tarvo::ZXMLElement;
using tarvo::test::Pixel;
using tarvo::test::PixelAt;

namespace {

const ZColor kBlack{0, 0, 0, 255};
const ZColor kRed{255, 0, 0, 255};
const Pixel kClearPixel{0, 0, 0, 0};
const Pixel kRedPixel{255, 0, 0, 255};

struct QuartzPoint {
  float x, y;
  bool operator==(const QuartzPoint& o) const { return x == o.x && y == o.y; }
};
std::ostream& operator<<(std::ostream& out, const QuartzPoint& p) { return out << "(" << p.x << ", " << p.y << ")"; }

// The end points of a recorded path (a curve by its end point), closes left out.
std::vector<QuartzPoint> EndsOf(const quartz::PaintRecord& record) {
  std::vector<QuartzPoint> ends;
  for (const CGPath::Element& e : record.path) {
    if (e.type == kCGPathElementCloseSubpath) continue;
    const CGPoint p = e.points[e.type == kCGPathElementAddCurveToPoint ? 2 : 0];
    ends.push_back(QuartzPoint{p.x, p.y});
  }
  return ends;
}

// The ink of a canvas: its bounding box in pixels, (0, 0, 0, 0) for none.
ZRect InkOf(const ZBitmap& bitmap) {
  ZRect ink(bitmap.GetWidth(), bitmap.GetHeight(), 0, 0);
  for (int y = 0; y < bitmap.GetHeight(); ++y)
    for (int x = 0; x < bitmap.GetWidth(); ++x)
      if (PixelAt(bitmap, x, y).a > 0) {
        ink.left = std::min(ink.left, x), ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x + 1), ink.bottom = std::max(ink.bottom, y + 1);
      }
  return ink.right == 0 ? ZRect() : ink;
}

class ZDrawingContextTest : public tarvo::test::DrawingTest {};

TEST_F(ZDrawingContextTest, PositionsReachQuartzWithYNegatedAndRectanglesFromTheirBottomLeft) {
  struct Row {
    const char* call;
    void (*draw)(ZDrawingContext&);
    const char* operation;
    std::vector<QuartzPoint> ends;
  } rows[] = {
      {"DrawLine", [](ZDrawingContext& dc) { dc.DrawLine(ZPoint(0, 0), ZPoint(10, 5)); }, "stroke",
       {{0, 0}, {10, -5}}},
      {"FillRect", [](ZDrawingContext& dc) { dc.FillRect(ZRect(2, 3, 12, 8)); }, "fillrect",
       {{2, -8}, {12, -8}, {12, -3}, {2, -3}}},
      {"FrameRect", [](ZDrawingContext& dc) { dc.FrameRect(ZRect(2, 3, 12, 8)); }, "strokerect",
       {{2, -8}, {12, -8}, {12, -3}, {2, -3}}},
      {"ClipToRectShiftedUp", [](ZDrawingContext& dc) { dc.ClipToRectShiftedUp(ZRect(2, 3, 12, 8)); }, "cliprect",
       {{2, -7}, {12, -7}, {12, -2}, {2, -2}}},
      {"CrossRect", [](ZDrawingContext& dc) { dc.CrossRect(ZRect(1, 2, 5, 6)); }, "stroke", {{5, -2}, {1, -6}}},
      // LineTo runs from the current point; its first point is not where the line starts.
      {"LineTo",
       [](ZDrawingContext& dc) {
         dc.BeginPath();
         dc.MoveTo(ZPoint(0, 0));
         dc.LineTo(ZPoint(7, 7), ZPoint(10, 5));
         dc.StrokePath();
       },
       "stroke",
       {{0, 0}, {10, -5}}},
  };
  for (const Row& row : rows) {
    ZBitmap& canvas = Canvas(20, 20);
    quartz::SetRecording(canvas.GetCGContext(), true);
    row.draw(canvas);
    const std::vector<quartz::PaintRecord> records = quartz::Records(canvas.GetCGContext());
    ASSERT_FALSE(records.empty()) << row.call;
    EXPECT_EQ(records.back().operation, row.operation) << row.call;
    EXPECT_EQ(EndsOf(records.back()), row.ends) << row.call;
  }
}

TEST_F(ZDrawingContextTest, AFilledRectangleCoversExactlyItsPixelsWithoutItsRightAndBottomEdges) {
  ZBitmap& canvas = Canvas(16, 12);
  canvas.SetFillColor(kRed);
  canvas.FillRect(ZRect(2, 3, 12, 8));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 2 && x < 12 && y >= 3 && y < 8;
      ASSERT_EQ(PixelAt(canvas, x, y), inside ? kRedPixel : kClearPixel) << x << ", " << y;
    }
}

TEST_F(ZDrawingContextTest, ALineRunsDownwardsOnTheSurfaceAsYGrows) {
  ZBitmap& canvas = Canvas(12, 12);
  canvas.SetForeColor(kBlack);
  canvas.SetLineWidth(1);
  canvas.DrawLine(0, 0, 10, 5);
  EXPECT_EQ(InkOf(canvas).top, 0);
  EXPECT_GE(InkOf(canvas).bottom, 5);
  EXPECT_LE(InkOf(canvas).bottom, 7);
  EXPECT_GT(PixelAt(canvas, 6, 3).a, 0);
  EXPECT_EQ(PixelAt(canvas, 6, 8).a, 0);
}

TEST_F(ZDrawingContextTest, EitherLineCapFlagGivesRoundCapsPastALinesEndsAndNeitherButtCaps) {
  const struct Row {
    bool first, second;
    int32_t left, right;  // the ink's columns, end excluded
  } rows[] = {{true, false, 6, 34}, {false, true, 6, 34}, {true, true, 6, 34}, {false, false, 10, 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.first) + " " + std::to_string(row.second));
    ZBitmap& canvas = Canvas(40, 20);
    canvas.SetForeColor(kBlack);
    canvas.SetAntialias(false);
    canvas.SetLineWidth(8);
    canvas.SetLineCap(row.first, row.second);
    canvas.DrawLine(10, 10, 30, 10);
    EXPECT_EQ(InkOf(canvas).left, row.left);
    EXPECT_EQ(InkOf(canvas).right, row.right);
  }
}

// The context flag and DrawText's flag are taken and ignored: the same drawing with either value
// lands on the same pixels.
TEST_F(ZDrawingContextTest, TheContextFlagAndTheTextFlagLeaveThePixelsAsTheyAre) {
  const struct Row {
    const char* call;
    void (*draw)(ZDrawingContext&, bool);
  } rows[] = {
      {"SetContextFlag",
       [](ZDrawingContext& dc, bool flag) {
         dc.SetContextFlag(flag);
         dc.SetForeColor(kBlack);
         dc.SetLineWidth(3);
         dc.DrawLine(2, 2, 40, 18);
         dc.DrawText(ZString("Flag"), ZRect(2, 2, 60, 20), false, tarvo::kZTextLeft, false);
       }},
      {"DrawText", [](ZDrawingContext& dc, bool flag) {
         dc.SetForeColor(kBlack);
         dc.DrawText(ZString("Flag set or not"), ZRect(2, 2, 60, 20), flag, tarvo::kZTextCentre, true);
       }},
  };
  for (const Row& row : rows) {
    ZBitmap& cleared = Canvas(64, 24);
    ZBitmap& set = Canvas(64, 24);
    row.draw(cleared, false);
    row.draw(set, true);
    int differing = 0, inked = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 64; ++x) {
        differing += !(PixelAt(cleared, x, y) == PixelAt(set, x, y));
        inked += PixelAt(set, x, y).a > 0;
      }
    EXPECT_GT(inked, 20) << row.call;
    EXPECT_EQ(differing, 0) << row.call;
  }
}

TEST_F(ZDrawingContextTest, LineWidthsAreDividedByTheLargerRecordedScale) {
  ZBitmap& canvas = Canvas(40, 40);
  canvas.SetForeColor(kBlack);
  canvas.SetAntialias(false);
  canvas.Scale(2, 4);
  canvas.SetLineWidth(3);  // 0.75 units, 3 pixels tall at a vertical scale of 4
  canvas.DrawLine(1, 4, 8, 4);
  int rows = 0;
  for (int y = 0; y < 40; ++y) rows += PixelAt(canvas, 8, y).a > 0;
  EXPECT_EQ(rows, 3);
  canvas.ResetTransform();
  canvas.FlipOrigin();
  canvas.SetLineWidth(3);
  canvas.DrawLine(30, 0, 30, 40);
  int columns = 0;
  for (int x = 20; x < 40; ++x) columns += PixelAt(canvas, x, 20).a > 0;
  EXPECT_EQ(columns, 3);
}

TEST_F(ZDrawingContextTest, AddArcTurnsClockwiseOnTheScreenFromItsStartAngle) {
  // Centre (20, 20), radius 10; the point of the arc's middle must be inked, the mirror image not.
  struct Row {
    int start, sweep;
    ZPoint middle, mirror;
  } rows[] = {
      {0, 90, {27, 27}, {27, 13}},     // right, then down
      {90, 90, {13, 27}, {27, 27}},    // down, then left
      {180, 90, {13, 13}, {13, 27}},   // left, then up
      {-90, 90, {27, 13}, {13, 13}},   // up, then right
      {0, -90, {13, 27}, {27, 13}},    // still clockwise: three quarters, open at the upper right
  };
  for (const Row& row : rows) {
    ZBitmap& canvas = Canvas(40, 40);
    canvas.SetForeColor(kBlack);
    canvas.SetLineWidth(2);
    canvas.BeginPath();
    canvas.AddArc(ZPoint(20, 20), 10, row.start, row.sweep);
    canvas.StrokePath();
    EXPECT_GT(PixelAt(canvas, row.middle.x, row.middle.y).a, 0) << row.start << " " << row.sweep;
    EXPECT_EQ(PixelAt(canvas, row.mirror.x, row.mirror.y).a, 0) << row.start << " " << row.sweep;
  }
  // In Quartz (y up): from angle 0 to -pi/2, clockwise, so the arc ends below the centre.
  ZBitmap& canvas = Canvas(40, 40);
  quartz::SetRecording(canvas.GetCGContext(), true);
  canvas.BeginPath();
  canvas.AddArc(ZPoint(20, 20), 10, 0, 90);
  canvas.StrokePath();
  const std::vector<QuartzPoint> ends = EndsOf(quartz::Records(canvas.GetCGContext()).back());
  ASSERT_GE(ends.size(), 2u);
  EXPECT_NEAR(ends.front().x, 30, 1e-3);
  EXPECT_NEAR(ends.front().y, -20, 1e-3);
  EXPECT_NEAR(ends.back().x, 20, 1e-3);
  EXPECT_NEAR(ends.back().y, -30, 1e-3);
}

TEST_F(ZDrawingContextTest, PathsFillEvenOddAndClipWithTheirWholeArea) {
  tarvo::ZPath frame;
  frame.AddRect(ZRect(2, 2, 18, 18));
  frame.AddRect(ZRect(6, 6, 14, 14));
  ZBitmap& filled = Canvas(20, 20);
  filled.SetFillColor(kRed);
  filled.BeginPath();
  filled.AddPath(frame);
  filled.FillPath();
  EXPECT_EQ(PixelAt(filled, 3, 3), kRedPixel);
  EXPECT_EQ(PixelAt(filled, 10, 10), kClearPixel);  // the inner square is a hole
  ZBitmap& clipped = Canvas(20, 20);
  clipped.SetFillColor(kRed);
  clipped.ClipToPath(frame);
  clipped.FillRect(ZRect(0, 0, 20, 20));
  EXPECT_EQ(PixelAt(clipped, 3, 3), kRedPixel);
  EXPECT_EQ(PixelAt(clipped, 10, 10), kRedPixel);  // non-zero winding: both squares wind alike
  EXPECT_EQ(PixelAt(clipped, 1, 1), kClearPixel);
}

TEST_F(ZDrawingContextTest, RotateAboutTurnsTheDrawingClockwiseAboutThePoint) {
  ZBitmap& canvas = Canvas(30, 30);
  canvas.SetFillColor(kRed);
  canvas.RotateAbout(ZPoint(15, 15), 90);
  canvas.FillRect(ZRect(15, 14, 25, 16));  // a bar to the right of the centre, turned to point down
  EXPECT_EQ(PixelAt(canvas, 15, 22), kRedPixel);
  EXPECT_EQ(PixelAt(canvas, 22, 15).a, 0);
}

TEST_F(ZDrawingContextTest, TextWithoutWrapIsOneLineEvenWhenWiderThanItsRectangle) {
  ZBitmap& canvas = Canvas(300, 60);
  canvas.SetForeColor(kBlack);
  const ZString text("A rather long label that does not fit");
  const ZRect box(10, 10, 60, 50);
  canvas.DrawText(text, box, false, tarvo::kZTextLeft, false);
  const ZRect ink = InkOf(canvas);
  EXPECT_GE(ink.top, 10);
  EXPECT_LT(ink.bottom, 10 + 17);  // one line of a 12-point face
  EXPECT_GT(ink.right, 200);       // past the rectangle's right edge
  EXPECT_GE(ink.left, 10);
}

TEST_F(ZDrawingContextTest, WrappedLinesFollowOneAnotherOneLineHeightApart) {
  ZBitmap& canvas = Canvas(120, 80);
  canvas.SetForeColor(kBlack);
  const ZString line("Hxxxxx");
  const int32_t width = canvas.GetTextWidth(line) + 4;
  const ZRect box(0, 0, width, 80);
  const int32_t lineHeight = canvas.MeasureWrappedText(ZString("H"), box, tarvo::kZTextLeft).bottom;
  canvas.DrawText(ZString("Hxxxxx Hxxxxx Hxxxxx"), box, false, tarvo::kZTextLeft, true);
  // Each line's capital stands on its baseline; the baselines are a line height apart.
  int first = -1, second = -1;
  for (int y = 0; y < 80; ++y) {
    if (PixelAt(canvas, 1, y).a > 128 && (y + 1 == 80 || PixelAt(canvas, 1, y + 1).a <= 128)) {
      if (first < 0) first = y;
      else if (second < 0) second = y;
    }
  }
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_NEAR(second - first, lineHeight, 1);
  EXPECT_LT(InkOf(canvas).bottom, 3 * lineHeight + 2);
}

// Mended fault: the truncation used to be measured with the port's theme font, so a text in a
// larger font ran past its rectangle; it is now measured with the font it is drawn in.
TEST_F(ZDrawingContextTest, ATruncatedTextEndsInAnEllipsisWithinItsWidthInTheContextsFont) {
  ZBitmap& canvas = Canvas(200, 40);
  canvas.SetForeColor(kBlack);
  canvas.SetFont(boost::shared_ptr<ZFont>(new ZFont("Arial", 20, true)));
  canvas.SetTruncateText(true);
  const ZRect box(10, 5, 130, 35);
  canvas.DrawText(ZString("Truncated at the end of its box"), box, false, tarvo::kZTextLeft, false);
  const ZRect ink = InkOf(canvas);
  EXPECT_LE(ink.right, box.right);
  EXPECT_GT(ink.right, box.right - 30);
  // The last glyph is the ellipsis: its ink lies only in the lowest rows of the line.
  int top = 40;
  for (int y = 0; y < 40; ++y)
    for (int x = ink.right - 4; x < ink.right; ++x)
      if (PixelAt(canvas, x, y).a > 0) top = std::min(top, y);
  EXPECT_GT(top, ink.bottom - 5);
}

TEST_F(ZDrawingContextTest, MeasuringAWrappedTextCountsLinesNotAlignment) {
  ZBitmap& canvas = Canvas(10, 10);
  const ZRect box(5, 7, 305, 100);
  const ZRect one = canvas.MeasureWrappedText(ZString("no soft breaks here"), box, tarvo::kZTextLeft);
  EXPECT_EQ(one.left, 5);
  EXPECT_EQ(one.top, 7);
  EXPECT_EQ(one.right, 305);
  const int32_t line = one.bottom - one.top;
  EXPECT_GT(line, 10);
  EXPECT_LT(line, 20);
  for (int32_t alignment : {0, 1, 2, 3, 7})
    EXPECT_EQ(canvas.MeasureWrappedText(ZString("no soft breaks here"), box, alignment), one) << alignment;
  EXPECT_EQ(canvas.MeasureWrappedText(ZString("two\nlines"), box, tarvo::kZTextRight).bottom, 7 + 2 * line);
}

TEST_F(ZDrawingContextTest, TextMeasuresAreInkAndANullTextMeasuresNothing) {
  ZBitmap& canvas = Canvas(10, 10);
  EXPECT_EQ(canvas.GetTextWidth(ZString()), 0);
  EXPECT_EQ(canvas.GetTextHeight(ZString()), 0);
  EXPECT_EQ(canvas.GetTextWidth(ZString("")), 0);
  EXPECT_GT(canvas.GetTextWidth(ZString("Hello")), 20);
  // Ink height: a lower-case x is shorter than a capital with a descender below it.
  EXPECT_LT(canvas.GetTextHeight(ZString("x")), canvas.GetTextHeight(ZString("Hg")));
  canvas.SetFont(boost::shared_ptr<ZFont>(new ZFont("Arial", 24, false)));
  EXPECT_GT(canvas.GetTextWidth(ZString("Hello")), 50);
}

TEST_F(ZDrawingContextTest, AFontWithoutHeightLeavesTheSizeAsItWas) {
  ZBitmap& canvas = Canvas(10, 10);
  const int32_t before = canvas.GetTextWidth(ZString("Hello"));
  boost::shared_ptr<ZXMLElement> element(new ZXMLElement("font"));
  element->SetAttribute("typeface", "Arial");
  boost::shared_ptr<ZFont> font(ZFont::CreateFromXML(element));
  EXPECT_EQ(font->GetHeight(), -1);
  EXPECT_EQ(font->GetTypeface(), ZString("Arial"));
  EXPECT_FALSE(font->IsBold());
  EXPECT_NE(canvas.SetFont(font), noErr);
  EXPECT_EQ(canvas.GetFont(), font);
  EXPECT_NEAR(canvas.GetTextWidth(ZString("Hello")), before, before / 4);
}

TEST(ZFont, TheDefaultAndXMLFontsHaveTheirTypefaceHeightAndPlainStyle) {
  boost::shared_ptr<ZFont> standard(ZFont::CreateDefault());
  EXPECT_EQ(standard->GetTypeface(), ZString("Arial"));
  EXPECT_EQ(standard->GetHeight(), 12);
  EXPECT_FALSE(standard->IsBold() || standard->GetStyleFlag2() || standard->GetStyleFlag3());
  boost::shared_ptr<ZXMLElement> element(new ZXMLElement("font"));
  element->SetAttribute("height", "14");
  boost::shared_ptr<ZFont> fromXML(ZFont::CreateFromXML(element));
  EXPECT_EQ(fromXML->GetHeight(), 14);
  EXPECT_EQ(fromXML->GetTypeface(), ZString("Arial"));  // no typeface: the default one
  fromXML->SetBold(true);
  fromXML->SetHeight(9);
  EXPECT_TRUE(fromXML->IsBold());
  EXPECT_EQ(fromXML->GetHeight(), 9);
}

TEST_F(ZDrawingContextTest, BoundsComeFromThePortAndAContextWithoutOneHasNone) {
  ZDrawingContext none;
  EXPECT_EQ(none.GetBounds(), ZRect(0, 0, 0, 0));
  EXPECT_EQ(none.GetPort(), nullptr);
  EXPECT_EQ(none.GetCGContext(), nullptr);
  none.FillRect(ZRect(0, 0, 5, 5));  // no Quartz context: nothing happens
  none.DrawText(ZString("x"), ZRect(0, 0, 5, 5), false, 0, true);
  EXPECT_EQ(none.EndCGContext(), paramErr);
  EXPECT_EQ(Canvas(10, 4).GetBounds(), ZRect(0, 0, 10, 4));
}

TEST_F(ZDrawingContextTest, APassOverAPortDrawsBetweenBeginAndEndOnly) {
  CGrafPtr port = carbon::CreatePort(Rect{0, 0, 20, 30});
  ZDrawingContext dc(port);
  EXPECT_EQ(dc.GetBounds(), ZRect(0, 0, 30, 20));
  dc.SetFillColor(kRed);
  dc.FillRect(ZRect(0, 0, 30, 20));  // before the pass: no context
  uint8_t rgba[4];
  carbon::GetPortPixel(port, 5, 5, rgba);
  EXPECT_EQ(rgba[3], 0);
  dc.BeginCGContext();
  dc.FlipOrigin();
  dc.SetFillColor(kRed);  // each pass has a fresh Quartz state
  dc.FillRect(ZRect(2, 3, 4, 5));
  carbon::GetPortPixel(port, 2, 3, rgba);
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[3], 255);
  carbon::GetPortPixel(port, 4, 5, rgba);
  EXPECT_EQ(rgba[3], 0);
  tarvo::test::KeepPictureIfFailed(dc.GetCGContext(), "port");
  EXPECT_EQ(dc.EndCGContext(), noErr);
  EXPECT_EQ(dc.GetCGContext(), nullptr);
  carbon::DisposePort(port);
}

TEST_F(ZDrawingContextTest, UnimplementedOperationsRaiseMinusTwo) {
  ZBitmap& canvas = Canvas(4, 4);
  EXPECT_EQ(tarvo::test::Raised([&] { canvas.InvertRect(ZRect(0, 0, 1, 1)); }),
            "-2 Implement Me! ZDrawingContenxt::InvertRect()");
  EXPECT_EQ(tarvo::test::Raised([&] { canvas.SetZDC(); }), "-2 Implement ZDrawingContext::SetZDC");
  EXPECT_FALSE(canvas.ReservedQuery());
}

// A 4 x 3 bitmap: top row red, the others blue.
boost::shared_ptr<ZBitmap> Sample() {
  boost::shared_ptr<ZBitmap> sample(new ZBitmap(4, 3, static_cast<ZDrawingContext*>(nullptr), true, false));
  sample->SetFillColor(ZColor{0, 0, 255, 255});
  sample->FillRect(ZRect(0, 0, 4, 3));
  sample->SetFillColor(kRed);
  sample->FillRect(ZRect(0, 0, 4, 1));
  return sample;
}

TEST_F(ZDrawingContextTest, ABitmapIsDrawnUprightWithItsTopLeftAtThePoint) {
  boost::shared_ptr<ZBitmap> sample = Sample();
  ZBitmap& canvas = Canvas(12, 12);
  canvas.DrawBitmap(*sample, ZPoint(5, 6), 1.0f);
  EXPECT_EQ(PixelAt(canvas, 5, 6), kRedPixel);
  EXPECT_EQ(PixelAt(canvas, 8, 6), kRedPixel);
  EXPECT_EQ(PixelAt(canvas, 5, 8), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(canvas, 5, 9), kClearPixel);
  EXPECT_EQ(PixelAt(canvas, 9, 6), kClearPixel);
  canvas.DrawBitmap(*sample, 0, 0, 0.5f);
  EXPECT_EQ(PixelAt(canvas, 0, 0), (Pixel{128, 0, 0, 128}));
}

// A bitmap is drawn from one image of its pixels while they stay as they are; painting into it,
// drawing another bitmap or itself into it, or pixels written before its first draw all show in
// the next draw, whole or in part.
TEST_F(ZDrawingContextTest, ABitmapDrawnAgainShowsWhatWasPaintedIntoItSince) {
  boost::shared_ptr<ZBitmap> sample = Sample();
  ZBitmap& canvas = Canvas(8, 4);
  canvas.DrawBitmap(*sample, 0, 0, 1.0f);
  EXPECT_EQ(PixelAt(canvas, 0, 0), kRedPixel);
  const CGImageRef first = sample->GetImage();
  EXPECT_EQ(sample->GetImage(), first) << "unchanged: the same image";
  sample->SetFillColor(ZColor{0, 255, 0, 255});
  sample->FillRect(ZRect(0, 0, 1, 1));
  canvas.DrawBitmap(*sample, 0, 0, 1.0f);
  EXPECT_EQ(PixelAt(canvas, 0, 0), (Pixel{0, 255, 0, 255})) << "painted since";
  EXPECT_EQ(PixelAt(canvas, 1, 0), kRedPixel);
  sample->DrawBitmap(*sample, 1, 0, 1.0f);  // itself, one pixel right: green over red at (1, 0)
  canvas.DrawBitmapPart(*sample, ZRect(0, 0, 2, 1), ZRect(4, 0, 6, 1), 1.0f);
  EXPECT_EQ(PixelAt(canvas, 5, 0), (Pixel{0, 255, 0, 255})) << "drawn into itself";
  EXPECT_EQ(PixelAt(*sample, 1, 0), (Pixel{0, 255, 0, 255}));
  // A new bitmap's pixels written straight into its buffer (as a shadow is made) show when drawn.
  ZBitmap written(2, 1, static_cast<ZDrawingContext*>(nullptr), true, false);
  uint8_t* p = written.GetPixels();
  p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
  canvas.DrawBitmap(written, 6, 3, 1.0f);
  EXPECT_EQ(PixelAt(canvas, 6, 3), (Pixel{0, 0, 255, 255}));
}

// Mended fault: a source rectangle reaching outside the bitmap used to read past its pixel buffer
// (and an empty one to build a broken image); the source is now cut to the bitmap and the
// destination scaled to match, and a source wholly outside draws nothing.
TEST_F(ZDrawingContextTest, DrawBitmapPartDrawsOnlyTheSourceInsideTheBitmapOntoItsShareOfTheDestination) {
  boost::shared_ptr<ZBitmap> sample = Sample();
  struct Row {
    const char* what;
    ZRect source, destination;
    ZRect ink;  // where the canvas gets pixels
  } rows[] = {
      {"inside, scaled twice", {0, 0, 4, 3}, {2, 2, 10, 8}, {2, 2, 10, 8}},
      {"top row only", {0, 0, 4, 1}, {0, 0, 4, 1}, {0, 0, 4, 1}},
      {"half outside on the left", {-2, 0, 4, 3}, {10, 10, 22, 13}, {14, 10, 22, 13}},
      {"below the bitmap", {0, 2, 4, 6}, {0, 0, 4, 4}, {0, 0, 4, 1}},
      {"wholly outside", {5, 0, 9, 3}, {0, 0, 4, 3}, {0, 0, 0, 0}},
      {"empty", {1, 1, 1, 3}, {0, 0, 4, 3}, {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    ZBitmap& canvas = Canvas(24, 24);
    canvas.SetAntialias(false);
    canvas.DrawBitmapPart(*sample, row.source, row.destination, 1.0f);
    EXPECT_EQ(InkOf(canvas), row.ink) << row.what;
  }
  ZBitmap& canvas = Canvas(8, 8);
  canvas.DrawBitmapPart(*sample, ZRect(0, 1, 2, 3), ZRect(0, 0, 2, 2), 1.0f);
  EXPECT_EQ(PixelAt(canvas, 0, 0), (Pixel{0, 0, 255, 255}));  // blue rows only
}

}  // namespace
