// Carbon stand-in: HIShape regions.
//
// A shape is an exact set of axis-aligned rectangles kept as horizontal bands, each band a sorted
// list of disjoint spans; bands with equal spans that touch are merged. Set operations compare
// coordinates only, so shapes built from integer rectangles stay exact; offsets add to every edge.
// A rectangle without width or height adds nothing.
//
// Shapes are Core Foundation objects: CFRetain and CFRelease them. Thread rule: one shape is used
// by one thread at a time.
#pragma once

#include "carbon/CarbonTypes.h"
#include "corefoundation/CFBase.h"
#include "quartz/CGGeometry.h"

typedef const struct __HIShape* HIShapeRef;
typedef struct __HIShape* HIMutableShapeRef;

HIShapeRef HIShapeCreateEmpty();
HIShapeRef HIShapeCreateWithRect(const CGRect* rect);
HIShapeRef HIShapeCreateCopy(HIShapeRef shape);
HIMutableShapeRef HIShapeCreateMutable();
HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape);

// The result may be one of the operands. paramErr for a null shape.
OSStatus HIShapeDifference(HIShapeRef minuend, HIShapeRef subtrahend, HIMutableShapeRef result);
OSStatus HIShapeUnion(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result);
OSStatus HIShapeIntersect(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result);
OSStatus HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy);
OSStatus HIShapeSetEmpty(HIMutableShapeRef shape);

bool HIShapeIsEmpty(HIShapeRef shape);  // true for null
// The smallest rectangle holding the shape; the null rectangle (0, 0, 0, 0) when empty.
CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* bounds);
bool HIShapeContainsPoint(HIShapeRef shape, const CGPoint* point);
