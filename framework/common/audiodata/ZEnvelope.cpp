/*
 * Keeps a gain curve as sorted breakpoints and turns it into lookup tables for rendering, scaling
 * and crossfading audio. Changes to the points only mark a range of point indexes as dirty;
 * UpdateTables later renders the segments in that range, so a table must not be read before it has
 * run. Render, Apply and Crossfade share one loop in Fill, which takes each gain from a table or,
 * in exact mode, computes it from the segments.
 */
#include "ZEnvelope.h"

#include <algorithm>
#include <cmath>

#include "ZBuffer.h"
#include "ZDebug.h"
#include "ZException.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

// Into [0, 1]; NaN gives 0.
float Unit(float v) {
  // The negated comparison catches NaN as well as negative values, since every comparison with NaN
  // is false.
  if (!(v >= 0.0f)) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

// The square root of a table value; accumulated slopes may dip a rounding error below 0.
float Root(float v) { return std::sqrt(v > 0.0f ? v : 0.0f); }

}  // namespace

// The dirty range starts out covering both points, so the first table read renders all 4096
// entries, and the new buffers need no filling here.
ZEnvelope::ZEnvelope()
    : mPoints(""),
      mDirty(true),
      mDirtyRange(new ZRange(0, 2)),
      mLinear(new ZBuffer(kTableSize, "ZBuffer")),
      mRoot(new ZBuffer(kTableSize, "ZBuffer")) {
  mPoints.PushBack(boost::shared_ptr<ZPointF>(new ZPointF(0.0f, 0.0f)));
  mPoints.PushBack(boost::shared_ptr<ZPointF>(new ZPointF(1.0f, 0.0f)));
}

// The delegated constructor has already placed points at x = 0 and x = 1; adding the other's end
// points replaces those two, and its inner points go in between.
ZEnvelope::ZEnvelope(const ZEnvelope& other) : ZEnvelope() {
  for (int i = 0; i < other.mPoints.Count(); ++i) AddPoint(other.mPoints.GetAt(i)->x, other.mPoints.GetAt(i)->y);
  MarkDirty(0, mPoints.Count() - 1);
}

ZEnvelope::ZEnvelope(boost::shared_ptr<ZXMLElement> element) : ZEnvelope() {
  if (!element) return;
  const int children = element->CountChildren();
  for (int i = 0; i < children; ++i) {
    boost::shared_ptr<ZXMLElement> child = element->GetChild(i);
    if (child && child->NameEquals("point")) AddPoint(child->GetZFloatAttribute("x"), child->GetZFloatAttribute("y"));
  }
}

ZEnvelope::~ZEnvelope() {}

boost::shared_ptr<ZXMLElement> ZEnvelope::ExtractHeader() { ZTHROW(-2, "ZEnvelope::ExtractHeader"); }

void ZEnvelope::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "ZEnvelope::ExtractBody"); }

void ZEnvelope::Load(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "ZEnvelope::Load"); }

ZEnvelope* ZEnvelope::Clone() { return new ZEnvelope(*this); }

// Takes the first index that fits: a point at exactly x is replaced, otherwise the new one goes
// between the two neighbours that enclose x. With points at 0, 0.5 and 1, x = 0.25 lands at index
// 1 and points 0 to 2 are marked.
void ZEnvelope::AddPoint(float x, float y) {
  // Points outside the unit square would render segments past the tables.
  x = Unit(x);
  y = Unit(y);
  boost::shared_ptr<ZPointF> point(new ZPointF(x, y));
  const int n = mPoints.Count();
  int placed = -1;
  for (int i = 0; i < n && placed < 0; ++i) {
    const ZPointF& p = *mPoints.GetAt(i);
    if (x == p.x) {
      mPoints.RemoveAt(i);
      mPoints.InsertAt(i, point);
      placed = i;
    } else if (i + 1 == n) {
      mPoints.InsertAt(n, point);
      placed = n;
    } else if (p.x < x && x < mPoints.GetAt(i + 1)->x) {
      mPoints.InsertAt(i + 1, point);
      placed = i + 1;
    }
  }
  // Reaching one past the new point covers both segments that meet at it; the minimum keeps the
  // mark inside the list when the last point was replaced.
  MarkDirty(0, std::min(placed + 1, mPoints.Count() - 1));
}

