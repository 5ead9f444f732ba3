/*
 * Paints a zoom scroll bar wholly from lines, fills and shadings, and turns the visible span into
 * a scale and a scroll range. DrawTrack copies a cached bitmap holding the track and both arrow
 * boxes, rebuilding it when the bar's size has changed, while DrawThumb paints the thumb afresh on
 * each call. GetRange builds on GetZoomScale, and HitTest and DrawThumb read the thumb rectangle
 * that LoadSkin first sets. The arrow boxes exist as pixels in the cache and as separate ranges in
 * HitTest, so a change to their place or size has to be made in both.
 */
#include "ZNyquistZoomScrollBar.h"

#include <cmath>

#include "ZBitmap.h"
#include "ZException.h"
#include "ZLinearGradientShader.h"
#include "ZPath.h"
#include "ZShader.h"
#include "quartz/CGContext.h"

namespace tarvo {

namespace {

ZColor Grey(uint8_t v) { return ZColor{v, v, v, 255}; }

// An arrow box (L, T, R, B): grey face and frame, light lines along its top and left inside the
// frame and dark ones along its right and bottom.
void ArrowBox(ZBitmap& image, const ZRect& box) {
  const int32_t l = box.left, t = box.top, r = box.right, b = box.bottom;
  image.SetFillColor(Grey(141));
  image.FillRect(box);
  image.SetForeColor(Grey(92));
  image.FrameRect(box);
  // The lines share end points and are drawn in table order, so where two meet the later one lies
  // on top.
  const struct {
    uint8_t grey;
    ZPoint from, to;
  } bevel[] = {{195, ZPoint(l + 1, t + 1), ZPoint(r - 1, t + 1)},
               {189, ZPoint(l + 1, t + 1), ZPoint(l + 1, b - 1)},
               {100, ZPoint(r - 1, t + 1), ZPoint(r - 1, b - 1)},
               {97, ZPoint(r - 1, b - 1), ZPoint(l + 1, b - 1)}};
  for (const auto& line : bevel) {
    image.SetForeColor(Grey(line.grey));
    image.DrawLine(line.from, line.to);
  }
}

// Fills the triangle a, b, c in dark grey. BeginPath drops whatever path the image still holds, so
// the fill covers this triangle alone.
void Triangle(ZBitmap& image, ZPoint a, ZPoint b, ZPoint c) {
  ZPath path;
  path.MoveTo(a);
  path.LineTo(b);
  path.LineTo(c);
  path.LineTo(a);
  image.SetFillColor(Grey(51));
  image.BeginPath();
  image.AddPath(path);
  image.FillPath();
}

}  // namespace

ZNyquistZoomScrollBar::ZNyquistZoomScrollBar(const char* name, const ZRect& frame, int32_t orientation,
                                             boost::shared_ptr<ZMessage> message, ZLooper* looper)
    : ZZoomScrollBar(name, frame, orientation, message, looper) {}

ZNyquistZoomScrollBar::~ZNyquistZoomScrollBar() { trackCache.reset(); }

boost::shared_ptr<ZXMLElement> ZNyquistZoomScrollBar::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZNyquistZoomScrollBar::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZString ZNyquistZoomScrollBar::GetClassNameString() { return ZString("ZNyquistZoomScrollBarClass"); }

int32_t ZNyquistZoomScrollBar::GetPartWidth(int32_t which) { return which == 1 || which == 2 ? kArrowLength : 0; }

int32_t ZNyquistZoomScrollBar::GetPartHeight(int32_t which) { return which == 1 || which == 2 ? kArrowLength : 0; }

void ZNyquistZoomScrollBar::LoadSkin() {
  const int32_t w = GetWidth(), h = GetHeight();
  // The thumb begins as the whole space between the arrow boxes: a horizontal bar 400 wide gets a
  // thumb from x 14 to x 386.
  SetThumbRect(IsHorizontal() ? ZRect(kArrowLength, 0, w - kArrowLength, h)
                              : ZRect(0, kArrowLength, w, h - kArrowLength));
}

float ZNyquistZoomScrollBar::GetZoomScale() {
  if (!GetTargetView()) return 1.0f;
  // With a target 431 wide, a bar 400 long and a span of 0.5, shown is 400 and the scale is 1 / (1
  // x 0.5) = 2. A target exactly 31 wide makes the divisor zero and the result infinite, and a
  // narrower one makes it negative; GetRange turns both away.
  const float shown = float(IsHorizontal() ? TargetLength() - kCornerMargin : TargetLength());
  return 1.0f / ((shown / float(AxisLength())) * GetVisibleSpan());
}

void ZNyquistZoomScrollBar::GetRange(int32_t* minimum, int32_t* maximum) {
  if (!minimum || !maximum) return;
  *minimum = *maximum = 0;
  const float zoom = GetZoomScale();
  // Both results are already zero here, so leaving early reports nothing to scroll. The exact
  // comparison with 1 also covers a bar without a target view, for which GetZoomScale returns that
  // constant.
  if (zoom == 1.0f || !std::isfinite(zoom) || zoom <= 0.0f) return;
  const int32_t margin = IsHorizontal() ? kCornerMargin : kArrowLength;
  // Continuing the horizontal example, (431 - 31) x 2 - 400 gives a maximum of 400. The vertical
  // margin is the arrow length, although the vertical scale leaves no margin out.
  const float zoomed = float(TargetLength() - margin) * zoom - float(AxisLength());
  if (std::isfinite(zoomed)) *maximum = int32_t(zoomed);
}

int32_t ZNyquistZoomScrollBar::HitTest(ZPoint p) {
  const int32_t w = GetWidth(), h = GetHeight();
  const ZRect t = GetThumbRect(), b = GetBoundsRect();
  // The order of the tests decides the answer where areas overlap. The arrows come before the
  // paging areas, which reach to the ends of the bar and would otherwise swallow them.
  if (p.y > 0 && p.y < 16 && p.x >= 0 && p.x < 15) return kStartArrow;
  if (IsHorizontal()) {
    if (p.y >= 0 && p.y < 15 && p.x >= w - kArrowLength && p.x <= w) return kEndArrow;
    // The thumb's first column counts as paging, since the comparison includes t.left and comes
    // before the thumb test. With the thumb at 14 to 386, x 14 in row 0 answers kPageStart and x
    // 15 answers kThumb.
    if (p.y >= b.top && p.y <= b.bottom && p.x >= b.left && p.x <= b.left + t.left) return kPageStart;
    if (p.y >= 0 && p.y <= h && p.x >= t.right && p.x <= w) return kPageEnd;
  } else {
    if (p.y >= h - kArrowLength && p.y <= h && p.x >= 0 && p.x < 15) return kEndArrow;
    if (p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.top + t.top) return kPageStart;
    if (p.y >= t.bottom && p.y <= h && p.x >= 0 && p.x <= w) return kPageEnd;
  }
  return t.Contains(p) ? kThumb : kNoPart;
}

void ZNyquistZoomScrollBar::DrawTrack(const ZRect&) {
  // The empty pointer is tested first because there is no bitmap to ask for its size before the
  // first draw.
  if (!trackCache || trackCache->GetWidth() != GetWidth() || trackCache->GetHeight() != GetHeight()) BuildTrackCache();
  DrawBitmapAtPoint(trackCache, ZPoint(0, 0));
}

// The override stays although it is empty: the arrows arrive with the track, and drawing by the
// base class would land on top of them.
void ZNyquistZoomScrollBar::DrawArrows(const ZRect&) {}

// Opaque light grey in the middle of the bar's length, fading out toward both ends, under the
// two arrow boxes and an outline.
void ZNyquistZoomScrollBar::BuildTrackCache() {
  const int32_t w = GetWidth(), h = GetHeight();
  const bool horizontal = IsHorizontal();
  boost::shared_ptr<ZBitmap> image(new ZBitmap(w, h, static_cast<ZDrawingContext*>(nullptr), true, false));
  // Both shadings use this same point, so they meet without a gap even when the halving drops a
  // pixel: a width of 401 puts it at 200.
  const ZPoint centre = horizontal ? ZPoint(w / 2, 0) : ZPoint(0, h / 2);
  const ZPoint end = horizontal ? ZPoint(w, 0) : ZPoint(0, h);
  const boost::shared_ptr<ZShadingFunction> rising =
      ZLinearGradientShader::Create(ZColor{175, 175, 175, 0}, Grey(199), 0.5f, 0.68f);
  const boost::shared_ptr<ZShadingFunction> falling =
      ZLinearGradientShader::Create(Grey(199), ZColor{186, 186, 186, 0}, 0.5f, 0.5f);
  image->DrawShading(ZShader(ZPoint(0, 0), centre, rising));
  image->DrawShading(ZShader(centre, end, falling));
  image->SetAntialias(false);
  image->SetLineWidth(1);

  ArrowBox(*image, ZRect(0, 1, kArrowLength, 15));
  if (horizontal)
    Triangle(*image, ZPoint(5, 7), ZPoint(8, 4), ZPoint(8, 10));
  else
    Triangle(*image, ZPoint(7, 6), ZPoint(4, 9), ZPoint(10, 9));

  // The second triangle mirrors the first, measured from this box's far edge. For a width of 400
  // the box is 386 to 400, and the tip lies at (395, 7) with its base at x 392 from y 4 to y 10.
  const ZRect second = horizontal ? ZRect(w - kArrowLength, 1, w, 15) : ZRect(0, h - kArrowLength, kArrowLength, h);
  ArrowBox(*image, second);
  const int32_t l = second.left, t = second.top, r = second.right, b = second.bottom;
  if (horizontal)
    Triangle(*image, ZPoint(r - 5, t + 6), ZPoint(r - 8, t + 3), ZPoint(r - 8, b - 5));
  else
    Triangle(*image, ZPoint(l + 7, b - 5), ZPoint(l + 4, b - 8), ZPoint(r - 4, b - 8));

  // The outline goes on last, over the shading and the edges of the boxes. It leaves out row 0 of
  // a horizontal bar and the last column of a vertical one.
  image->SetForeColor(Grey(102));
  image->FrameRect(horizontal ? ZRect(0, 1, w, h) : ZRect(0, 0, w - 1, h));
  // The member is replaced once the picture is complete, so an exception on the way leaves the
  // earlier cache in place.
  trackCache = image;
}

void ZNyquistZoomScrollBar::DrawThumb(const ZRect&) {
  boost::shared_ptr<ZDrawingContext> context = GetDrawingContext();
  if (!context) return;
  ZRect thumb = GetThumbRect();
  // Keeps the thumb within the vertical outline, which also stops one column short. The change is
  // made to a local copy, so HitTest still sees the full rectangle.
  if (!IsHorizontal()) thumb.right -= 1;
  const int32_t l = thumb.left, t = thumb.top, r = thumb.right, b = thumb.bottom;
  ZDrawingContext::SavedState state(context.get());
  SetAntialias(false);
  SetPenWidth(1);
  SetBrushColor(Grey(141));
  FillRect(thumb);
  SetPenColor(Grey(98));
  FrameRect(thumb);
  SetPenColor(Grey(189));
  DrawLine(ZPoint(l + 1, t + 2), ZPoint(l + 1, b - 2));
  SetPenColor(Grey(195));
  DrawLine(ZPoint(l + 1, t + 2), ZPoint(r - 2, t + 2));
  // Three ridges across the thumb's middle, each a light line and a dark one beside it.
  const int32_t x0 = l - 4 + (r - l) / 2, y0 = t + (b - t) / 2 - 4;
  for (int32_t ridge = 0; ridge < 3; ++ridge)
    for (int32_t line = 0; line < 2; ++line) {
      // Gives the offsets 0, 1, 3, 4, 6 and 7: a light and a dark line, then one pixel of bare
      // thumb between ridges.
      const int32_t at = ridge * 3 + line;
      SetPenColor(Grey(line == 0 ? 191 : 115));
      if (IsHorizontal())
        DrawLine(ZPoint(x0 + at, 3), ZPoint(x0 + at, 11));
      else
        DrawLine(ZPoint(2, y0 + at), ZPoint(10, y0 + at));
    }
}

}  // namespace tarvo
