/*
 * Collects lines, arcs and rectangles in an owned Quartz path, negating y at each call into
 * Quartz. The remembered first and last points keep their view sign, so they can go back through
 * the float LineTo. mCount decides whether the float LineTo and AddPath start afresh or continue.
 */
#include "ZPath.h"

#include <cmath>
#include <vector>

namespace tarvo {

ZPath::ZPath() : mPath(CGPathCreateMutable()), mFirstX(0), mFirstY(0), mLastX(0), mLastY(0), mCount(0) {}

ZPath::~ZPath() { CGPathRelease(mPath); }

CGMutablePathRef ZPath::GetCGPath() const { return mPath; }

void ZPath::MoveTo(const ZPoint& p) { CGPathMoveToPoint(mPath, nullptr, float(p.x), -float(p.y)); }

void ZPath::AddLine(const ZPoint& a, const ZPoint& b) {
  MoveTo(a);
  LineTo(b);
}

void ZPath::LineTo(const ZPoint& p) { CGPathAddLineToPoint(mPath, nullptr, float(p.x), -float(p.y)); }

void ZPath::AddLines(const ZPoint* points, int32_t count) {
  if (!points || count <= 0) return;
  std::vector<CGPoint> quartz(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) quartz[size_t(i)] = CGPointMake(float(points[i].x), -float(points[i].y));
  CGPathAddLines(mPath, nullptr, quartz.data(), quartz.size());
}

void ZPath::AddArc(const ZPoint& centre, int32_t radius, int32_t startDegrees, int32_t sweepDegrees) {
  const float start = float(startDegrees * (M_PI / 180));
  const float end = float(double(start) + sweepDegrees * (M_PI / 180));
  // Flipping y mirrors the circle, so both angles are negated. Start 0 and sweep 90 run from 0 to
  // -π/2, ending straight below the centre on the screen.
  CGPathAddArc(mPath, nullptr, float(centre.x), -float(centre.y), float(radius), -start, -end, true);
}

void ZPath::AddPath(const ZPath& other) {
  if (mCount != 0) {
    // This joining line is counted too: adding a path of 2 points to one of 3 gives 3 + 1 + 2 = 6.
    LineTo(other.mFirstX, other.mFirstY);
  } else {
    mFirstX = other.mFirstX;
    mFirstY = other.mFirstY;
  }
  CGPathAddPath(mPath, nullptr, other.mPath);
  mLastX = other.mLastX;
  mLastY = other.mLastY;
  mCount += other.mCount;
}

void ZPath::AddPath(const boost::shared_ptr<ZPath>& other) {
  if (other) AddPath(*other);
}

void ZPath::AddRect(const ZRect& r) {
  // After the flip the bottom edge has the smallest y: top 20 and bottom 50 span -50 to -20.
  CGPathAddRect(mPath, nullptr, CGRectMake(float(r.left), -float(r.bottom), float(r.Width()), float(r.Height())));
}

void ZPath::LineToCounted(const ZPoint& p) {
  LineTo(p);
  ++mCount;
}

void ZPath::LineTo(float x, float y) {
  if (mCount < 1) {
    mFirstX = mLastX = x;
    mFirstY = mLastY = y;
    CGPathMoveToPoint(mPath, nullptr, x, -y);
  }
  CGPathAddLineToPoint(mPath, nullptr, x, -y);
  mLastX = x;
  mLastY = y;
  ++mCount;
}

float ZPath::GetFirstX() const { return mFirstX; }
float ZPath::GetFirstY() const { return mFirstY; }
float ZPath::GetLastX() const { return mLastX; }
float ZPath::GetLastY() const { return mLastY; }
int32_t ZPath::GetCount() const { return mCount; }

void ZPath::Reset() {
  CGPathRelease(mPath);
  // A new path object replaces the old one, so a reference taken earlier from GetCGPath must be
  // fetched again. The zero count makes the next float LineTo record a new first point.
  mPath = CGPathCreateMutable();
  mCount = 0;
}

void ZPath::Close() {
  CGPathAddLineToPoint(mPath, nullptr, mFirstX, -mFirstY);
  CGPathCloseSubpath(mPath);
}

}  // namespace tarvo
