#include "ZZoomScrollBar.h"

#include <algorithm>
#include <cmath>

#include "ZBitmap.h"
#include "ZException.h"
#include "ZMessage.h"

namespace tarvo {

namespace {

bool HasPixels(const boost::shared_ptr<ZBitmap>& bitmap) {
  return bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0;
}

}  // namespace

ZZoomScrollBar::ZZoomScrollBar(const char* name, const ZRect& frame, int32_t orientation,
                               boost::shared_ptr<ZMessage> message, ZLooper* looper)
    : ZScrollBar(name, frame, orientation, message, looper), thumb(GetBoundsRect()) {}

ZZoomScrollBar::~ZZoomScrollBar() {}

ZString ZZoomScrollBar::GetClassNameString() { return ZString("ZZoomScrollBarClass"); }

boost::shared_ptr<ZXMLElement> ZZoomScrollBar::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZZoomScrollBar::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZRect ZZoomScrollBar::AlongAxis(int32_t start, int32_t end, int32_t cross) const {
  return IsHorizontal() ? ZRect(start, 0, end, cross) : ZRect(0, start, cross, end);
}

int32_t ZZoomScrollBar::TargetLength() {
  ZView* target = GetTargetView();
  if (!target) return 0;
  return IsHorizontal() ? target->GetWidth() : target->GetHeight();
}

int32_t ZZoomScrollBar::GetPartWidth(int32_t which) {
  if (which == kStartPiece) return startPiece ? startPiece->GetWidth() : 0;
  if (which == kFarPiece) return farPiece ? farPiece->GetWidth() : 0;
  return ZScrollBar::GetPartWidth(which);
}

int32_t ZZoomScrollBar::GetPartHeight(int32_t which) {
  if (which == kStartPiece) return startPiece ? startPiece->GetHeight() : 0;
  if (which == kFarPiece) return farPiece ? farPiece->GetHeight() : 0;
  return ZScrollBar::GetPartHeight(which);
}

void ZZoomScrollBar::LoadSkin() {
  ZScrollBar::LoadSkin();
  startPiece = LoadPicture(IsHorizontal() ? "ThumbLeftEnd.png" : "ThumbTopEnd.png");
  farPiece = LoadPicture(IsHorizontal() ? "ThumbRightEnd.png" : "ThumbBottomEnd.png");
  const int32_t a1 = StartArrowExtent();
  const int32_t length = End(thumb) - Start(thumb);
  thumb = AlongAxis(a1, a1 + (length - a1 - EndArrowExtent()), Cross(thumb) - (IsHorizontal() ? thumb.top : thumb.left));
}

float ZZoomScrollBar::GetZoomScale() {
  if (!GetTargetView()) return 1.0f;
  const float barLength = float(AxisLength());
  return 1.0f / ((float(TargetLength()) / barLength) * GetVisibleSpan());
}

void ZZoomScrollBar::GetRange(int32_t* minimum, int32_t* maximum) {
  ZScrollBar::GetRange(minimum, maximum);
  if (!GetTargetView()) return;
  const float zoomed = float(TargetLength()) * GetZoomScale() - float(AxisLength());
  if (!std::isfinite(zoomed)) return;
  if (maximum) *maximum = int32_t(zoomed);
  if (minimum) *minimum = 0;
}

int32_t ZZoomScrollBar::HitTest(ZPoint p) {
  const int32_t w = GetWidth(), h = GetHeight();
  const ZRect t = thumb;
  if (GetPartWidth(1) > 0 && GetPartHeight(1) > 0 && ZRect(0, 0, GetPartWidth(1), GetPartHeight(1)).Contains(p))
    return kStartArrow;
  if (GetPartWidth(2) > 0 && GetPartHeight(2) > 0 && EndArrowRect().Contains(p)) return kEndArrow;
  const int32_t e6 = IsHorizontal() ? GetPartWidth(6) : GetPartHeight(6);
  const int32_t e7 = IsHorizontal() ? GetPartWidth(7) : GetPartHeight(7);
  const int32_t sw = GetPartWidth(6), sh = GetPartHeight(6), fw = GetPartWidth(7), fh = GetPartHeight(7);
  const bool hasStart = sw > 0 && sh > 0, hasFar = fw > 0 && fh > 0;
  if (IsHorizontal()) {
    if (p.x >= 0 && p.x <= t.left && p.y >= 0 && p.y <= h) return kPageStart;
    if (p.x >= t.right && p.x <= w && p.y >= 0 && p.y <= h) return kPageEnd;
    if (p.x >= t.left + e6 && p.x <= t.right - e7 && p.y >= t.top && p.y <= t.bottom) return kThumb;
    if (hasStart && p.x >= t.left + e6 - sw && p.x <= t.left + e6 && p.y >= t.top && p.y <= t.top + sh)
      return kStartPiece;
    if (hasFar && p.x >= t.right - e7 && p.x <= t.right - e7 + fw && p.y >= t.top && p.y <= t.top + fh)
      return kFarPiece;
  } else {
    if (p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= t.top) return kPageStart;
    if (p.x >= 0 && p.x <= w && p.y >= t.bottom && p.y <= h) return kPageEnd;
    if (p.y >= t.top + e6 && p.y <= t.bottom - e7 && p.x >= t.left && p.x <= t.right) return kThumb;
    if (hasStart && p.y >= t.top + e6 - sh && p.y <= t.top + e6 && p.x >= t.left && p.x <= t.left + sw)
      return kStartPiece;
    if (hasFar && p.y >= t.bottom - e7 && p.y <= t.bottom - e7 + fh && p.x >= t.left && p.x <= t.left + fw)
      return kFarPiece;
  }
  return kNoPart;
}

void ZZoomScrollBar::MouseDown(ZPoint p, uint32_t modifiers) {
  const int32_t part = HitTest(p);
  if (part == kNoPart) return;
  if (part == kStartPiece || part == kFarPiece) {
    SetPressedPart(part);
    SetGrab(p);
    SetMouseTracking(true, true);
    return;
  }
  ZScrollBar::MouseDown(p, modifiers);
}

void ZZoomScrollBar::MouseUp(ZPoint p, uint32_t modifiers) {
  ZScrollBar::MouseUp(p, modifiers);
  SetPressedPart(kNoPart);
}

void ZZoomScrollBar::MouseMoved(ZPoint p, uint32_t modifiers) {
  const int32_t part = GetPressedPart();
  if (part == kStartPiece || part == kFarPiece)
    DragEndPiece(p);
  else
    ZScrollBar::MouseMoved(p, modifiers);
}

void ZZoomScrollBar::DragEndPiece(ZPoint p) {
  const bool horizontal = IsHorizontal();
  const ZRect before = thumb;
  int32_t start = Start(thumb), end = End(thumb);
  int32_t minimum = 0, maximum = 0;
  GetRange(&minimum, &maximum);
  const int32_t d = horizontal ? p.x - GetGrab().x : p.y - GetGrab().y;
  if (d == 0) return;
  const float track = float(TrackLength());
  const int32_t a1 = StartArrowExtent();
  const int32_t length = AxisLength();
  if (GetPressedPart() == kFarPiece) {
    end += d;
    if (horizontal && end > length) end = length;
  } else {
    start += d;
    if (horizontal) {
      if (start < 0) start = 0;
      if (start > length - EndArrowExtent() - kStartPieceRoom) start = length - EndArrowExtent() - kStartPieceRoom;
    }
    // The value follows the start over the free track length; without any, it stays.
    const float current = GetValue();
    const float free = track - float(End(before) - Start(before));
    if (maximum != 0 && free > 0.0f) {
      float v = (float(d + Start(before) - a1) / free) * float(maximum);
      if (std::isfinite(v) && v != current) SetValue(std::min(std::max(v, float(minimum)), float(maximum)));
    }
  }
  const int32_t e6 = horizontal ? GetPartWidth(6) : GetPartHeight(6);
  const int32_t e7 = horizontal ? GetPartWidth(7) : GetPartHeight(7);
  if (end - start < e6 + e7 + kThumbSlack) end = start + e6 + e7 + kThumbSlack;
  if (float(end - start) > track) end = start + int32_t(track);
  SetGrab(p);
  thumb = AlongAxis(start, end, Cross(before) - (horizontal ? before.top : before.left));
  if (track > 0.0f) SetVisibleSpan(float(end - start) / track);
}

void ZZoomScrollBar::SetVisibleSpan(float span) {
  ZView* target = GetTargetView();
  if (!target) {
    Invalidate();
    return;
  }
  if (!IsHorizontal() && GetOrientation() != kVertical) {
    StoreSpan(span);
    Invalidate();
    return;
  }
  const bool horizontal = IsHorizontal();
  const float track = float(TrackLength());
  const int32_t trackEnd = AxisLength() - EndArrowExtent();
  const int32_t a1 = StartArrowExtent();
  const int32_t oldStart = Start(thumb), oldLength = End(thumb) - Start(thumb);
  // The scale this span would give, asked of the bar with the span in place.
  const float previousSpan = GetVisibleSpan();
  StoreSpan(span);
  const float zoom = GetZoomScale();
  StoreSpan(previousSpan);
  const float spanned = span * track;
  // No finite, positive scale (a span or target length of 0) or no thumb to place: nothing
  // changes.
  if (!std::isfinite(zoom) || zoom <= 0.0f || !std::isfinite(spanned)) return;

  // The new thumb is trunc(span x T) long: a horizontal one keeps its centre, a vertical one its
  // far end, a full one its start.
  int32_t start = oldStart;
  if (span != 1.0f) {
    const float shift = horizontal ? (float(oldLength) - spanned) * 0.5f : float(oldLength) - spanned;
    start = oldStart + int32_t(shift);
  }
  int32_t end = start + int32_t(spanned);
  if (end > trackEnd) {
    const int32_t back = trackEnd - end;
    start += back;
    end += back;
  }
  if (start < a1) {
    end += a1 - start;
    start = a1;
  }
  StoreSpan(span);
  thumb = AlongAxis(start, end, Cross(thumb) - (horizontal ? thumb.top : thumb.left));

  boost::shared_ptr<ZMessage> scale(new ZMessage(horizontal ? ZSCALEHORIZONTAL : ZSCALEVERTICAL));
  scale->AddItem("Scale", zoom);
  target->HandleZMessage(scale);

  StoreValue(float(start - a1) * zoom);
  const ZPoint origin = target->GetBoundsOrigin();
  if (horizontal)
    target->SetBoundsOrigin(start - a1, origin.y);
  else
    target->SetBoundsOrigin(origin.x, start - a1);
  target->Invalidate();
  Invalidate();
}

void ZZoomScrollBar::ScrollTarget(float position) {
  int32_t minimum = 0, maximum = 0;
  GetRange(&minimum, &maximum);
  ZView* target = GetTargetView();
  if (!target) {
    Invalidate();
    return;
  }
  const bool horizontal = IsHorizontal();
  const float zoom = GetZoomScale();
  const float unzoomed = position / zoom;
  if (std::isfinite(unzoomed) && zoom > 0.0f) {
    const int32_t o = int32_t(unzoomed);
    const ZPoint origin = target->GetBoundsOrigin();
    if (o != (horizontal ? origin.x : origin.y)) {
      if (horizontal)
        target->SetBoundsOrigin(o, origin.y);
      else
        target->SetBoundsOrigin(origin.x, o);
      target->Invalidate();
    }
  }
  const int32_t length = End(thumb) - Start(thumb);
  int32_t offset = 0;
  if (maximum > 0) {
    const float placed = (float(TrackLength()) - float(length)) * (position / float(maximum));
    if (std::isfinite(placed)) offset = int32_t(placed);
  }
  const int32_t a1 = StartArrowExtent();
  thumb = AlongAxis(a1 + offset, a1 + offset + length, Cross(thumb) - (horizontal ? thumb.top : thumb.left));
  Invalidate();
}

void ZZoomScrollBar::DrawThumb(const ZRect&) {
  const ZRect t = thumb;
  const bool horizontal = IsHorizontal();
  const int32_t e6 = horizontal ? GetPartWidth(6) : GetPartHeight(6);
  const int32_t e7 = horizontal ? GetPartWidth(7) : GetPartHeight(7);
  if (HasPixels(startPiece)) DrawBitmapAtPoint(startPiece, ZPoint(t.left, t.top));
  if (HasPixels(farPiece))
    DrawBitmapAtPoint(farPiece, horizontal ? ZPoint(t.right - e7, t.top) : ZPoint(t.left, t.bottom - e7));
  const ZRect body = horizontal ? ZRect(t.left + e6, t.top, t.right - e7, t.bottom)
                                : ZRect(t.left, t.top + e6, t.right, t.bottom - e7);
  if (HasPixels(thumbBody))
    DrawBitmapRect(thumbBody.get(), ZRect(0, 0, thumbBody->GetWidth(), thumbBody->GetHeight()), body);
  if (HasPixels(thumbGripper)) {
    if (horizontal)
      DrawBitmapAtPoint(thumbGripper, ZPoint(((t.right - e7) - (t.left + e6) - thumbGripper->GetWidth()) / 2 + t.left + e6, 0));
    else
      DrawBitmapAtPoint(thumbGripper, ZPoint(0, ((t.bottom - e7) - (t.top + e6) - thumbGripper->GetHeight()) / 2 + t.top + e6));
  }
}

}  // namespace tarvo
