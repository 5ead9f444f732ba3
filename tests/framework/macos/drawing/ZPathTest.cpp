// ZPath: the counted polyline (first, last point and count) beside the Quartz path it builds.
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "ZPath.h"

using tarvo::ZPath;
using tarvo::ZPoint;
using tarvo::ZRect;

namespace {

// A path element reduced to its type and end point, so a curve's two control points are not
// compared. Equality is exact, so coordinates that come from trigonometry need a tolerance
// instead.
struct Element {
  CGPathElementType type;
  float x, y;  // the end point; 0, 0 for a close
  bool operator==(const Element& o) const { return type == o.type && x == o.x && y == o.y; }
};
std::ostream& operator<<(std::ostream& out, const Element& e) {
  return out << "{" << e.type << " " << e.x << ", " << e.y << "}";
}

// Flattens the Quartz path into a list that tests can index. The callback is a plain C function
// pointer, so its lambda captures nothing and gets the vector through the info argument.
std::vector<Element> ElementsOf(const ZPath& path) {
  std::vector<Element> out;
  CGPathApply(path.GetCGPath(), &out, [](void* info, const CGPathElement* e) {
    // A cubic curve stores two control points before its end point, hence index 2; moves and lines
    // have just index 0.
    const int end = e->type == kCGPathElementAddCurveToPoint ? 2 : 0;
    // A close carries no points, so its array must not be read.
    const bool hasPoint = e->type != kCGPathElementCloseSubpath;
    static_cast<std::vector<Element>*>(info)->push_back(
        Element{e->type, hasPoint ? e->points[end].x : 0, hasPoint ? e->points[end].y : 0});
  });
  return out;
}

const CGPathElementType kMove = kCGPathElementMoveToPoint, kLine = kCGPathElementAddLineToPoint,
                        kClose = kCGPathElementCloseSubpath;

TEST(ZPath, CountedLinesRememberTheirEndsAndNegateY) {
  ZPath path;
  EXPECT_EQ(path.GetCount(), 0);
  EXPECT_EQ(path.GetFirstX(), 0);
  EXPECT_EQ(path.GetLastY(), 0);
  path.LineTo(10.0f, 20.0f);
  path.LineTo(30.0f, 40.0f);
  // The first LineTo on an empty path adds a move and a line to the same point, so two counted
  // points make three elements. Only the path holds negated y; the getters return y as it was
  // passed in.
  EXPECT_EQ(ElementsOf(path), (std::vector<Element>{{kMove, 10, -20}, {kLine, 10, -20}, {kLine, 30, -40}}));
  EXPECT_EQ(path.GetFirstX(), 10);
  EXPECT_EQ(path.GetFirstY(), 20);
  EXPECT_EQ(path.GetLastX(), 30);
  EXPECT_EQ(path.GetLastY(), 40);
  EXPECT_EQ(path.GetCount(), 2);
  path.Close();
  const std::vector<Element> closed = ElementsOf(path);
  // Close adds a line back to the first point ahead of the close element, at indices 3 and 4 after
  // the three above.
  EXPECT_EQ(closed[3], (Element{kLine, 10, -20}));
  EXPECT_EQ(closed[4].type, kClose);
  path.LineToCounted(ZPoint(50, 60));
  EXPECT_EQ(path.GetCount(), 3);
  // LineToCounted raises the count and extends the path but leaves the remembered last point
  // alone.
  EXPECT_EQ(path.GetLastX(), 30);
  EXPECT_EQ(ElementsOf(path).back(), (Element{kLine, 50, -60}));
}

TEST(ZPath, AddingAPathJoinsTheCountsWithOneLine) {
  struct Row {
    int ownPoints, otherPoints;
    int count;
    float firstX;  // of the joined path
  } rows[] = {{2, 3, 6, 0}, {0, 3, 3, 100}, {2, 0, 3, 0}, {0, 0, 0, 0}};
  for (const Row& row : rows) {
    ZPath own;
    boost::shared_ptr<ZPath> other(new ZPath);
    for (int i = 0; i < row.ownPoints; ++i) own.LineTo(float(i), 1.0f);
    for (int i = 0; i < row.otherPoints; ++i) other->LineTo(100.0f + i, 2.0f);
    own.AddPath(other);
    EXPECT_EQ(own.GetCount(), row.count) << row.ownPoints << " + " << row.otherPoints;
    EXPECT_EQ(own.GetFirstX(), row.firstX) << row.ownPoints << " + " << row.otherPoints;
    EXPECT_EQ(own.GetLastX(), other->GetLastX()) << row.ownPoints << " + " << row.otherPoints;
  }
}

TEST(ZPath, ResetEmptiesThePathButKeepsTheRememberedEnds) {
  ZPath path;
  path.LineTo(1.0f, 2.0f);
  path.LineTo(3.0f, 4.0f);
  path.Reset();
  EXPECT_EQ(path.GetCount(), 0);
  EXPECT_TRUE(ElementsOf(path).empty());
  EXPECT_EQ(path.GetFirstX(), 1);
  EXPECT_EQ(path.GetLastY(), 4);
  path.LineTo(7.0f, 8.0f);  // the count restarts, and with it the first point
  EXPECT_EQ(path.GetFirstX(), 7);
}

TEST(ZPath, ShapesAreAddedInQuartzSpace) {
  ZPath path;
  path.AddRect(ZRect(2, 3, 12, 8));
  path.AddLine(ZPoint(1, 1), ZPoint(4, 5));
  const ZPoint corners[3] = {{0, 0}, {5, 0}, {5, 5}};
  path.AddLines(corners, 3);
  path.AddArc(ZPoint(0, 0), 10, 0, 90);
  const std::vector<Element> e = ElementsOf(path);
  EXPECT_EQ(e[0], (Element{kMove, 2, -8}));
  EXPECT_EQ(e[2], (Element{kLine, 12, -3}));
  EXPECT_EQ(e[5], (Element{kMove, 1, -1}));
  EXPECT_EQ(e[6], (Element{kLine, 4, -5}));
  EXPECT_EQ(e[7], (Element{kMove, 0, 0}));
  EXPECT_EQ(e[9], (Element{kLine, 5, -5}));
  EXPECT_EQ(e[10], (Element{kLine, 10, 0}));  // the arc starts where angle 0 lies
  EXPECT_NEAR(e.back().x, 0, 1e-4);            // and ends below the centre in Quartz space
  EXPECT_NEAR(e.back().y, -10, 1e-4);
  // Shapes extend the Quartz path without touching the polyline count.
  EXPECT_EQ(path.GetCount(), 0);
}

}  // namespace
