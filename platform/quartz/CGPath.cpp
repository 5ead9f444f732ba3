/*
 * Builds and reads paths kept as a list of elements, whose points are transformed as they are
 * added. The building calls feed the list through Append, which also tracks the current point and
 * the start of the subpath; closing a subpath writes its element directly. Rectangles and arcs are
 * broken down into moves, lines and cubic curves, so the bounding box and CGPathApply only walk
 * finished elements.
 */
#include "quartz/CGPath.h"

#include <algorithm>
#include <cmath>

namespace {

CGPoint Apply(const CGAffineTransform* m, CGFloat x, CGFloat y) {
  return m ? CGPointApplyAffineTransform(CGPointMake(x, y), *m) : CGPointMake(x, y);
}

// Expects points already transformed. Only a move resets subpathStart, the point
// CGPathCloseSubpath returns to.
void Append(CGMutablePathRef path, CGPathElementType type, CGPoint p0, CGPoint p1 = {}, CGPoint p2 = {}) {
  path->elements.push_back(CGPath::Element{type, {p0, p1, p2}});
  const CGPoint end = type == kCGPathElementAddCurveToPoint ? p2 : p0;
  if (type == kCGPathElementMoveToPoint) path->subpathStart = end;
  path->current = end;
  path->hasCurrent = true;
}

// One Bézier segment of the circle about (cx, cy) from angle a0 to a1 (at most a quarter turn).
void AppendArcSegment(CGMutablePathRef path, const CGAffineTransform* m, double cx, double cy, double r, double a0,
                      double a1) {
  // For a quarter turn k is 4/3 tan(22.5 degrees), about 0.5523: from (1, 0) on the unit circle
  // the control points are (1, 0.5523) and (0.5523, 1), and the end is (0, 1). A negative sweep
  // makes k negative, which points them the clockwise way.
  const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4.0);
  const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
  Append(path, kCGPathElementAddCurveToPoint, Apply(m, CGFloat(cx + r * (c0 - k * s0)), CGFloat(cy + r * (s0 + k * c0))),
         Apply(m, CGFloat(cx + r * (c1 + k * s1)), CGFloat(cy + r * (s1 - k * c1))),
         Apply(m, CGFloat(cx + r * c1), CGFloat(cy + r * s1)));
}

}  // namespace

CGMutablePathRef CGPathCreateMutable() { return new CGPath; }

CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path) {
  if (!path) return nullptr;
  auto* copy = new CGPath;
  // The point state goes with the elements, so a line added to the copy continues from where the
  // original stood.
  copy->elements = path->elements;
  copy->current = path->current;
  copy->subpathStart = path->subpathStart;
  copy->hasCurrent = path->hasCurrent;
  return copy;
}

CGPathRef CGPathRetain(CGPathRef path) { return static_cast<CGPathRef>(CFRetain(path)); }

void CGPathRelease(CGPathRef path) { CFRelease(path); }

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
  if (path) Append(path, kCGPathElementMoveToPoint, Apply(m, x, y));
}

void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
  if (!path) return;
  // With no current point there is nothing to draw from, so the line becomes a move.
  Append(path, path->hasCurrent ? kCGPathElementAddLineToPoint : kCGPathElementMoveToPoint, Apply(m, x, y));
}

void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y,
                           CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y) {
  if (!path) return;
  // A curve on an empty path starts at its own first control point.
  if (!path->hasCurrent) Append(path, kCGPathElementMoveToPoint, Apply(m, cp1x, cp1y));
  Append(path, kCGPathElementAddCurveToPoint, Apply(m, cp1x, cp1y), Apply(m, cp2x, cp2y), Apply(m, x, y));
}

void CGPathAddLines(CGMutablePathRef path, const CGAffineTransform* m, const CGPoint points[], size_t count) {
  if (!path || !points || count == 0) return;
  // Starts a new subpath even when the path has a current point; a single point leaves just this
  // move.
  Append(path, kCGPathElementMoveToPoint, Apply(m, points[0].x, points[0].y));
  for (size_t i = 1; i < count; ++i) Append(path, kCGPathElementAddLineToPoint, Apply(m, points[i].x, points[i].y));
}

void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect) {
  if (!path) return;
  const CGFloat x0 = CGRectGetMinX(rect), y0 = CGRectGetMinY(rect);
  const CGFloat x1 = CGRectGetMaxX(rect), y1 = CGRectGetMaxY(rect);
  Append(path, kCGPathElementMoveToPoint, Apply(m, x0, y0));
  Append(path, kCGPathElementAddLineToPoint, Apply(m, x1, y0));
  Append(path, kCGPathElementAddLineToPoint, Apply(m, x1, y1));
  Append(path, kCGPathElementAddLineToPoint, Apply(m, x0, y1));
  CGPathCloseSubpath(path);
}