void ZEnvelope::AddPoint(boost::shared_ptr<ZPointF> point) {
  if (point) AddPoint(point->x, point->y);
}

void ZEnvelope::RemovePoint(int index) {
  const int n = mPoints.Count();
  if (index <= 0 || index >= n - 1) return;
  mPoints.RemoveAt(index);
  // The count was taken before the removal, so n - 2 is now the last index. Removing point 1 of 4
  // marks points 0 to 2, which includes the segment that now joins the former neighbours.
  MarkDirty(index - 1, std::min(index + 1, n - 2));
}

int ZEnvelope::CountPoints() { return mPoints.Count(); }

boost::shared_ptr<ZPointF> ZEnvelope::GetPoint(int index) {
  if (index < 0 || index >= mPoints.Count()) return boost::shared_ptr<ZPointF>();
  // A copy, because a change made directly to a stored point would leave the tables out of date
  // with nothing marked dirty.
  return boost::shared_ptr<ZPointF>(new ZPointF(*mPoints.GetAt(index)));
}

void ZEnvelope::MovePoint(int index, float x, float y) {
  const int n = mPoints.Count();
  if (index < 0 || index >= n) return;
  x = Unit(x);
  y = Unit(y);
  // The point is changed in place, so each path below that alters it must also mark the segments
  // touching it.
  ZPointF& p = *mPoints.GetAt(index);
  if (x == p.x && y == p.y) return;
  p.y = y;
  if (index == 0) {
    MarkDirty(0, 1);
  } else if (index < n - 1) {
    const float previous = mPoints.GetAt(index - 1)->x;
    const float next = mPoints.GetAt(index + 1)->x;
    // Stopping at the neighbours keeps the points sorted: between points at 0.25 and 0.5, a move
    // to x = 0.75 ends at 0.5. The segment to that neighbour then has no width, which
    // SegmentHeight and UpdateTables both allow for.
    p.x = x < previous ? previous : x > next ? next : x;
    MarkDirty(index - 1, index + 1);
  } else {
    MarkDirty(index - 1, index);
  }
}

// Both ends move by the same amount, so the slope is kept. For ends at 0.2 and 0.6, a shift of
// -0.5 is cut to -0.2 and gives 0.0 and 0.4, while a shift of 0.5 is cut to 0.4 and gives 0.6 and
// 1.0.
void ZEnvelope::DragSegment(float x, float y) {
  const int s = FindSegment(x, y, 1.0f);
  if (s < 0) return;
  ZPointF& p = *mPoints.GetAt(s);
  ZPointF& q = *mPoints.GetAt(s + 1);
  float d = y - SegmentHeight(s, x);
  if (d <= 0.0f) {
    if (p.y + d < 0.0f) d = -p.y;
    if (q.y + d < 0.0f) d = -q.y;
  } else {
    if (p.y + d > 1.0f) d = 1.0f - p.y;
    if (q.y + d > 1.0f) d = 1.0f - q.y;
  }
  p.y += d;
  q.y += d;
  const bool last = s == mPoints.Count() - 2;
  // The segments on either side share the moved points, so they are marked too. Dragging segment 1
  // of a list of four points marks points 0 to 3.
  MarkDirty(s > 0 ? s - 1 : 0, last ? s + 1 : s + 2);
}

int ZEnvelope::FindPoint(float x, float y, float tolerance) {
  // 2.0 is the squared length of the unit square's diagonal, the greatest distance possible inside
  // it. The strict comparison below keeps the lowest index among equally near points.
  float best = 2.0f;
  int found = -1;
  for (int i = 0; i < mPoints.Count(); ++i) {
    const ZPointF& p = *mPoints.GetAt(i);
    const float dx = x - p.x, dy = y - p.y;
    const float d2 = dx * dx + dy * dy;
    if (d2 < best) {
      best = d2;
      found = i;
    }
  }
  return double(tolerance) > std::sqrt(double(best)) ? found : -1;
}

