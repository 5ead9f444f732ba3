// Quartz stand-in: paths. A path is a list of elements in Quartz space; arcs are stored as the
// cubic Bézier segments (at most a quarter turn each) that approximate them. Points given with a
// transform are stored transformed.
//
// Reference counted like the Core Foundation objects (CFRelease works too). Thread rule: a path is
// used by one thread at a time.
#pragma once

#include <cstddef>
#include <vector>

#include "corefoundation/CFBase.h"
#include "quartz/CGGeometry.h"

typedef const struct CGPath* CGPathRef;
typedef struct CGPath* CGMutablePathRef;

enum CGPathElementType {
  kCGPathElementMoveToPoint = 0,
  kCGPathElementAddLineToPoint = 1,
  kCGPathElementAddQuadCurveToPoint = 2,
  kCGPathElementAddCurveToPoint = 3,
  kCGPathElementCloseSubpath = 4,
};

struct CGPathElement {
  CGPathElementType type;
  CGPoint* points;  // 1 point for a move or a line, 3 for a curve, none for a close
};

typedef void (*CGPathApplierFunction)(void* info, const CGPathElement* element);

CGMutablePathRef CGPathCreateMutable();
CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path);
CGPathRef CGPathRetain(CGPathRef path);
void CGPathRelease(CGPathRef path);

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
// Without a current point the line begins a subpath at its end point.
void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y,
                           CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y);
// A move to the first point, then lines through the others.
void CGPathAddLines(CGMutablePathRef path, const CGAffineTransform* m, const CGPoint points[], size_t count);
// A closed subpath of the rectangle: origin, +x, +x+y, +y.
void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
// Angles in radians, counter-clockwise from the +x axis in Quartz space. clockwise 1 runs with
// falling angles: an end above the start first goes down by whole turns. A line joins the current
// point to the arc's start; without one the arc begins a subpath.
void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                  CGFloat startAngle, CGFloat endAngle, bool clockwise);
void CGPathAddPath(CGMutablePathRef path, const CGAffineTransform* m, CGPathRef other);
void CGPathCloseSubpath(CGMutablePathRef path);

bool CGPathIsEmpty(CGPathRef path);
// (0, 0) for an empty path.
CGPoint CGPathGetCurrentPoint(CGPathRef path);
// The smallest rectangle holding every point, control points included; an empty path gives 0 by 0.
CGRect CGPathGetBoundingBox(CGPathRef path);
void CGPathApply(CGPathRef path, void* info, CGPathApplierFunction function);

struct CGPath : __CFObject {
  struct Element {
    CGPathElementType type;
    CGPoint points[3];
  };
  std::vector<Element> elements;
  CGPoint current{0, 0};
  CGPoint subpathStart{0, 0};
  bool hasCurrent = false;
};
