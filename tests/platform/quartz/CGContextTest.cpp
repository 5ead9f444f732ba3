// Bitmap contexts on Cairo: which layouts they take, the byte order they write, Quartz space,
// painting rules, state, images and shadings. Pictures of failed tests are kept as PNG files.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "quartz/CGContext.h"
#include "quartz/CGShading.h"

using tarvo::test::KeepPictureIfFailed;
using tarvo::test::Pixel;
using tarvo::test::PixelAt;

namespace {

// A premultiplied RGBA bitmap context over its own zeroed buffer; its picture is kept on failure.
class Surface {
 public:
  Surface(int width, int height, CGBitmapInfo info = kCGImageAlphaPremultipliedLast)
      : width(width), height(height), pixels(size_t(width) * height * 4, 0) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    context = CGBitmapContextCreate(pixels.data(), size_t(width), size_t(height), 8, size_t(width) * 4, rgb, info);
    CGColorSpaceRelease(rgb);
  }
  ~Surface() {
    KeepPictureIfFailed(context);
    CGContextRelease(context);
  }
  Pixel At(int x, int y) const { return PixelAt(pixels.data(), size_t(width) * 4, x, y); }

  int width, height;
  std::vector<uint8_t> pixels;
  CGContextRef context;
};

const Pixel kClear{0, 0, 0, 0};
const Pixel kRed{255, 0, 0, 255};

TEST(CGBitmapContext, TakesPremultipliedRGBAAndSkipFirstLayoutsOnly) {
  struct Row {
    uint32_t alphaInfo;
    bool made;
  } rows[] = {
      {kCGImageAlphaNone, false},        {kCGImageAlphaPremultipliedLast, true}, {kCGImageAlphaPremultipliedFirst, false},
      {kCGImageAlphaLast, false},        {kCGImageAlphaFirst, false},            {kCGImageAlphaNoneSkipLast, false},
      {kCGImageAlphaNoneSkipFirst, true}, {7, false},
  };
  for (const Row& row : rows) {
    Surface s(4, 4, row.alphaInfo);
    EXPECT_EQ(s.context != nullptr, row.made) << "alpha information " << row.alphaInfo;
  }
  std::vector<uint8_t> buffer(64);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  EXPECT_EQ(CGBitmapContextCreate(buffer.data(), 4, 4, 16, 16, rgb, kCGImageAlphaPremultipliedLast), nullptr);
  EXPECT_EQ(CGBitmapContextCreate(buffer.data(), 4, 4, 8, 12, rgb, kCGImageAlphaPremultipliedLast), nullptr);
  EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 16, rgb, kCGImageAlphaPremultipliedLast), nullptr);
  EXPECT_EQ(CGBitmapContextCreate(buffer.data(), 0, 4, 8, 16, rgb, kCGImageAlphaPremultipliedLast), nullptr);
  CGColorSpaceRelease(rgb);
}

TEST(CGBitmapContext, WritesPremultipliedRedGreenBlueAlphaBytesFromTheBottomLeftOrigin) {
  Surface s(4, 3);
  CGContextSetRGBFillColor(s.context, 1, 0, 0, 0.5);
  CGContextFillRect(s.context, CGRectMake(0, 0, 2, 1));  // Quartz space: the bottom row
  EXPECT_EQ(s.At(0, 2), (Pixel{128, 0, 0, 128}));
  EXPECT_EQ(s.At(1, 2), (Pixel{128, 0, 0, 128}));
  EXPECT_EQ(s.At(2, 2), kClear);
  EXPECT_EQ(s.At(0, 0), kClear);

  Surface skip(2, 1, kCGImageAlphaNoneSkipFirst);
  CGContextSetRGBFillColor(skip.context, 0, 1, 0, 1);
  CGContextFillRect(skip.context, CGRectMake(0, 0, 1, 1));
  EXPECT_EQ(skip.At(0, 0), (Pixel{255, 0, 255, 0}));  // unused byte, red, green, blue
}

