/*
 * Wraps a mutable HIShape that Subtract and Offset change in place, returning the object for
 * chaining. A moved-from shape holds null, for which both do nothing and GetBounds answers an
 * empty rectangle.
 */
#include "ZShape.h"

#include <utility>

namespace tarvo {

ZShape::ZShape() : mShape(HIShapeCreateMutable()) {}

ZShape::ZShape(const ZRect& r) : mShape(nullptr) {
  const CGRect rect = CGRectMake(float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top));
  HIShapeRef fixed = HIShapeCreateWithRect(&rect);
  // The shape made from a rectangle is immutable, so a mutable copy is kept and the first
  // released.
  mShape = HIShapeCreateMutableCopy(fixed);
  CFRelease(fixed);
}

ZShape::ZShape(ZShape&& other) noexcept : mShape(other.mShape) { other.mShape = nullptr; }

ZShape& ZShape::operator=(ZShape&& other) noexcept {
  // The swap leaves the old region with the other object, whose destructor releases it.
  std::swap(mShape, other.mShape);
  return *this;
}

ZShape::~ZShape() {
  if (mShape) CFRelease(mShape);
  mShape = nullptr;
}

ZShape& ZShape::Subtract(const ZShape& other) {
  if (mShape && other.mShape) HIShapeDifference(mShape, other.mShape, mShape);
  return *this;
}

ZShape& ZShape::Offset(int dx, int dy) {
  if (mShape) HIShapeOffset(mShape, float(dx), float(dy));
  return *this;
}

ZRect ZShape::TruncatedBounds(const CGRect& r) {
  // The far edges come from the untruncated sum: x 2.6 and width 3.6 give 2 and 6, not 5.
  return ZRect(int(r.origin.x), int(r.origin.y), int(r.origin.x + r.size.width), int(r.origin.y + r.size.height));
}

ZRect ZShape::GetBounds() const {
  if (!mShape) return ZRect();
  CGRect bounds;
  HIShapeGetBounds(mShape, &bounds);
  return TruncatedBounds(bounds);
}

bool ZShape::IsEmpty() const { return HIShapeIsEmpty(mShape); }

}  // namespace tarvo
