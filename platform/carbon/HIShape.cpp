/*
 * Keeps a shape as horizontal bands stacked by rising y, each with its spans sorted by x, and
 * computes union, difference and intersection on them. The set operations go through Apply, which
 * cuts both inputs at their edges, decides each resulting cell and merges equal neighbours before
 * storing the new bands. Bounds, hit tests and ShapeRects read the same list, and rely on bands
 * being sorted, disjoint and never without spans.
 */
#include "carbon/HIShape.h"

#include <algorithm>

#include "carbon/ShapeRects.h"

namespace {

struct Span {
  double x0, x1;
  bool operator==(const Span& o) const { return x0 == o.x0 && x1 == o.x1; }
};

struct Band {
  double y0, y1;
  std::vector<Span> spans;
};

enum class SetOp { kUnion, kDifference, kIntersect };

// Spans of one band that covers [y0, y1) entirely.
std::vector<Span> SpansAt(const std::vector<Band>& bands, double y0, double y1) {
  // Combine passes slices between neighbouring edges, so a band either covers a slice whole or
  // misses it, and the first match is the only one.
  for (const Band& b : bands)
    if (b.y0 <= y0 && b.y1 >= y1) return b.spans;
  return {};
}

bool Covers(const std::vector<Span>& spans, double x0, double x1) {
  for (const Span& s : spans)
    if (s.x0 <= x0 && s.x1 >= x1) return true;
  return false;
}

std::vector<Span> Combine(const std::vector<Span>& a, const std::vector<Span>& b, SetOp op) {
  std::vector<double> xs;
  for (const Span& s : a) xs.push_back(s.x0), xs.push_back(s.x1);
  for (const Span& s : b) xs.push_back(s.x0), xs.push_back(s.x1);
  std::sort(xs.begin(), xs.end());
  // Repeated edges must go, or the loop below would test cells of zero width.
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  // With a = [0,10) and b = [4,6) the cuts are 0, 4, 6, 10. Difference keeps [0,4) and [6,10) as
  // two spans; union keeps all three cells, and since each starts where the last ended they grow
  // into one span [0,10).
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    const bool inA = Covers(a, xs[i], xs[i + 1]), inB = Covers(b, xs[i], xs[i + 1]);
    const bool in = op == SetOp::kUnion ? (inA || inB) : op == SetOp::kDifference ? (inA && !inB) : (inA && inB);
    if (!in) continue;
    if (!out.empty() && out.back().x1 == xs[i])
      out.back().x1 = xs[i + 1];
    else
      out.push_back(Span{xs[i], xs[i + 1]});
  }
  return out;
}

std::vector<Band> Combine(const std::vector<Band>& a, const std::vector<Band>& b, SetOp op) {
  std::vector<double> ys;
  for (const Band& x : a) ys.push_back(x.y0), ys.push_back(x.y1);
  for (const Band& x : b) ys.push_back(x.y0), ys.push_back(x.y1);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<Band> out;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    std::vector<Span> spans = Combine(SpansAt(a, ys[i], ys[i + 1]), SpansAt(b, ys[i], ys[i + 1]), op);
    // Leaving out empty slices keeps the rule that a band has at least one span, which
    // HIShapeGetBounds needs for front() and back().
    if (spans.empty()) continue;
    // Touching bands merge only when their spans are equal: x 0 to 10 over y 0 to 5, joined with
    // the same x over y 5 to 8, becomes one band from 0 to 8.
    if (!out.empty() && out.back().y1 == ys[i] && out.back().spans == spans)
      out.back().y1 = ys[i + 1];
    else
      out.push_back(Band{ys[i], ys[i + 1], spans});
  }
  return out;
}

}  // namespace

struct __HIShape : __CFObject {
  std::vector<Band> bands;
  bool isMutable = false;
};

