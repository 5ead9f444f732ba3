// ZEnvelope: a gain curve over the unit square: breakpoints sorted by x, from a point at x = 0 to
// a point at x = 1, joined by straight lines. A crossfade multiplies audio by it, so it is read
// from two tables of 4096 entries rendered from the points: the curve and its square root. Entry
// k holds the curve at x = k / 4096; segment i (point i to point i + 1) owns the entries from
// trunc(x(i) * 4096) to trunc(x(i + 1) * 4096) - 1.
//
// Rendering is lazy: every edit widens a dirty range of point indexes, and the next table read
// (GetValue, Render, Apply, Crossfade, Prepare) renders the segments inside it, accumulating each
// segment's values by repeated float addition of its slope.
//
// Points are kept inside [0, 1] x [0, 1]: coordinates outside are clamped (NaN gives 0). There are
// always at least two points; the first and the last cannot be removed and keep x = 0 and x = 1.
// An envelope cannot be written to XML or restored from it: ExtractHeader, ExtractBody and Load
// raise ZException -2.
//
// Thread rule: one thread at a time; reads render the tables. Only the point list's insertions and
// removals take its lock. The default envelopes are shared and never changed: take a Clone.
#pragma once

#include <boost/shared_ptr.hpp>
#include <memory>

#include "ZLockedVector.h"
#include "ZObject.h"
#include "ZPointF.h"
#include "ZRange.h"

namespace tarvo {

class ZBuffer;
class ZXMLElement;

class ZEnvelope : private ZObject {
 public:
  static constexpr int kTableSize = 4096;

  // The points (0, 0) and (1, 0), dirty over both.
  ZEnvelope();
  // Own tables; every point of `other` added in order; dirty over all points.
  ZEnvelope(const ZEnvelope& other);
  // A new envelope to which each `point` child of the element adds (x, y), each 0.0 when absent.
  explicit ZEnvelope(boost::shared_ptr<ZXMLElement> element);
  ~ZEnvelope() override;
  ZEnvelope& operator=(const ZEnvelope&) = delete;

  using ZObject::Dump;
  using ZObject::GetClassName;
  using ZObject::IsKindOf;
  boost::shared_ptr<ZXMLElement> ExtractHeader() override;            // raises ZException -2
  void ExtractBody(boost::shared_ptr<ZXMLElement> element) override;  // raises -2
  void Load(boost::shared_ptr<ZXMLElement> element) override;         // raises -2

  virtual ZEnvelope* Clone();  // the caller owns the copy

  // Replaces the point at exactly that x, or inserts a new one in x order.
  virtual void AddPoint(float x, float y);
  virtual void AddPoint(boost::shared_ptr<ZPointF> point);
  // Inner points only; the first, the last and indexes out of range change nothing.
  virtual void RemovePoint(int index);
  virtual int CountPoints();
  // A copy of the point; null out of range.
  virtual boost::shared_ptr<ZPointF> GetPoint(int index);
  // Sets y; an inner point's x moves too, as far as its neighbours' x and no further. The end
  // points keep their x. Out of range: nothing.
  virtual void MovePoint(int index, float x, float y);
  // Shifts the segment under x up or down so that it passes through (x, y), as far as both of its
  // ends stay within [0, 1].
  virtual void DragSegment(float x, float y);
  // The first of the points nearest to (x, y) when it is nearer than the tolerance (expected in
  // (0.0001, 1]); else -1.
  virtual int FindPoint(float x, float y, float tolerance);
  // The segment under x (the last one at or beyond the last point) when y lies below it or at most
  // the tolerance above it; else -1.
  virtual int FindSegment(float x, float y, float tolerance);
  // The curve (linear) or its square root at x: from the table entry of x when exact is false
  // (x = 1 reads the last entry), from the segments otherwise.
  virtual float GetValue(float x, bool linear, bool exact);
  // Sample k of `out` (of n) takes the value at about start + k (end - start) / n, start and end
  // in [0, 1]: the table entry trunc((start + k (end - start) / n) * 4096), the position
  // accumulated in float, or with exact the value computed from the segments. Answers true.
  virtual bool Render(ZBuffer* out, float start, float end, bool linear, bool exact);
  // out = envelope * in, sample by sample over out's length; answers false.
  virtual bool Apply(ZBuffer* out, ZBuffer* in, float start, float end, bool linear, bool exact);
  // out = envelope * a + (1 - envelope) * b; answers false.
  virtual bool Crossfade(ZBuffer* out, ZBuffer* a, ZBuffer* b, float start, float end, bool linear, bool exact);
  virtual float GetMaxValue();  // the largest y, never below 0.0
  // Brings the tables up to date; answers an empty pointer.
  virtual boost::shared_ptr<ZObject> Prepare();

  // Widens the dirty range to cover the points first to last.
  void MarkDirty(int first, int last);
  // Renders the segments of the dirty range into both tables and marks the envelope clean.
  void UpdateTables();

  // The shared fades (0, 0)-(1, 1) and (0, 1)-(1, 0), made on first use, kept until exit.
  static boost::shared_ptr<ZEnvelope> GetDefaultFadeIn();
  static boost::shared_ptr<ZEnvelope> GetDefaultFadeOut();

 private:
  enum Kind { kRender, kApply, kCrossfade };
  bool Fill(Kind kind, ZBuffer* out, ZBuffer* a, ZBuffer* b, float start, float end, bool linear, bool exact);
  float SegmentHeight(int segment, float x);
  static int TableIndex(float position);

  ZLockedVector<boost::shared_ptr<ZPointF>> mPoints;  // sorted by x
  bool mDirty;                                        // the tables do not show the points yet
  boost::shared_ptr<ZRange> mDirtyRange;              // point indexes whose segments need rendering
  std::unique_ptr<ZBuffer> mLinear;                   // kTableSize entries: the curve
  std::unique_ptr<ZBuffer> mRoot;                     // kTableSize entries: its square root
};

}  // namespace tarvo