TEST(CGBitmapContext, KeepsWhatTheCallerWroteIntoTheBufferBetweenCalls) {
  Surface s(8, 8);
  uint8_t* p = s.pixels.data() + (4 * 8 + 4) * 4;
  p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;  // a blue pixel at (4, 4)
  CGContextSetRGBFillColor(s.context, 1, 0, 0, 1);
  CGContextFillRect(s.context, CGRectMake(3, 3, 1, 1));  // next to it, within its painting box
  EXPECT_EQ(s.At(4, 4), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(s.At(3, 4), kRed);
}

TEST(CGBitmapContext, EvenOddFillLeavesANestedSquareEmptyWhereWindingFillsIt) {
  struct Row {
    const char* rule;
    void (*paint)(CGContextRef);
    bool innerFilled;
  } rows[] = {
      {"even-odd fill", CGContextEOFillPath, false},
      {"winding fill", CGContextFillPath, true},
      {"winding clip", [](CGContextRef c) {
         CGContextClip(c);
         CGContextFillRect(c, CGRectMake(0, 0, 12, 12));
       }, true},
      {"even-odd clip", [](CGContextRef c) {
         CGContextEOClip(c);
         CGContextFillRect(c, CGRectMake(0, 0, 12, 12));
       }, false},
  };
  for (const Row& row : rows) {
    Surface s(12, 12);
    CGContextSetShouldAntialias(s.context, false);
    CGContextSetRGBFillColor(s.context, 1, 0, 0, 1);
    CGContextAddRect(s.context, CGRectMake(1, 1, 10, 10));
    CGContextAddRect(s.context, CGRectMake(4, 4, 4, 4));
    row.paint(s.context);
    EXPECT_EQ(s.At(2, 2), kRed) << row.rule;
    EXPECT_EQ(s.At(6, 6), row.innerFilled ? kRed : kClear) << row.rule;
    EXPECT_EQ(s.At(0, 0), kClear) << row.rule;
  }
}

TEST(CGBitmapContext, GlobalAlphaAndAntialiasingShapeTheCoverage) {
  Surface s(4, 2);
  CGContextSetRGBFillColor(s.context, 1, 0, 0, 1);
  CGContextSetAlpha(s.context, 0.5);
  CGContextFillRect(s.context, CGRectMake(0, 1, 1, 1));
  EXPECT_EQ(s.At(0, 0), (Pixel{128, 0, 0, 128}));
  CGContextSetAlpha(s.context, 1);
  // Half a pixel wide: half covered with anti-aliasing, all or nothing without.
  CGContextFillRect(s.context, CGRectMake(2, 1, 0.5, 1));
  EXPECT_EQ(s.At(2, 0).a, 128);
  CGContextSetShouldAntialias(s.context, false);
  CGContextFillRect(s.context, CGRectMake(3, 0, 0.5, 1));
  EXPECT_TRUE(s.At(3, 1).a == 0 || s.At(3, 1).a == 255) << s.At(3, 1);
}

TEST(CGBitmapContext, LineCapsDecideWhetherAStrokeReachesPastItsEnds) {
  struct Row {
    CGLineCap cap;
    bool pastTheEnd;
  } rows[] = {{kCGLineCapButt, false}, {kCGLineCapRound, true}, {kCGLineCapSquare, true}};
  for (const Row& row : rows) {
    Surface s(16, 8);
    CGContextSetLineWidth(s.context, 4);
    CGContextSetLineCap(s.context, row.cap);
    CGContextSetRGBStrokeColor(s.context, 1, 0, 0, 1);
    CGContextMoveToPoint(s.context, 4, 4);
    CGContextAddLineToPoint(s.context, 12, 4);
    CGContextStrokePath(s.context);
    EXPECT_EQ(s.At(8, 3), kRed) << row.cap;
    EXPECT_EQ(s.At(2, 3).a > 0, row.pastTheEnd) << row.cap;
  }
}

// What a new context does before anything is set: Quartz's initial graphics state, read back by
// the pixels each property decides.
TEST(CGBitmapContext, ANewContextStartsInQuartzInitialGraphicsState) {
  struct Row {
    const char* property;
    void (*paint)(CGContextRef);
    CGPoint probe;      // Quartz space: the centre of the pixel looked at
    uint8_t alpha;      // what it must hold
  };
  // A line along y = 4.5 covers the pixel row 4..5 whole at width 1; Cairo's default of 2 would
  // also half-cover the rows beside it.
  void (*const lineAlongRow4)(CGContextRef) = [](CGContextRef c) {
    CGContextMoveToPoint(c, 0, 4.5f);
    CGContextAddLineToPoint(c, 16, 4.5f);
    CGContextStrokePath(c);
  };
  const Row rows[] = {
      {"line width 1", lineAlongRow4, {8.5f, 4.5f}, 255},
      {"line width 1: nothing beside the line", lineAlongRow4, {8.5f, 5.5f}, 0},
      {"butt caps: nothing past the end", [](CGContextRef c) {
         CGContextSetLineWidth(c, 4);
         CGContextMoveToPoint(c, 6, 8);
         CGContextAddLineToPoint(c, 12, 8);
         CGContextStrokePath(c);
       }, {5.5f, 8.5f}, 0},
      {"miter joins: the outer corner filled", [](CGContextRef c) {
         CGContextSetLineWidth(c, 4);
         CGContextMoveToPoint(c, 4, 8);
         CGContextAddLineToPoint(c, 10, 8);
         CGContextAddLineToPoint(c, 10, 2);
         CGContextStrokePath(c);
       }, {11.5f, 9.5f}, 255},
      // A 30 degree turn: its miter is 3.9 widths long, inside the limit of 10, so the tip is long.
      {"miter limit 10: a sharp corner keeps its tip", [](CGContextRef c) {
         CGContextSetLineWidth(c, 2);
         CGContextMoveToPoint(c, 1, 4);
         CGContextAddLineToPoint(c, 10, 4);
         CGContextAddLineToPoint(c, 10 - 9 * 0.866f, 4 + 9 * 0.5f);
         CGContextStrokePath(c);
       }, {11.5f, 3.5f}, 255},
      {"opaque black fill, global alpha 1", [](CGContextRef c) { CGContextFillRect(c, CGRectMake(2, 2, 4, 4)); },
       {3.5f, 3.5f}, 255},
      {"anti-aliasing on: a half-covered pixel is half painted", [](CGContextRef c) {
         CGContextFillRect(c, CGRectMake(2, 2, 4.5f, 4));
       }, {6.5f, 3.5f}, 128},
  };
  for (const Row& row : rows) {
    Surface s(16, 16);
    row.paint(s.context);
    const Pixel p = s.At(int(row.probe.x), 15 - int(row.probe.y));
    EXPECT_EQ(p.a, row.alpha) << row.property;
    EXPECT_EQ(p.r | p.g | p.b, 0) << row.property << ": black";
  }
}

// The framework's view coordinates on a context: y negated into Quartz and the origin moved up by
// the height (FlipOrigin), optionally scaled, as ZDrawingContext draws.
struct ViewSpace {
  bool flipped;  // view coordinates (y down); else plain Quartz space (y up)
  float scale;
};

void Line(CGContextRef c, ViewSpace space, float x1, float y1, float x2, float y2) {
  const float sign = space.flipped ? -1.0f : 1.0f;
  CGContextMoveToPoint(c, x1, sign * y1);
  CGContextAddLineToPoint(c, x2, sign * y2);
  CGContextStrokePath(c);
}

// The surface rows (from the top) or columns holding any paint along a cut through the middle.
std::vector<int> PaintedRows(const Surface& s) {
  std::vector<int> rows;
  for (int y = 0; y < s.height; ++y)
    if (s.At(s.width / 2, y).a > 0) rows.push_back(y);
  return rows;
}
std::vector<int> PaintedColumns(const Surface& s) {
  std::vector<int> columns;
  for (int x = 0; x < s.width; ++x)
    if (s.At(x, s.height / 2).a > 0) columns.push_back(x);
  return columns;
}

// Aliased, a one-unit line at an integer coordinate covers the pixel that starts there on the
// surface: row y and column x in view coordinates. Before, Cairo's rule put it one row up and one
// column left (off the surface at 0) and a new context stroked two pixels wide.
TEST(CGBitmapContext, AnAliasedLineCoversThePixelThatStartsAtItsCoordinate) {
  const ViewSpace view{true, 1}, quartzSpace{false, 1}, doubled{true, 2};
  struct Row {
    const char* name;
    ViewSpace space;
    bool horizontal;
    float at;     // y of a horizontal line, x of a vertical one, in the space's units
    float width;  // 0: the context's default
    std::vector<int> painted;  // surface rows (horizontal) or columns (vertical)
  } rows[] = {
      {"horizontal at y 0", view, true, 0, 1, {0}},
      {"horizontal at y 3", view, true, 3, 1, {3}},
      {"horizontal at the last row", view, true, 7, 1, {7}},
      {"horizontal just past the last row", view, true, 8, 1, {}},
      {"vertical at x 0", view, false, 0, 1, {0}},
      {"vertical at x 3", view, false, 3, 1, {3}},
      {"vertical at the last column", view, false, 7, 1, {7}},
      {"horizontal at the default width", view, true, 3, 0, {3}},
      {"vertical at the default width", view, false, 3, 0, {3}},
      {"horizontal two wide: both sides", view, true, 3, 2, {2, 3}},
      {"vertical two wide: both sides", view, false, 3, 2, {2, 3}},
      {"horizontal three wide", view, true, 3, 3, {2, 3, 4}},
      // Quartz space, y up: the line at y 3 runs along the top of surface row 8 - 3 = 5.
      {"unflipped horizontal at y 3", quartzSpace, true, 3, 1, {5}},
      {"unflipped horizontal at y 0 is the bottom edge", quartzSpace, true, 0, 1, {}},
      {"unflipped vertical at x 3", quartzSpace, false, 3, 1, {3}},
      // Scaled by 2: half a unit is one pixel, as ZDrawingContext divides line widths by the scale.
      {"scaled horizontal at y 1, one pixel wide", doubled, true, 1, 0.5f, {2}},
      {"scaled vertical at x 1, one pixel wide", doubled, false, 1, 0.5f, {2}},
      {"scaled horizontal at y 1, one unit wide", doubled, true, 1, 1, {1, 2}},
      {"scaled vertical at the last column", doubled, false, 3.5f, 0.5f, {7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Surface s(8, 8);
    CGContextSetShouldAntialias(s.context, false);
    if (row.space.flipped) CGContextTranslateCTM(s.context, 0, 8);
    CGContextScaleCTM(s.context, row.space.scale, row.space.scale);
    if (row.width > 0) CGContextSetLineWidth(s.context, row.width);
    const float end = 8 / row.space.scale;
    if (row.horizontal) {
      Line(s.context, row.space, 0, row.at, end, row.at);
      EXPECT_EQ(PaintedRows(s), row.painted);
      for (int y : row.painted) EXPECT_EQ(s.At(0, y), (Pixel{0, 0, 0, 255})) << "row " << y << " from its start";
    } else {
      Line(s.context, row.space, row.at, 0, row.at, end);
      EXPECT_EQ(PaintedColumns(s), row.painted);
      for (int x : row.painted) EXPECT_EQ(s.At(x, 0), (Pixel{0, 0, 0, 255})) << "column " << x << " from its start";
    }
  }
}

// Fills and clips without anti-aliasing keep the same rule: a pixel centre on a right or lower
// edge counts as inside, one on a left or upper edge as outside.
TEST(CGBitmapContext, AliasedFillsAndClipsFollowTheLinesPixelRule) {
  struct Row {
    const char* name;
    void (*paint)(CGContextRef c, CGRect r);
    bool horizontal;  // the half-pixel edges run across x (else across y)
    std::vector<int> painted;
  } rows[] = {
      {"fill from x 1.5 to 3.5", [](CGContextRef c, CGRect r) { CGContextFillRect(c, r); }, true, {2, 3}},
      {"path fill from x 1.5 to 3.5", [](CGContextRef c, CGRect r) {
         CGContextAddRect(c, r);
         CGContextFillPath(c);
       }, true, {2, 3}},
      {"clip from x 1.5 to 3.5", [](CGContextRef c, CGRect r) {
         CGContextClipToRect(c, r);
         CGContextFillRect(c, CGRectMake(0, 0, 8, 8));
       }, true, {2, 3}},
      // Quartz y 1.5 to 3.5 is surface rows 4.5 to 6.5 from the top: rows 5 and 6.
      {"fill from y 1.5 to 3.5", [](CGContextRef c, CGRect r) { CGContextFillRect(c, r); }, false, {5, 6}},
      {"clip from y 1.5 to 3.5", [](CGContextRef c, CGRect r) {
         CGContextClipToRect(c, r);
         CGContextFillRect(c, CGRectMake(0, 0, 8, 8));
       }, false, {5, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Surface s(8, 8);
    CGContextSetShouldAntialias(s.context, false);
    row.paint(s.context, row.horizontal ? CGRectMake(1.5f, 0, 2, 8) : CGRectMake(0, 1.5f, 8, 2));
    EXPECT_EQ(row.horizontal ? PaintedColumns(s) : PaintedRows(s), row.painted);
  }
}

TEST(CGBitmapContext, SavedStateComesBackButThePathIsNotPartOfIt) {
  Surface s(10, 10);
  CGContextSaveGState(s.context);
  CGContextTranslateCTM(s.context, 5, 5);
  CGContextSetRGBFillColor(s.context, 0, 0, 1, 1);
  CGContextMoveToPoint(s.context, 0, 0);
  CGContextAddLineToPoint(s.context, 2, 0);
  CGContextAddLineToPoint(s.context, 2, 2);
  CGContextAddLineToPoint(s.context, 0, 2);
  CGContextClosePath(s.context);
  CGContextRestoreGState(s.context);
  EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(s.context)));
  CGContextSetRGBFillColor(s.context, 1, 0, 0, 1);
  CGContextFillPath(s.context);  // the path made under the translation, in red
  EXPECT_EQ(s.At(6, 3), kRed);   // Quartz (6, 6)
  CGContextRestoreGState(s.context);  // nothing saved: nothing happens
}

TEST(CGBitmapContext, EveryCallOnANullContextDoesNothing) {
  CGContextRef none = nullptr;
  CGContextSaveGState(none);
  CGContextRestoreGState(none);
  CGContextTranslateCTM(none, 1, 2);
  CGContextScaleCTM(none, 2, 2);
  CGContextRotateCTM(none, 1);
  CGContextConcatCTM(none, CGAffineTransformIdentity);
  CGContextBeginPath(none);
  CGContextMoveToPoint(none, 1, 1);
  CGContextAddLineToPoint(none, 2, 2);
  CGContextAddArc(none, 0, 0, 5, 0, 1, 1);
  CGContextAddRect(none, CGRectMake(0, 0, 1, 1));
  CGContextClosePath(none);
  CGContextStrokePath(none);
  CGContextFillPath(none);
  CGContextEOFillPath(none);
  CGContextFillRect(none, CGRectMake(0, 0, 1, 1));
  CGContextStrokeRect(none, CGRectMake(0, 0, 1, 1));
  CGContextClipToRect(none, CGRectMake(0, 0, 1, 1));
  CGContextClip(none);
  CGContextEOClip(none);
  CGContextSetLineWidth(none, 2);
  CGContextSetLineCap(none, kCGLineCapRound);
  CGContextSetShouldAntialias(none, false);
  CGContextSetAlpha(none, 0.5);
  CGContextSetRGBFillColor(none, 1, 1, 1, 1);
  CGContextSetRGBStrokeColor(none, 1, 1, 1, 1);
  CGContextDrawImage(none, CGRectMake(0, 0, 1, 1), nullptr);
  CGContextDrawShading(none, nullptr);
  CGContextSynchronize(none);
  CGContextRelease(none);
  EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(none)));
  EXPECT_EQ(CGBitmapContextGetData(none), nullptr);
  EXPECT_EQ(CGBitmapContextGetWidth(none), 0u);
  EXPECT_FALSE(tarvo::test::KeepPictureIfFailed(none).size());
}

TEST(CGImage, DrawsUprightAndACutPartShowsOnlyItsPixels) {
  // 3 x 2 picture, rows from the top: red green blue / white black clear.
  const uint8_t picture[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                             255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0};
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, picture, sizeof picture, nullptr);
  CGImageRef image = CGImageCreate(3, 2, 8, 32, 12, nullptr, kCGImageAlphaPremultipliedLast, provider, nullptr, false,
                                   kCGRenderingIntentDefault);
  ASSERT_NE(image, nullptr);
  Surface s(6, 4);
  CGContextDrawImage(s.context, CGRectMake(1, 1, 3, 2), image);  // device rows 1 and 2
  EXPECT_EQ(s.At(1, 1), kRed);
  EXPECT_EQ(s.At(3, 1), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(s.At(1, 2), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(s.At(3, 2), kClear);
  EXPECT_EQ(s.At(0, 1), kClear);

  CGImageRef part = CGImageCreateWithImageInRect(image, CGRectMake(1, 0, 5, 1));  // cut to green, blue
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(CGImageGetWidth(part), 2u);
  EXPECT_EQ(CGImageGetHeight(part), 1u);
  Surface t(2, 1);
  CGContextDrawImage(t.context, CGRectMake(0, 0, 2, 1), part);
  EXPECT_EQ(t.At(0, 0), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(t.At(1, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(CGImageCreateWithImageInRect(image, CGRectMake(3, 0, 2, 2)), nullptr);
  // A provider too short for the rows described is no image.
  EXPECT_EQ(CGImageCreate(3, 3, 8, 32, 12, nullptr, kCGImageAlphaPremultipliedLast, provider, nullptr, false,
                          kCGRenderingIntentDefault),
            nullptr);
  CGImageRelease(part);
  CGImageRelease(image);
  CGDataProviderRelease(provider);
}

// Images are immutable: the pixels an image showed on its first draw are the ones it keeps
// drawing, and an image made over the changed buffer shows the change. A part cut from an image
// shares the pixels its image made ready.
TEST(CGImage, AnImageKeepsThePixelsOfItsFirstDrawAndANewImageShowsAChangedBuffer) {
  uint8_t picture[] = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, picture, sizeof picture, nullptr);
  auto make = [provider] {
    return CGImageCreate(2, 1, 8, 32, 8, nullptr, kCGImageAlphaPremultipliedLast, provider, nullptr, false,
                         kCGRenderingIntentDefault);
  };
  CGImageRef first = make();
  picture[0] = 0, picture[1] = 255;  // filled before the first draw: red becomes green
  Surface s(2, 3);
  CGContextDrawImage(s.context, CGRectMake(0, 2, 2, 1), first);
  EXPECT_EQ(s.At(0, 0), (Pixel{0, 255, 0, 255})) << "a buffer filled before the first draw";
  picture[1] = 0, picture[2] = 255;  // green becomes blue under a drawn image
  CGContextDrawImage(s.context, CGRectMake(0, 1, 2, 1), first);
  EXPECT_EQ(s.At(0, 1), (Pixel{0, 255, 0, 255})) << "the drawn image keeps its pixels";
  CGImageRef second = make();
  CGContextDrawImage(s.context, CGRectMake(0, 0, 2, 1), second);
  EXPECT_EQ(s.At(0, 2), (Pixel{0, 0, 255, 255})) << "a new image over the changed buffer";
  CGImageRef part = CGImageCreateWithImageInRect(first, CGRectMake(0, 0, 1, 1));
  CGContextDrawImage(s.context, CGRectMake(0, 0, 1, 1), part);
  EXPECT_EQ(s.At(0, 2), (Pixel{0, 255, 0, 255})) << "a part of the first image: its green pixel";
  CGImageRelease(part);
  CGImageRelease(second);
  CGImageRelease(first);
  CGDataProviderRelease(provider);
}

// An image of a bitmap context holds the buffer as it was (pixels written straight into it
// included) and keeps it while the context goes on painting, also when drawn into that context;
// a part cut from it does too.
TEST(CGImage, AnImageOfABitmapContextKeepsItsPixelsWhileTheContextPaints) {
  Surface s(3, 1);
  CGContextSetRGBFillColor(s.context, 1, 0, 0, 1);
  CGContextFillRect(s.context, CGRectMake(0, 0, 1, 1));
  s.pixels[4] = 0, s.pixels[5] = 0, s.pixels[6] = 255, s.pixels[7] = 255;  // blue at (1, 0), written
  CGImageRef image = CGBitmapContextCreateImage(s.context);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(CGImageGetWidth(image), 3u);
  CGImageRef part = CGImageCreateWithImageInRect(image, CGRectMake(1, 0, 1, 1));
  Surface before(3, 2);
  CGContextDrawImage(before.context, CGRectMake(0, 1, 3, 1), image);  // drawn once: shared
  CGContextDrawImage(before.context, CGRectMake(0, 0, 1, 1), part);
  CGContextSetRGBFillColor(s.context, 0, 1, 0, 1);
  CGContextFillRect(s.context, CGRectMake(0, 0, 3, 1));  // the context paints everything green
  CGContextDrawImage(s.context, CGRectMake(2, 0, 1, 1), part);  // and its old blue at (2, 0)
  EXPECT_EQ(s.At(0, 0), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(s.At(2, 0), (Pixel{0, 0, 255, 255}));
  Surface after(3, 2);
  CGContextDrawImage(after.context, CGRectMake(0, 1, 3, 1), image);
  CGContextDrawImage(after.context, CGRectMake(0, 0, 1, 1), part);
  for (const Surface* t : {&before, &after}) {
    EXPECT_EQ(t->At(0, 0), kRed);
    EXPECT_EQ(t->At(1, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(t->At(2, 0), kClear);
    EXPECT_EQ(t->At(0, 1), (Pixel{0, 0, 255, 255})) << "the part";
  }
  CGImageRelease(part);
  CGImageRelease(image);
  EXPECT_EQ(CGBitmapContextCreateImage(nullptr), nullptr);
}

// Drawn larger with interpolation, a part's edge pixels are repeated outwards: the pixels around
// it in the whole image never bleed in.
TEST(CGImage, ACutPartDrawnLargerShowsNothingOfItsNeighbours) {
  // 3 x 3 picture: a green centre in a ring of red.
  std::vector<uint8_t> picture(3 * 3 * 4);
  for (int i = 0; i < 9; ++i) {
    uint8_t* p = &picture[size_t(i) * 4];
    p[0] = i == 4 ? 0 : 255, p[1] = i == 4 ? 255 : 0, p[2] = 0, p[3] = 255;
  }
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, picture.data(), picture.size(), nullptr);
  CGImageRef image = CGImageCreate(3, 3, 8, 32, 12, nullptr, kCGImageAlphaPremultipliedLast, provider, nullptr, true,
                                   kCGRenderingIntentDefault);
  CGImageRef centre = CGImageCreateWithImageInRect(image, CGRectMake(1, 1, 1, 1));
  ASSERT_NE(centre, nullptr);
  Surface s(9, 9);
  CGContextDrawImage(s.context, CGRectMake(0, 0, 9, 9), centre);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(s.At(x, y), (Pixel{0, 255, 0, 255})) << x << "," << y;
  CGImageRelease(centre);
  CGImageRelease(image);
  CGDataProviderRelease(provider);
}

void RedToBlue(void*, const CGFloat* in, CGFloat* out) {
  out[0] = 1 - in[0], out[1] = 0, out[2] = in[0], out[3] = 1;
}

TEST(CGShading, AnAxialShadingPaintsBeyondItsEndsOnlyWhereItExtends) {
  struct Row {
    bool extendStart, extendEnd;
    bool before, after;  // painted before the start, past the end
  } rows[] = {{false, false, false, false}, {true, false, true, false}, {false, true, false, true}, {true, true, true, true}};
  const CGFunctionCallbacks callbacks{0, RedToBlue, nullptr};
  CGFunctionRef function = CGFunctionCreate(nullptr, 1, nullptr, 4, nullptr, &callbacks);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  for (const Row& row : rows) {
    CGShadingRef shading =
        CGShadingCreateAxial(rgb, CGPointMake(25, 0), CGPointMake(75, 0), function, row.extendStart, row.extendEnd);
    Surface s(100, 1);
    CGContextDrawShading(s.context, shading);
    EXPECT_EQ(s.At(10, 0), row.before ? kRed : kClear) << row.extendStart << row.extendEnd;
    EXPECT_EQ(s.At(90, 0), row.after ? (Pixel{0, 0, 255, 255}) : kClear) << row.extendStart << row.extendEnd;
    EXPECT_EQ(s.At(26, 0).a, 255);
    EXPECT_EQ(s.At(74, 0).a, 255);
    for (int x = 27; x < 74; ++x) EXPECT_LE(s.At(x, 0).r, s.At(x - 1, 0).r) << x;
    EXPECT_GT(s.At(26, 0).r, 240);
    EXPECT_GT(s.At(74, 0).b, 240);
    CGShadingRelease(shading);
  }
  CGColorSpaceRelease(rgb);
  CGFunctionRelease(function);
}

// A gradient along the rows or the columns paints every row (column) alike, with the pixels the
// same shading gives a picture one pixel high (wide), under a clip, a global alpha and a
// one-sided extension; outside the clip nothing.
TEST(CGShading, AGradientAlongRowsOrColumnsPaintsEachLineAsASinglePixelLine) {
  struct Row {
    const char* what;
    CGPoint start, end;  // Quartz space of a 60 x 40 picture
    bool extendStart;
  } rows[] = {{"along the rows", {10, 0}, {50, 0}, false},
              {"along the columns, extended at the start", {0, 5}, {0, 30}, true},
              {"along the columns, falling", {0, 35}, {0, 8}, false}};
  const CGFunctionCallbacks callbacks{0, RedToBlue, nullptr};
  CGFunctionRef function = CGFunctionCreate(nullptr, 1, nullptr, 4, nullptr, &callbacks);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const bool alongRows = row.start.y == row.end.y;
    CGShadingRef shading = CGShadingCreateAxial(rgb, row.start, row.end, function, row.extendStart, false);
    auto paint = [&](Surface& s, bool clip) {
      CGContextSetAlpha(s.context, 0.6f);
      if (clip) CGContextClipToRect(s.context, CGRectMake(3, 4, 50, 30));  // columns 3-52, rows 6-35
      CGContextDrawShading(s.context, shading);
    };
    Surface picture(60, 40);
    paint(picture, true);
    Surface line(alongRows ? 60 : 1, alongRows ? 1 : 40);
    paint(line, false);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) {
        const bool inside = x >= 3 && x < 53 && y >= 6 && y < 36;
        const Pixel expected = !inside ? kClear : alongRows ? line.At(x, 0) : line.At(0, y);
        ASSERT_EQ(picture.At(x, y), expected) << x << "," << y;
      }
    CGShadingRelease(shading);
  }
  CGColorSpaceRelease(rgb);
  CGFunctionRelease(function);
}

struct Collected {
  std::vector<CGPathElementType> types;
  std::vector<CGPoint> ends;
};

void Collect(void* info, const CGPathElement* e) {
  auto* c = static_cast<Collected*>(info);
  c->types.push_back(e->type);
  if (e->type == kCGPathElementAddCurveToPoint) c->ends.push_back(e->points[2]);
  else if (e->type != kCGPathElementCloseSubpath) c->ends.push_back(e->points[0]);
}

TEST(CGPath, ClockwiseArcsRunWithFallingAnglesAndNeverPassATurn) {
  struct Row {
    CGFloat start, end;
    bool clockwise;
    CGPoint last;
    int quarterTurns;  // curve segments
  } rows[] = {
      {0, float(-M_PI / 2), true, {0, -10}, 1},
      {0, float(M_PI / 2), true, {0, 10}, 3},   // clockwise to a higher angle: three quarters
      {0, float(M_PI / 2), false, {0, 10}, 1},
      {0, float(5 * M_PI), false, {10, 0}, 4},  // more than a turn draws one whole turn
  };
  for (const Row& row : rows) {
    CGMutablePathRef path = CGPathCreateMutable();
    CGPathAddArc(path, nullptr, 0, 0, 10, row.start, row.end, row.clockwise);
    Collected c;
    CGPathApply(path, &c, Collect);
    ASSERT_FALSE(c.ends.empty());
    EXPECT_NEAR(c.ends.front().x, 10, 1e-4);
    EXPECT_NEAR(c.ends.back().x, row.last.x, 1e-4) << row.start << " " << row.end;
    EXPECT_NEAR(c.ends.back().y, row.last.y, 1e-4) << row.start << " " << row.end;
    EXPECT_EQ(int(c.types.size()) - 1, row.quarterTurns) << row.start << " " << row.end;
    CGPathRelease(path);
  }
}

TEST(CGPath, AddingAPathToItselfAppendsWhatItHeld) {
  CGMutablePathRef path = CGPathCreateMutable();
  CGPathMoveToPoint(path, nullptr, 1, 2);
  CGPathAddLineToPoint(path, nullptr, 3, 4);
  CGAffineTransform shift = CGAffineTransformMakeTranslation(10, 0);
  CGPathAddPath(path, &shift, path);
  Collected c;
  CGPathApply(path, &c, Collect);
  ASSERT_EQ(c.ends.size(), 4u);
  EXPECT_EQ(c.ends[2].x, 11);
  EXPECT_EQ(c.ends[3].y, 4);
  CGPathRelease(path);
}

}  // namespace
