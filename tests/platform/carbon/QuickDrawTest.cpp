// QuickDraw ports as Quartz reaches them: bounds, the begin/end pairing and pixels drawn.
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
