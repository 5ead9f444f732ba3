/*
 * Lets the user resize a scroll bar's thumb as well as move it, which changes the scale of the
 * target view. The thumb rectangle, the stored span and the stored value describe one state and
 * have to change together. A drag on an end piece runs from MouseDown through MouseMoved to
 * DragEndPiece, which places the thumb and passes its share of the track to SetVisibleSpan; that
 * method sends the scale to the target and moves its origin. ScrollTarget works the other way,
 * from a position to the origin and the thumb.
 */
#include "ZZoomScrollBar.h"

#include <algorithm>
#include <cmath>

#include "ZBitmap.h"
#include "ZException.h"
#include "ZMessage.h"

namespace tarvo {

namespace {

// A missing picture and one without area are treated alike, so drawing can skip both.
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

// Builds a rectangle from positions along the bar, so callers need not care about its direction.
// The result starts at 0 across the bar, which is why callers pass the thumb's breadth and not its
// far edge.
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
  // Fits the thumb between the arrows, taking its present length as that of the whole bar, as the
  // constructor set it. A length of 200 with arrows of 16 gives a thumb from 16 to 184.
  const int32_t trackStart = StartArrowExtent();
  const int32_t length = End(thumb) - Start(thumb);
  thumb =
      AlongAxis(trackStart, trackStart + (length - trackStart - EndArrowExtent()), Cross(thumb) - CrossStart(thumb));
}

float ZZoomScrollBar::GetZoomScale() {
  if (!GetTargetView()) return 1.0f;
  const float barLength = float(AxisLength());
  return 1.0f / ((float(TargetLength()) / barLength) * GetVisibleSpan());
}

void ZZoomScrollBar::GetRange(int32_t* minimum, int32_t* maximum) {
  ZScrollBar::GetRange(minimum, maximum);
  if (!GetTargetView()) return;
  // The range is the zoomed target less what the bar shows: 400 x 1 - 200 = 200. At full span it
  // is 0, as nothing is left to scroll.
  const float zoomed = float(TargetLength()) * GetZoomScale() - float(AxisLength());
  // Without a usable scale the range from the base class stands.
  if (!std::isfinite(zoomed)) return;
  if (maximum) *maximum = int32_t(zoomed);
  if (minimum) *minimum = 0;
}

int32_t ZZoomScrollBar::PieceLength(int32_t which) {
  return IsHorizontal() ? GetPartWidth(which) : GetPartHeight(which);
}

int32_t ZZoomScrollBar::PieceBreadth(int32_t which) {
  return IsHorizontal() ? GetPartHeight(which) : GetPartWidth(which);
}

// Along the axis, then across it: the arrows, the track on either side of the thumb, the thumb's
// body between its end pieces, and each end piece. Edges count as inside.
int32_t ZZoomScrollBar::HitTest(ZPoint p) {
  if (const int32_t arrow = ArrowAt(p)) return arrow;
  auto within = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
  const int32_t along = IsHorizontal() ? p.x : p.y, across = IsHorizontal() ? p.y : p.x;
  const int32_t start = Start(thumb), end = End(thumb), side = CrossStart(thumb);
  const int32_t startLength = PieceLength(kStartPiece), farLength = PieceLength(kFarPiece);
  const bool acrossBar = within(across, 0, IsHorizontal() ? GetHeight() : GetWidth());
  if (acrossBar && within(along, 0, start)) return kPageStart;
  if (acrossBar && within(along, end, AxisLength())) return kPageEnd;
  if (within(along, start + startLength, end - farLength) && within(across, side, Cross(thumb))) return kThumb;
  if (HasPicture(kStartPiece) && within(along, start, start + startLength) &&
      within(across, side, side + PieceBreadth(kStartPiece)))
    return kStartPiece;
  if (HasPicture(kFarPiece) && within(along, end - farLength, end) &&
      within(across, side, side + PieceBreadth(kFarPiece)))
    return kFarPiece;
  return kNoPart;
}

void ZZoomScrollBar::MouseDown(ZPoint p, uint32_t modifiers) {
  const int32_t part = HitTest(p);
  if (part == kNoPart) return;
  // End pieces are handled here in full; the grab point is what DragEndPiece measures the first
  // movement from.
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
  // Cleared after the base class has dealt with the release; while an end piece stays recorded,
  // MouseMoved goes on resizing.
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
  // The later steps work from this copy, so they do not depend on what SetValue does to the thumb
  // in between.
  const ZRect before = thumb;
  int32_t start = Start(thumb), end = End(thumb);
  int32_t minimum = 0, maximum = 0;
  // Read before the span changes, so the value below is scaled with the range that belongs to the
  // old thumb.
  GetRange(&minimum, &maximum);
  const int32_t d = horizontal ? p.x - GetGrab().x : p.y - GetGrab().y;
  if (d == 0) return;
  const float track = float(TrackLength());
  const int32_t trackStart = StartArrowExtent();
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
      // With a track of 168 starting at 16, a thumb from 50 to 120, a maximum of 200 and a
      // movement of 10, the free track is 98 and the value (10 + 50 - 16) / 98 x 200, about 89.8.
      float v = (float(d + Start(before) - trackStart) / free) * float(maximum);
      if (std::isfinite(v) && v != current) SetValue(std::min(std::max(v, float(minimum)), float(maximum)));
    }
  }
  const int32_t shortest = PieceLength(kStartPiece) + PieceLength(kFarPiece) + kThumbSlack;
  // Leaves room for both end pieces and some body between them; the end gives way, whichever piece
  // is dragged.
  if (end - start < shortest) end = start + shortest;
  if (float(end - start) > track) end = start + int32_t(track);
  // The movement is counted from the last point handled, not from where the drag began.
  SetGrab(p);
  // Must come before SetVisibleSpan, which starts from the thumb's current length. As that length
  // already matches the new span, it finds nothing to recentre and the dragged position holds.
  thumb = AlongAxis(start, end, Cross(before) - CrossStart(before));
  if (track > 0.0f) SetVisibleSpan(float(end - start) / track);
}

