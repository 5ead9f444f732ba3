// QuickDraw ports as Quartz reaches them: bounds, the begin/end pairing and pixels drawn.
#include <gtest/gtest.h>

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

}  // namespace
