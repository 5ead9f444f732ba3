// ZPath: a reusable shape in view coordinates (y down) over a Quartz path, for graphs, meters and
// bevels that are built point by point and later stroked, filled or used as a clip by a
// ZDrawingContext. Every y is negated on the way into the Quartz path.
//
// The float LineTo, LineToCounted and AddPath also keep a counted polyline: its first and last
// point (view coordinates, not negated) and its point count. The other operations only add to the
// Quartz path. Paths are shared by shared pointers; one thread (the drawing thread) uses a path at
// a time.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZPoint.h"
#include "ZRect.h"
#include "quartz/CGPath.h"

namespace tarvo {

class ZPath {
 public:
  ZPath();
  virtual ~ZPath();
  ZPath(const ZPath&) = delete;
  ZPath& operator=(const ZPath&) = delete;

  virtual CGMutablePathRef GetCGPath() const;
  virtual void MoveTo(const ZPoint& p);
  virtual void AddLine(const ZPoint& a, const ZPoint& b);  // a subpath from a to b
  virtual void LineTo(const ZPoint& p);
  virtual void AddLines(const ZPoint* points, int32_t count);  // a subpath through the points
  // Angles in degrees, clockwise on the screen from the +x axis; the arc runs clockwise through
  // the sweep.
  virtual void AddArc(const ZPoint& centre, int32_t radius, int32_t startDegrees, int32_t sweepDegrees);
  // Joins the other's counted polyline to this one: a counted line to the other's first point
  // when this one has points (its first point is taken otherwise), then the other's path.
  virtual void AddPath(const ZPath& other);
  virtual void AddPath(const boost::shared_ptr<ZPath>& other);
  virtual void AddRect(const ZRect& r);
  virtual void LineToCounted(const ZPoint& p);  // counts the point; first and last stay
  // Counted: the first call begins a subpath there (and adds a line of length zero).
  virtual void LineTo(float x, float y);
  virtual float GetFirstX() const;
  virtual float GetFirstY() const;
  virtual float GetLastX() const;
  virtual float GetLastY() const;
  virtual int32_t GetCount() const;
  virtual void Reset();  // an empty path and count 0; first and last point stay
  virtual void Close();  // a line back to the first point, then closes the subpath

 private:
  CGMutablePathRef mPath;
  float mFirstX, mFirstY;  // view coordinates
  float mLastX, mLastY;
  int32_t mCount;
};

}  // namespace tarvo
