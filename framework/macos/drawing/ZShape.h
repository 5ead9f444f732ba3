// ZShape: the framework's region, the opaque area of a view and the clip region of the view tree's
// drawing. It owns one mutable HIShape in view coordinates. A shape moves but is never copied, so
// exactly one owner releases each region.
#pragma once

#include "ZRect.h"
#include "carbon/HIShape.h"

namespace tarvo {

class ZShape {
 public:
  ZShape();                         // empty
  explicit ZShape(const ZRect& r);  // the rectangle; empty when it has no width or height
  ZShape(ZShape&& other) noexcept;
  ZShape& operator=(ZShape&& other) noexcept;
  ZShape(const ZShape&) = delete;
  ZShape& operator=(const ZShape&) = delete;
  virtual ~ZShape();

  ZShape& Subtract(const ZShape& other);  // this := this minus other
  ZShape& Offset(int dx, int dy);
  // The bounding box, each edge truncated toward zero; (0, 0, 0, 0) when empty.
  ZRect GetBounds() const;
  bool IsEmpty() const;

  HIShapeRef GetHIShape() const { return mShape; }  // null only after a move
  // A Quartz-space rectangle as view bounds: x and y the left and top, each edge truncated toward
  // zero.
  static ZRect TruncatedBounds(const CGRect& r);

 private:
  HIMutableShapeRef mShape;
};

}  // namespace tarvo
