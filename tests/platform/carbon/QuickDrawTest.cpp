// QuickDraw ports as Quartz reaches them: bounds, the begin/end pairing and pixels drawn.
#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "carbon/OffscreenPorts.h"
#include "carbon/QuickDraw.h"

namespace {

TEST(QuickDrawPort, QuartzDrawsOnThePortBetweenBeginAndEnd) {
  CGrafPtr port = carbon::CreatePort(Rect{0, 0, 4, 6});  // top, left, bottom, right
  ASSERT_NE(port, nullptr);
  Rect bounds{};
  GetPortBounds(port, &bounds);
  EXPECT_EQ(bounds.right, 6);
  EXPECT_EQ(bounds.bottom, 4);
  CGContextRef context = nullptr;
  ASSERT_EQ(QDBeginCGContext(port, &context), noErr);
  EXPECT_EQ(SyncCGContextOriginWithPort(context, port), noErr);
  CGContextSetRGBFillColor(context, 0, 0, 1, 1);
  CGContextFillRect(context, CGRectMake(0, 0, 1, 1));  // the bottom-left pixel
  CGContextRef other = nullptr;
  EXPECT_EQ(QDEndCGContext(port, &other), paramErr);
  EXPECT_EQ(QDEndCGContext(port, &context), noErr);
  EXPECT_EQ(context, nullptr);
  uint8_t rgba[4];
  carbon::GetPortPixel(port, 0, 3, rgba);
  EXPECT_EQ(rgba[2], 255);
  EXPECT_EQ(rgba[3], 255);
  carbon::GetPortPixel(port, 0, 0, rgba);
  EXPECT_EQ(rgba[3], 0);
  carbon::DisposePort(port);
}

TEST(QuickDrawPort, NullPortsAndEmptyBoundsAreRefused) {
  CGContextRef context = nullptr;
  EXPECT_EQ(QDBeginCGContext(nullptr, &context), paramErr);
  EXPECT_EQ(carbon::CreatePort(Rect{0, 0, 0, 10}), nullptr);
  Rect bounds{1, 2, 3, 4};
  GetPortBounds(nullptr, &bounds);
  EXPECT_EQ(bounds.right, 0);
  EXPECT_EQ(bounds.bottom, 0);
}

// A host that moves its port's origin to (-2, -1) has everything drawn or converted at local (0, 0)
// land on the pixel (2, 1).
TEST(QuickDrawPort, TheOriginMovesConversionsPenAndQuartzTogether) {
  CGrafPtr port = carbon::CreatePort(Rect{0, 0, 4, 6});
  carbon::SetPortGlobalOrigin(port, Point{100, 200});  // v, h
  SetPort(port);
  SetOrigin(-2, -1);
  Rect bounds{};
  GetPortBounds(port, &bounds);
  EXPECT_EQ(bounds.left, -2);
  EXPECT_EQ(bounds.top, -1);
  EXPECT_EQ(bounds.right, 4);
  EXPECT_EQ(bounds.bottom, 3);
  Point p{100, 200};
  GlobalToLocal(&p);
  EXPECT_EQ(p.h, -2);
  EXPECT_EQ(p.v, -1);
  LocalToGlobal(&p);
  EXPECT_EQ(p.h, 200);
  EXPECT_EQ(p.v, 100);

  const RGBColor red{65535, 0, 0};
  RGBForeColor(&red);
  MoveTo(0, 0);
  LineTo(0, 0);
  uint8_t rgba[4];
  carbon::GetPortPixel(port, 2, 1, rgba);
  EXPECT_EQ(rgba[0], 255) << "the pen's pixel at local (0, 0)";
  PenState pen{};
  GetPenState(&pen);
  EXPECT_EQ(pen.pnSize.h, 1);
  EXPECT_EQ(pen.pnSize.v, 1);

  CGContextRef context = nullptr;
  ASSERT_EQ(QDBeginCGContext(port, &context), noErr);
  CGContextSetRGBFillColor(context, 0, 0, 1, 1);
  CGContextFillRect(context, CGRectMake(1, 3, 1, 1));  // local (1, 0) under the flip by the height 4
  QDEndCGContext(port, &context);
  carbon::GetPortPixel(port, 3, 1, rgba);
  EXPECT_EQ(rgba[2], 255) << "Quartz at local (1, 0)";
  SetPort(nullptr);
  carbon::DisposePort(port);
}

// A port's Quartz context as the framework draws on it: local coordinates y down, negated into
// Quartz and moved up by the port's height. It starts at Quartz's line width of 1, and an aliased
// one-unit line at a local coordinate lands on the pixel that starts there, whatever the port's
// origin; a clip to the update region covers exactly the region's pixels.
TEST(QuickDrawPort, APortsQuartzContextLandsAliasedLinesAndTheUpdateClipOnTheirPixels) {
  struct Row {
    const char* name;
    int16_t originH, originV;  // SetOrigin: local coordinates of the port's top-left pixel
    bool horizontal;
    int at;           // local y of a horizontal line, local x of a vertical one
    int painted;      // the surface row or column painted; -1 for none
    Rect update;      // the update region (top, left, bottom, right) while drawing; empty: none
  } rows[] = {
      {"horizontal at local y 0", 0, 0, true, 0, 0, {}},
      {"vertical at local x 0", 0, 0, false, 0, 0, {}},
      {"horizontal at the last row", 0, 0, true, 5, 5, {}},
      {"vertical at the last column", 0, 0, false, 7, 7, {}},
      {"horizontal with the origin moved", -2, -1, true, 2, 3, {}},
      {"vertical with the origin moved", -2, -1, false, 1, 3, {}},
      {"a line outside the update region", 0, 0, true, 1, -1, {2, 0, 4, 8}},
      {"the update region's first row", 0, 0, true, 2, 2, {2, 0, 4, 8}},
      {"the update region's last row", 0, 0, true, 3, 3, {2, 0, 4, 8}},
      {"the update region's first column, origin moved", -2, -1, false, 0, 2, {-1, 0, 5, 3}},
      {"past the update region's last column, origin moved", -2, -1, false, 3, -1, {-1, 0, 5, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CGrafPtr port = carbon::CreatePort(Rect{0, 0, 6, 8});  // 8 wide, 6 high
    SetPort(port);
    SetOrigin(row.originH, row.originV);
    Rect bounds{};
    GetPortBounds(port, &bounds);
    if (row.update.bottom > row.update.top) {
      RgnHandle region = NewRgn();
      RectRgn(region, &row.update);
      carbon::SetPortUpdateRegion(port, region);
      DisposeRgn(region);
    }
    CGContextRef context = nullptr;
    ASSERT_EQ(QDBeginCGContext(port, &context), noErr);
    CGContextTranslateCTM(context, 0, float(bounds.bottom - bounds.top));
    CGContextSetShouldAntialias(context, false);
    if (row.horizontal) {
      CGContextMoveToPoint(context, bounds.left, -float(row.at));
      CGContextAddLineToPoint(context, bounds.right, -float(row.at));
    } else {
      CGContextMoveToPoint(context, float(row.at), -float(bounds.top));
      CGContextAddLineToPoint(context, float(row.at), -float(bounds.bottom));
    }
    CGContextStrokePath(context);
    QDEndCGContext(port, &context);
    const int count = row.horizontal ? 6 : 8;
    for (int i = 0; i < count; ++i) {
      uint8_t rgba[4];
      carbon::GetPortPixel(port, row.horizontal ? 4 : i, row.horizontal ? i : 3, rgba);
      EXPECT_EQ(rgba[3], i == row.painted ? 255 : 0) << (row.horizontal ? "row " : "column ") << i;
    }
    carbon::SetPortUpdateRegion(port, nullptr);
    SetPort(nullptr);
    carbon::DisposePort(port);
  }
}

// A QuickDraw line sets the pixels its pen's rectangle passes over (the pen hangs below and right
// of each point), in the fore colour, both ends included; while an update runs, only those inside
// the update region, as QuickDraw draws only into the area being updated.
TEST(QuickDrawPort, ALineSetsThePixelsItsPenPassesInsideTheUpdateRegion) {
  struct Row {
    const char* name;
    int16_t originH, originV;
    Point from, to;     // local (v, h)
    int16_t penH, penV;
    Rect update;        // local; empty: no update running
    std::vector<std::pair<int, int>> pixels;  // (x, y) of the port's picture, in any order
  } rows[] = {
      {"across", 0, 0, {1, 0}, {1, 3}, 1, 1, {}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
      {"down a diagonal", 0, 0, {0, 0}, {2, 2}, 1, 1, {}, {{0, 0}, {1, 1}, {2, 2}}},
      {"a point", 0, 0, {2, 3}, {2, 3}, 1, 1, {}, {{3, 2}}},
      {"a two-wide pen", 0, 0, {0, 1}, {1, 1}, 2, 1, {}, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
      {"the origin moved", -2, -1, {0, 0}, {0, 1}, 1, 1, {}, {{2, 1}, {3, 1}}},
      {"cut by the update region", 0, 0, {1, 0}, {1, 5}, 1, 1, {0, 2, 4, 4}, {{2, 1}, {3, 1}}},
      {"past the picture's edge", 0, 0, {5, 6}, {5, 9}, 1, 1, {}, {{6, 5}, {7, 5}}},
  };
  const RGBColor red{65535, 0, 0};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CGrafPtr port = carbon::CreatePort(Rect{0, 0, 6, 8});
    SetPort(port);
    SetOrigin(row.originH, row.originV);
    if (row.update.bottom > row.update.top) {
      RgnHandle region = NewRgn();
      RectRgn(region, &row.update);
      carbon::SetPortUpdateRegion(port, region);
      DisposeRgn(region);
    }
    RGBForeColor(&red);
    PenSize(row.penH, row.penV);
    MoveTo(row.from.h, row.from.v);
    LineTo(row.to.h, row.to.v);
    std::vector<std::pair<int, int>> painted;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        uint8_t rgba[4];
        carbon::GetPortPixel(port, x, y, rgba);
        if (rgba[3] == 0) continue;
        painted.emplace_back(x, y);
        EXPECT_EQ(rgba[0], 255) << x << "," << y;
        EXPECT_EQ(rgba[1] | rgba[2], 0) << x << "," << y;
      }
    std::vector<std::pair<int, int>> expected = row.pixels;
    std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(painted, expected);
    carbon::SetPortUpdateRegion(port, nullptr);
    SetPort(nullptr);
    carbon::DisposePort(port);
  }
}

TEST(QuickDrawPort, ThePenAndColourBelongToTheirPortAndRestoreWhole) {
  CGrafPtr a = carbon::CreatePort(Rect{0, 0, 10, 10}), b = carbon::CreatePort(Rect{0, 0, 10, 10});
  SetPort(a);
  PenState saved{};
  GetPenState(&saved);
  PenSize(3, 2);
  MoveTo(4, 5);
  const RGBColor green{0, 65535, 0};
  RGBForeColor(&green);
  SetPort(b);
  RGBColor colour{1, 1, 1};
  GetForeColor(&colour);
  EXPECT_EQ(colour.green, 0) << "a new port draws black";
  SetPort(a);
  PenState now{};
  GetPenState(&now);
  EXPECT_EQ(now.pnSize.h, 3);
  EXPECT_EQ(now.pnSize.v, 2);
  EXPECT_EQ(now.pnLoc.h, 4);
  SetPenState(&saved);
  GetPenState(&now);
  EXPECT_EQ(now.pnSize.h, 1);
  EXPECT_EQ(now.pnLoc.h, 0);
  SetPort(nullptr);
  carbon::DisposePort(a);
  carbon::DisposePort(b);
}

}  // namespace
