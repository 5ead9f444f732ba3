// ZShape: the region of the opaque-area computation.
#include <utility>

#include <gtest/gtest.h>

#include "ZShape.h"

using tarvo::ZRect;
using tarvo::ZShape;

namespace {

TEST(ZShape, SubtractingAndOffsettingKeepExactRectangles) {
  struct Row {
    const char* what;
    ZRect shape, cut;
    bool empty;
    ZRect bounds;
  } rows[] = {
      {"no overlap", {0, 0, 10, 10}, {20, 0, 30, 10}, false, {0, 0, 10, 10}},
      {"covered", {2, 2, 8, 8}, {0, 0, 10, 10}, true, {0, 0, 0, 0}},
      {"the right half", {0, 0, 10, 10}, {5, 0, 10, 10}, false, {0, 0, 5, 10}},
      {"a hole keeps the bounds", {0, 0, 10, 10}, {4, 4, 6, 6}, false, {0, 0, 10, 10}},
      {"an empty cut", {0, 0, 10, 10}, {3, 3, 3, 9}, false, {0, 0, 10, 10}},
  };
  for (const Row& row : rows) {
    ZShape shape(row.shape);
    // Subtract hands back the shape itself, which is what lets calls be chained as in the moved
    // case below.
    EXPECT_EQ(&shape.Subtract(ZShape(row.cut)), &shape);
    EXPECT_EQ(shape.IsEmpty(), row.empty) << row.what;
    // The bounds are the enclosing rectangle only, so the 4..6 hole cut from the middle leaves
    // them at 0..10.
    EXPECT_EQ(shape.GetBounds(), row.bounds) << row.what;
  }
  ZShape moved(ZRect(0, 0, 4, 4));
  // Offset turns {0, 0, 4, 4} into {-6, 3, -2, 7}; the cut then takes x -6..-4 over the full
  // height and leaves {-4, 3, -2, 7}.
  moved.Offset(-6, 3).Subtract(ZShape(ZRect(-6, 3, -4, 7)));
  EXPECT_EQ(moved.GetBounds(), ZRect(-4, 3, -2, 7));
}

TEST(ZShape, EmptyRectanglesGiveEmptyShapes) {
  EXPECT_TRUE(ZShape().IsEmpty());
  EXPECT_EQ(ZShape().GetBounds(), ZRect(0, 0, 0, 0));
  EXPECT_TRUE(ZShape(ZRect(3, 3, 3, 10)).IsEmpty());
  EXPECT_TRUE(ZShape(ZRect(3, 3, 10, 3)).IsEmpty());
  // Left 5 lies beyond right 2: an inverted rectangle counts as empty, like one without width or
  // height.
  EXPECT_TRUE(ZShape(ZRect(5, 5, 2, 9)).IsEmpty());
}

// Each edge is truncated by itself, not the origin and the size. In the last row the right edge is
// -0.5 + 3 = 2.5, so 2; a truncated origin of 0 plus the width would give 3.
TEST(ZShape, BoundsAreTruncatedTowardZero) {
  struct Row {
    CGRect rect;
    ZRect bounds;
  } rows[] = {
      {CGRectMake(1.9f, 1.9f, 1.0f, 1.0f), {1, 1, 2, 2}},
      {CGRectMake(-1.9f, -1.9f, 1.0f, 1.0f), {-1, -1, 0, 0}},
      {CGRectMake(-0.5f, 0.5f, 3.0f, 3.0f), {0, 0, 2, 3}},
  };
  for (const Row& row : rows) EXPECT_EQ(ZShape::TruncatedBounds(row.rect), row.bounds) << row.rect.origin.x;
}

TEST(ZShape, AMovedShapeIsReleasedOnceByItsNewOwner) {
  ZShape first(ZRect(0, 0, 5, 5));
  ZShape second(std::move(first));
  EXPECT_EQ(first.GetHIShape(), nullptr);
  EXPECT_TRUE(first.IsEmpty());
  EXPECT_EQ(second.GetBounds(), ZRect(0, 0, 5, 5));
  ZShape third;
  third = std::move(second);
  EXPECT_EQ(third.GetBounds(), ZRect(0, 0, 5, 5));
  first.Offset(1, 1).Subtract(third);  // a moved-from shape stays harmless
}

}  // namespace