namespace {

__HIShape* NewShape(bool isMutable, const std::vector<Band>& bands) {
  auto* shape = new __HIShape;
  shape->isMutable = isMutable;
  shape->bands = bands;
  return shape;
}

OSStatus Apply(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result, SetOp op) {
  if (!a || !b || !result) return paramErr;
  // Combine finishes a new list before the assignment, so result may be the same shape as a or b.
  result->bands = Combine(a->bands, b->bands, op);
  return noErr;
}

}  // namespace

HIShapeRef HIShapeCreateEmpty() { return NewShape(false, {}); }

HIShapeRef HIShapeCreateWithRect(const CGRect* rect) {
  if (!rect) return nullptr;
  std::vector<Band> bands;
  // An empty rectangle yields a shape with no bands, which is how HIShapeIsEmpty recognises
  // emptiness.
  if (!CGRectIsEmpty(*rect))
    bands.push_back(Band{CGRectGetMinY(*rect), CGRectGetMaxY(*rect), {Span{CGRectGetMinX(*rect), CGRectGetMaxX(*rect)}}});
  return NewShape(false, bands);
}

HIShapeRef HIShapeCreateCopy(HIShapeRef shape) { return shape ? NewShape(false, shape->bands) : nullptr; }

HIMutableShapeRef HIShapeCreateMutable() { return NewShape(true, {}); }

HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape) { return shape ? NewShape(true, shape->bands) : nullptr; }

OSStatus HIShapeDifference(HIShapeRef minuend, HIShapeRef subtrahend, HIMutableShapeRef result) {
  return Apply(minuend, subtrahend, result, SetOp::kDifference);
}

OSStatus HIShapeUnion(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result) { return Apply(a, b, result, SetOp::kUnion); }

OSStatus HIShapeIntersect(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result) {
  return Apply(a, b, result, SetOp::kIntersect);
}

OSStatus HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy) {
  if (!shape) return paramErr;
  for (Band& b : shape->bands) {
    b.y0 += dy, b.y1 += dy;
    for (Span& s : b.spans) s.x0 += dx, s.x1 += dx;
  }
  return noErr;
}

OSStatus HIShapeSetEmpty(HIMutableShapeRef shape) {
  if (!shape) return paramErr;
  shape->bands.clear();
  return noErr;
}

bool HIShapeIsEmpty(HIShapeRef shape) { return !shape || shape->bands.empty(); }

CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* bounds) {
  if (!bounds) return bounds;
  if (HIShapeIsEmpty(shape)) {
    *bounds = CGRectMake(0, 0, 0, 0);
    return bounds;
  }
  double x0 = shape->bands.front().spans.front().x0, x1 = shape->bands.front().spans.back().x1;
  // Bands are sorted by y, so the first and last give the vertical extent, but the leftmost and
  // rightmost spans can lie in any band.
  for (const Band& b : shape->bands) x0 = std::min(x0, b.spans.front().x0), x1 = std::max(x1, b.spans.back().x1);
  const double y0 = shape->bands.front().y0, y1 = shape->bands.back().y1;
  *bounds = CGRectMake(CGFloat(x0), CGFloat(y0), CGFloat(x1 - x0), CGFloat(y1 - y0));
  return bounds;
}

bool HIShapeContainsPoint(HIShapeRef shape, const CGPoint* point) {
  if (!shape || !point) return false;
  for (const Band& b : shape->bands)
    if (point->y >= b.y0 && point->y < b.y1)
      for (const Span& s : b.spans)
        if (point->x >= s.x0 && point->x < s.x1) return true;
  return false;
}

namespace carbon {

std::vector<CGRect> ShapeRects(HIShapeRef shape) {
  std::vector<CGRect> rects;
  if (!shape) return rects;
  for (const Band& b : shape->bands)
    for (const Span& s : b.spans)
      rects.push_back(CGRectMake(CGFloat(s.x0), CGFloat(b.y0), CGFloat(s.x1 - s.x0), CGFloat(b.y1 - b.y0)));
  return rects;
}

}  // namespace carbon