// An x exactly on an inner breakpoint belongs to the segment on its right. The height test is
// one-sided: for a height of 0.4 and a tolerance of 0.1, y = 0.0 is a hit and y = 0.6 is not.
int ZEnvelope::FindSegment(float x, float y, float tolerance) {
  const int segments = mPoints.Count() - 1;
  int s = 0;
  while (s < segments - 1 && !(x < mPoints.GetAt(s + 1)->x)) ++s;
  return y - SegmentHeight(s, x) <= tolerance ? s : -1;
}

// Needs a segment index from 0 to the point count minus 2. Between (0.25, 0.2) and (0.75, 0.6), x
// = 0.5 gives 0.2 + 0.25 * 0.4 / 0.5 = 0.4. An x outside the segment extends its line.
float ZEnvelope::SegmentHeight(int segment, float x) {
  const ZPointF& p = *mPoints.GetAt(segment);
  const ZPointF& q = *mPoints.GetAt(segment + 1);
  // Two points at one x: the segment has no width, and its height is its first point's value.
  if (q.x == p.x) return p.y;
  return p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x);
}

// Both bounds are tested before the cast, because converting NaN or a float too large for an int
// is undefined. Negative positions and NaN read entry 0.
int ZEnvelope::TableIndex(float position) {
  if (!(position >= 0.0f)) return 0;
  return position >= float(kTableSize - 1) ? kTableSize - 1 : int(position);
}

float ZEnvelope::GetValue(float x, bool linear, bool exact) {
  if (exact) {
    // The call is only used to find the segment: heights inside the unit square are at least 0, so
    // a y of 0.5 with a tolerance of 1 is accepted there.
    const int s = FindSegment(x, 0.5f, 1.0f);
    if (s < 0) return 0.0f;
    const float v = SegmentHeight(s, x);
    return linear ? v : Root(v);
  }
  UpdateTables();
  // x = 0.5 reads entry 2048; x = 1 gives 4096, one past the table, which TableIndex brings back
  // to 4095.
  const int k = TableIndex(x * float(kTableSize));
  return (linear ? mLinear : mRoot)->GetData()[k];
}

bool ZEnvelope::Render(ZBuffer* out, float start, float end, bool linear, bool exact) {
  Fill(kRender, out, nullptr, nullptr, start, end, linear, exact);
  return true;
}

bool ZEnvelope::Apply(ZBuffer* out, ZBuffer* in, float start, float end, bool linear, bool exact) {
  Fill(kApply, out, in, nullptr, start, end, linear, exact);
  return false;
}

bool ZEnvelope::Crossfade(ZBuffer* out, ZBuffer* a, ZBuffer* b, float start, float end, bool linear, bool exact) {
  Fill(kCrossfade, out, a, b, start, end, linear, exact);
  return false;
}

bool ZEnvelope::Fill(Kind kind, ZBuffer* out, ZBuffer* a, ZBuffer* b, float start, float end, bool linear,
                     bool exact) {
  const uint32_t n = out->GetLength();
  ZAssert(kind == kRender || a->GetLength() >= n);
  ZAssert(kind != kCrossfade || b->GetLength() >= n);
  float* o = out->GetData();
  float position = start * float(kTableSize);
  // With 1024 samples from 0 to 1 the step is 4, so entries 0, 4, 8 and so on up to 4092 are read;
  // the value at the end position itself is not reached.
  const float step = ((end - start) * float(kTableSize)) / float(n);
  const float xStep = (end - start) / float(n);
  if (!exact) UpdateTables();
  const float* table = (linear ? mLinear : mRoot)->GetData();
  for (uint32_t k = 0; k < n; ++k) {
    // The exact path works out its position anew from k for each sample, so no rounding error
    // builds up, but it searches the segments every time.
    const float g = exact ? GetValue(start + float(k) * xStep, linear, true) : table[TableIndex(position)];
    switch (kind) {
      case kRender: o[k] = g; break;
      case kApply: o[k] = g * a->GetData()[k]; break;
      case kCrossfade: {
        // Both inputs are read at k before the output is written there, so the output may be the
        // same buffer as either input. With the root table, a curve value of 0.25 gives a gain of
        // 0.5, and the second input gets the remaining 0.5.
        const float fromA = g * a->GetData()[k];
        o[k] = (1.0f - g) * b->GetData()[k] + fromA;
        break;
      }
    }
    position += step;
  }
  return true;
}

