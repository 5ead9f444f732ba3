// ZRect: an integer rectangle in pixels (left, top, right, bottom). Width is right - left and
// height bottom - top; the edges belong to the rectangle.
#pragma once

#include <cstdint>

#include "ZPoint.h"
#include "carbon/CarbonTypes.h"

namespace tarvo {

struct ZRect {
  ZRect() : left(0), top(0), right(0), bottom(0) {}
  ZRect(int left, int top, int right, int bottom) : left(left), top(top), right(right), bottom(bottom) {}

  ZPoint TopLeft() const { return ZPoint(left, top); }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }

  // A QuickDraw rectangle in its own field order; each coordinate keeps its low 16 bits.
  void ToQDRect(Rect& r) const {
    r.top = int16_t(uint16_t(top));
    r.left = int16_t(uint16_t(left));
    r.bottom = int16_t(uint16_t(bottom));
    r.right = int16_t(uint16_t(right));
  }

  // All four edges are inside; a rectangle with right < left or bottom < top holds no point.
  bool Contains(const ZPoint& p) const {
    if (p.y < top || p.y > bottom) return false;
    return p.x >= left && p.x <= right;
  }

  bool operator==(const ZRect& r) const {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }

  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

}  // namespace tarvo