void ZZoomScrollBar::SetVisibleSpan(float span) {
  ZView* target = GetTargetView();
  if (!target) {
    Invalidate();
    return;
  }
  // An orientation that is neither horizontal nor vertical has no axis to lay the thumb on, so the
  // span is merely kept.
  if (!IsHorizontal() && GetOrientation() != kVertical) {
    StoreSpan(span);
    Invalidate();
    return;
  }
  const bool horizontal = IsHorizontal();
  const float track = float(TrackLength());
  const int32_t trackEnd = AxisLength() - EndArrowExtent();
  const int32_t trackStart = StartArrowExtent();
  const int32_t oldStart = Start(thumb), oldLength = End(thumb) - Start(thumb);
  // The scale this span would give, asked of the bar with the span in place.
  const float previousSpan = GetVisibleSpan();
  StoreSpan(span);
  const float zoom = GetZoomScale();
  // The old span goes back until the result has been checked, so the early return below leaves the
  // bar's state as it was.
  StoreSpan(previousSpan);
  const float spanned = span * track;
  // No finite, positive scale (a span or target length of 0) or no thumb to place: nothing
  // changes.
  if (!std::isfinite(zoom) || zoom <= 0.0f || !std::isfinite(spanned)) return;

  // The new thumb is trunc(span x T) long: a horizontal one keeps its centre, a vertical one its
  // far end, a full one its start.
  int32_t start = oldStart;
  if (span != 1.0f) {
    // For a thumb from 16 to 184 and a span of 0.5 on a track of 168, the new length is 84. A
    // horizontal thumb moves by 42 to 58..142, a vertical one by 84 to 100..184.
    const float shift = horizontal ? (float(oldLength) - spanned) * 0.5f : float(oldLength) - spanned;
    start = oldStart + int32_t(shift);
  }
  int32_t end = start + int32_t(spanned);
  if (end > trackEnd) {
    const int32_t back = trackEnd - end;
    start += back;
    end += back;
  }
  // Runs after the far limit, so the track start has the last word if both limits apply.
  if (start < trackStart) {
    end += trackStart - start;
    start = trackStart;
  }
  StoreSpan(span);
  thumb = AlongAxis(start, end, Cross(thumb) - CrossStart(thumb));

  boost::shared_ptr<ZMessage> scale(new ZMessage(horizontal ? ZSCALEHORIZONTAL : ZSCALEVERTICAL));
  scale->AddItem("Scale", zoom);
  target->HandleZMessage(scale);

  // The value counts zoomed units and the origin unzoomed ones. With the thumb 42 past the track
  // start and a scale of 2, the value is 84 and the origin 42, which agrees with ScrollTarget
  // dividing 84 by 2.
  StoreValue(float(start - trackStart) * zoom);
  const ZPoint origin = target->GetBoundsOrigin();
  if (horizontal)
    target->SetBoundsOrigin(start - trackStart, origin.y);
  else
    target->SetBoundsOrigin(origin.x, start - trackStart);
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
    // An unchanged origin is left alone, which spares the target a redraw.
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
    // Spreads the range over the track the thumb leaves free: a track of 168, a thumb of 84 and
    // position 100 of 200 give an offset of 42. With a maximum of 0 the thumb rests at the track
    // start.
    const float placed = (float(TrackLength()) - float(length)) * (position / float(maximum));
    if (std::isfinite(placed)) offset = int32_t(placed);
  }
  const int32_t trackStart = StartArrowExtent();
  thumb = AlongAxis(trackStart + offset, trackStart + offset + length, Cross(thumb) - CrossStart(thumb));
  Invalidate();
}

void ZZoomScrollBar::DrawThumb(const ZRect&) {
  const ZRect t = thumb;
  const bool horizontal = IsHorizontal();
  const int32_t startLength = PieceLength(kStartPiece), farLength = PieceLength(kFarPiece);
  if (HasPixels(startPiece)) DrawBitmapAtPoint(startPiece, ZPoint(t.left, t.top));
  if (HasPixels(farPiece))
    DrawBitmapAtPoint(farPiece, horizontal ? ZPoint(t.right - farLength, t.top) : ZPoint(t.left, t.bottom - farLength));
  // The body picture is stretched over what the end pieces leave, so the thumb can take any length
  // while its ends keep their shape.
  const ZRect body = horizontal ? ZRect(t.left + startLength, t.top, t.right - farLength, t.bottom)
                                : ZRect(t.left, t.top + startLength, t.right, t.bottom - farLength);
  if (HasPixels(thumbBody))
    DrawBitmapRect(thumbBody.get(), ZRect(0, 0, thumbBody->GetWidth(), thumbBody->GetHeight()), body);
  // Drawn last to lie on top of the body, and centred between the end pieces: with a body from 60
  // to 110 and a gripper 20 long it starts at 75.
  if (HasPixels(thumbGripper)) {
    if (horizontal)
      DrawBitmapAtPoint(
          thumbGripper,
          ZPoint(((t.right - farLength) - (t.left + startLength) - thumbGripper->GetWidth()) / 2 + t.left + startLength,
                 0));
    else
      DrawBitmapAtPoint(thumbGripper,
                        ZPoint(0, ((t.bottom - farLength) - (t.top + startLength) - thumbGripper->GetHeight()) / 2 +
                                      t.top + startLength));
  }
}

}  // namespace tarvo
