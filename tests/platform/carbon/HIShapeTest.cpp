// HIShape regions: exact rectangle sets under difference, union, intersection and offset.
#include <vector>

#include <gtest/gtest.h>

#include "carbon/HIShape.h"
#include "carbon/ShapeRects.h"

namespace {

// The comparison is exact, without a tolerance, so the tables should use coordinates that a float
// holds exactly.
struct Box {
  float x, y, w, h;
  bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Keeps the order in which the shape lists its rectangles, so the expected lists must run from top
// to bottom and, within a band, from left to right.
std::vector<Box> BoxesOf(HIShapeRef shape) {
  std::vector<Box> boxes;
  for (const CGRect& r : carbon::ShapeRects(shape)) boxes.push_back(Box{r.origin.x, r.origin.y, r.size.width, r.size.height});
  return boxes;
}

// The set operations write into a mutable shape, so the fixed one is copied and released. The
// caller owns the result.
HIMutableShapeRef ShapeOf(const Box& b) {
  const CGRect r = CGRectMake(b.x, b.y, b.w, b.h);
  HIShapeRef fixed = HIShapeCreateWithRect(&r);
  HIMutableShapeRef shape = HIShapeCreateMutableCopy(fixed);
  CFRelease(fixed);
  return shape;
}

TEST(HIShape, SetOperationsGiveExactBandsOfRectangles) {
  enum Op { kDifference, kUnion, kIntersect };
  struct Row {
    const char* what;
    Op op;
    Box a, b;
    std::vector<Box> result;
  } rows[] = {
      {"a hole in the middle", kDifference, {0, 0, 10, 10}, {4, 4, 2, 2},
       {{0, 0, 10, 4}, {0, 4, 4, 2}, {6, 4, 4, 2}, {0, 6, 10, 4}}},
      {"a bite from the right", kDifference, {0, 0, 10, 10}, {5, -5, 20, 20}, {{0, 0, 5, 10}}},
      {"no overlap", kDifference, {0, 0, 10, 10}, {20, 20, 5, 5}, {{0, 0, 10, 10}}},
      {"covered", kDifference, {2, 2, 3, 3}, {0, 0, 10, 10}, {}},
      {"side by side", kUnion, {0, 0, 5, 10}, {5, 0, 5, 10}, {{0, 0, 10, 10}}},
      {"stacked offset", kUnion, {0, 0, 4, 4}, {2, 2, 4, 4}, {{0, 0, 4, 2}, {0, 2, 6, 2}, {2, 4, 4, 2}}},
      {"overlap", kIntersect, {0, 0, 4, 4}, {2, 2, 4, 4}, {{2, 2, 2, 2}}},
      {"apart", kIntersect, {0, 0, 4, 4}, {5, 5, 4, 4}, {}},
  };
  // The first operand is also the destination, so each operation must read it fully before
  // overwriting it. For the hole, the cut at 4 to 6 splits the square into bands at y 0, 4 and 6,
  // and the middle band into x 0 to 4 and 6 to 10.
  for (const Row& row : rows) {
    HIMutableShapeRef a = ShapeOf(row.a), b = ShapeOf(row.b);
    if (row.op == kDifference) HIShapeDifference(a, b, a);
    if (row.op == kUnion) HIShapeUnion(a, b, a);
    if (row.op == kIntersect) HIShapeIntersect(a, b, a);
    EXPECT_EQ(BoxesOf(a), row.result) << row.what;
    EXPECT_EQ(HIShapeIsEmpty(a), row.result.empty()) << row.what;
    CFRelease(a);
    CFRelease(b);
  }
}

TEST(HIShape, RectanglesWithoutAreaAreEmptyAndBoundsFollowOffsets) {
  HIMutableShapeRef flat = ShapeOf(Box{3, 3, 0, 5});
  EXPECT_TRUE(HIShapeIsEmpty(flat));
  CGRect bounds;
  HIShapeGetBounds(flat, &bounds);
  EXPECT_EQ(bounds.size.width, 0);
  HIMutableShapeRef l = ShapeOf(Box{0, 0, 10, 10});
  HIMutableShapeRef cut = ShapeOf(Box{0, 0, 5, 5});
  // Cutting a corner leaves both extents at 10, so the bounds cannot show the cut; the points
  // below do.
  HIShapeDifference(l, cut, l);
  HIShapeOffset(l, 1.5f, -2);
  HIShapeGetBounds(l, &bounds);
  EXPECT_EQ(bounds.origin.x, 1.5f);
  EXPECT_EQ(bounds.origin.y, -2);
  EXPECT_EQ(bounds.size.width, 10);
  EXPECT_EQ(bounds.size.height, 10);
  // Undoing the offset of (1.5, -2) takes (3, 0) to (1.5, 2), inside the cut corner, and (9, 0) to
  // (7.5, 2), inside what is left.
  const CGPoint inCut = CGPointMake(3, 0), inL = CGPointMake(9, 0);
  EXPECT_FALSE(HIShapeContainsPoint(l, &inCut));
  EXPECT_TRUE(HIShapeContainsPoint(l, &inL));
  EXPECT_EQ(HIShapeDifference(nullptr, cut, l), paramErr);
  CFRelease(flat);
  CFRelease(l);
  CFRelease(cut);
}

}  // namespace