// Looking at the points is enough, since a straight line never rises above the higher of its ends.
float ZEnvelope::GetMaxValue() {
  float largest = 0.0f;
  for (int i = 0; i < mPoints.Count(); ++i) largest = std::max(largest, mPoints.GetAt(i)->y);
  return largest;
}

boost::shared_ptr<ZObject> ZEnvelope::Prepare() {
  UpdateTables();
  return boost::shared_ptr<ZObject>();
}

void ZEnvelope::MarkDirty(int first, int last) {
  const ZRange marked = ZRange::FromEnds(first, last);
  // A clean envelope takes the new range as it is; a union with the empty range {0, 0} would
  // stretch it back to point 0. While dirty, the ranges are joined: {3, 3} with {1, 2} becomes {1,
  // 5}.
  if (!mDirty) {
    *mDirtyRange = marked;
  } else {
    const int64_t start = std::min(mDirtyRange->start, marked.start);
    const int64_t end = std::max(mDirtyRange->start + mDirtyRange->length, marked.start + marked.length);
    *mDirtyRange = ZRange(start, std::max<int64_t>(0, end - start));
  }
  mDirty = true;
}

void ZEnvelope::UpdateTables() {
  if (!mDirty || !(float(mDirtyRange->length) > 0.0f)) return;
  float* linear = mLinear->GetData();
  float* root = mRoot->GetData();
  // This is the last dirty point, and segment i needs point i + 1, so the loop stops before it.
  // The second loop condition keeps a range that is longer than the list from reading past the
  // points.
  const int64_t last = mDirtyRange->start + mDirtyRange->length - 1;
  for (int64_t i = std::max<int64_t>(0, mDirtyRange->start); i < last && i + 1 < mPoints.Count(); ++i) {
    const ZPointF& p = *mPoints.GetAt(int(i));
    const ZPointF& q = *mPoints.GetAt(int(i + 1));
    const int a = int(p.x * float(kTableSize));
    const int b = std::min(int(q.x * float(kTableSize)), kTableSize);
    // Two points closer than one table entry may own no entry at all; skipping them also keeps the
    // slope from dividing by zero.
    if (b <= a) continue;
    const float slope = (q.y - p.y) / float(b - a);
    // The segment from (0.25, 0.2) to (0.75, 0.6) fills entries 1024 to 3071, rising by 0.4 / 2048
    // each. Entry b belongs to the next segment, so the table's last entry stays one step short of
    // the last point's value.
    float v = p.y;
    for (int k = a; k < b; ++k) {
      linear[k] = v;
      root[k] = Root(v);
      v += slope;
    }
  }
  *mDirtyRange = ZRange(0, 0);
  mDirty = false;
}

boost::shared_ptr<ZEnvelope> ZEnvelope::GetDefaultFadeIn() {
  // A static local is initialised once even when threads arrive together, and every caller then
  // gets the same object. The second AddPoint replaces the default end point (1, 0), so the fade
  // still has two points.
  static const boost::shared_ptr<ZEnvelope> fade = [] {
    boost::shared_ptr<ZEnvelope> e(new ZEnvelope);
    e->AddPoint(0.0f, 0.0f);
    e->AddPoint(1.0f, 1.0f);
    return e;
  }();
  return fade;
}

boost::shared_ptr<ZEnvelope> ZEnvelope::GetDefaultFadeOut() {
  static const boost::shared_ptr<ZEnvelope> fade = [] {
    boost::shared_ptr<ZEnvelope> e(new ZEnvelope);
    // Replaces the default first point (0, 0), which turns the flat curve into a falling one; the
    // next call only restates the default end.
    e->AddPoint(0.0f, 1.0f);
    e->AddPoint(1.0f, 0.0f);
    return e;
  }();
  return fade;
}

}  // namespace tarvo