void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                  CGFloat startAngle, CGFloat endAngle, bool clockwise) {
  if (!path) return;
  const double twoPi = 2.0 * M_PI;
  double a0 = startAngle, a1 = endAngle;
  // Whole turns only move the end to the side the arc runs to; an arc never exceeds one turn.
  if (clockwise) {
    // From 0 to 90 degrees clockwise, the end becomes -270, a sweep of three quarters.
    if (a1 > a0) a1 -= std::ceil((a1 - a0) / twoPi) * twoPi;
    if (a0 - a1 > twoPi) a1 = a0 - twoPi;
  } else {
    // From 270 to 0 degrees, the end becomes 360, a sweep of one quarter.
    if (a1 < a0) a1 += std::ceil((a0 - a1) / twoPi) * twoPi;
    if (a1 - a0 > twoPi) a1 = a0 + twoPi;
  }
  const CGPoint start = Apply(m, CGFloat(x + radius * std::cos(a0)), CGFloat(y + radius * std::sin(a0)));
  Append(path, path->hasCurrent ? kCGPathElementAddLineToPoint : kCGPathElementMoveToPoint, start);
  const double sweep = a1 - a0;
  // The small subtraction absorbs rounding: a quotient of 4.0000001 gives 4 segments, not 5.
  const int segments = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-6)));
  // Equal angles leave only the starting point, without a degenerate curve.
  for (int i = 0; i < segments && sweep != 0.0; ++i)
    AppendArcSegment(path, m, x, y, radius, a0 + sweep * i / segments, a0 + sweep * (i + 1) / segments);
}

void CGPathAddPath(CGMutablePathRef path, const CGAffineTransform* m, CGPathRef other) {
  if (!path || !other) return;
  // A path appended to itself appends what it held before.
  const std::vector<CGPath::Element> source = other->elements;
  // Walking the copy also keeps the loop valid when an append reallocates the path's own list.
  for (const CGPath::Element& e : source) {
    if (e.type == kCGPathElementCloseSubpath) {
      CGPathCloseSubpath(path);
    } else if (e.type == kCGPathElementAddCurveToPoint) {
      Append(path, e.type, Apply(m, e.points[0].x, e.points[0].y), Apply(m, e.points[1].x, e.points[1].y),
             Apply(m, e.points[2].x, e.points[2].y));
    } else {
      Append(path, e.type, Apply(m, e.points[0].x, e.points[0].y));
    }
  }
}

void CGPathCloseSubpath(CGMutablePathRef path) {
  if (!path || !path->hasCurrent) return;
  // Append is bypassed because a close has no point, and its zeros would become the current point.
  path->elements.push_back(CGPath::Element{kCGPathElementCloseSubpath, {}});
  path->current = path->subpathStart;
}

bool CGPathIsEmpty(CGPathRef path) { return !path || path->elements.empty(); }

// An empty path also answers (0, 0), so CGPathIsEmpty is needed to tell it from a path at the
// origin.
CGPoint CGPathGetCurrentPoint(CGPathRef path) { return path && path->hasCurrent ? path->current : CGPointMake(0, 0); }

CGRect CGPathGetBoundingBox(CGPathRef path) {
  if (CGPathIsEmpty(path)) return CGRectMake(0, 0, 0, 0);
  CGFloat x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const CGPath::Element& e : path->elements) {
    // Control points count too, so the box can be larger than the curve: a unit arc from 45 to 135
    // degrees reaches y = 1, but its box reaches about 1.098.
    const int n = e.type == kCGPathElementCloseSubpath ? 0 : e.type == kCGPathElementAddCurveToPoint ? 3 : 1;
    for (int i = 0; i < n; ++i) {
      x0 = std::min(x0, e.points[i].x);
      y0 = std::min(y0, e.points[i].y);
      x1 = std::max(x1, e.points[i].x);
      y1 = std::max(y1, e.points[i].y);
    }
  }
  // Still inverted when no x compared, as with NaN; this avoids an infinite rectangle.
  if (x0 > x1) return CGRectMake(0, 0, 0, 0);
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

void CGPathApply(CGPathRef path, void* info, CGPathApplierFunction function) {
  if (!path || !function) return;
  for (const CGPath::Element& e : path->elements) {
    // The element lives only for this call and its points are the path's own storage, so the
    // callback must not keep the element or append to the path.
    CGPathElement element{e.type, const_cast<CGPoint*>(e.points)};
    function(info, &element);
  }
}
