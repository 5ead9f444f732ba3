/*
 * Turns presses, drags, wheel steps and timer ticks into one number, the bar's value, and moves
 * the target view to it. Each of these paths ends in SetValue, which stores the value and hands it
 * to ScrollTarget. Drawing and hit testing work the thumb out again from value, span and range
 * through GetThumbRect, so no thumb position is stored. MouseDown records the pressed part and the
 * pointer, and HandleTimer and MouseMoved work from that state until MouseUp clears the part and
 * the timers. The arrow pictures decide the track length, so before they are loaded the whole bar
 * counts as track.
 */
#include "ZScrollBar.h"

#include <algorithm>
#include <cmath>

#include "ZBitmap.h"
#include "ZException.h"
#include "ZWindow.h"

namespace tarvo {

namespace {

const float kWheelPixels = 5.0f;  // per wheel step

// A picture without width or height counts as absent, so drawing skips it just as HasPicture keeps
// it out of the arrow hit tests.
bool HasPixels(const boost::shared_ptr<ZBitmap>& bitmap) {
  return bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0;
}

}  // namespace

// A span of 1 makes the thumb fill the track: there is no free length, so DragThumb moves nothing
// until a smaller span is set. The minimum span stays 0 until the bar is in a window and its track
// can be measured.
ZScrollBar::ZScrollBar(const char* name, const ZRect& frame, int32_t orientation, boost::shared_ptr<ZMessage> message,
                       ZLooper* looper)
    : ZControl(name, frame, message, looper),
      orientation(orientation),
      lineStep(1),
      pageStep(5),
      value(0.0f),
      visibleSpan(1.0f),
      rangeMinimum(0),
      rangeMaximum(100),
      repeatTimer(nullptr),
      delayTimer(nullptr),
      minimumVisibleSpan(0.0f) {}

ZScrollBar::~ZScrollBar() { StopTimers(); }

ZString ZScrollBar::GetClassNameString() { return ZString("ZScrollBarClass"); }

boost::shared_ptr<ZXMLElement> ZScrollBar::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZScrollBar::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

// Does no clamping: the stepping, dragging and wheel code clamp before they call. The value is
// stored before the target is redrawn, so code that runs during that redraw already reads the new
// one.
void ZScrollBar::SetValue(float newValue) {
  value = newValue;
  ScrollTarget(newValue);
}

// Leaves the value alone even when the new maximum lies below it; GetThumbRect pulls it back the
// next time the thumb is measured.
void ZScrollBar::SetRange(int32_t, int32_t maximum) {
  rangeMinimum = 0;
  rangeMaximum = maximum;
}

void ZScrollBar::GetRange(int32_t* minimum, int32_t* maximum) {
  if (minimum) *minimum = rangeMinimum;
  if (maximum) *maximum = rangeMaximum;
}

void ZScrollBar::SetVisibleSpan(float span) { visibleSpan = span > minimumVisibleSpan ? span : minimumVisibleSpan; }

void ZScrollBar::SetSteps(int32_t line, int32_t page) {
  lineStep = line;
  pageStep = page;
}

void ZScrollBar::GetSteps(int32_t* line, int32_t* page) const {
  if (line) *line = lineStep;
  if (page) *page = pageStep;
}

// --- Skin and geometry

boost::shared_ptr<ZBitmap> ZScrollBar::LoadPicture(const char* name) {
  return boost::shared_ptr<ZBitmap>(new ZBitmap(ZString(name), GetApp()));
}

void ZScrollBar::LoadSkin() {
  const bool horizontal = IsHorizontal();
  startArrow = LoadPicture(horizontal ? "ScrollBarLeftArrow.png" : "ScrollBarUpArrow.png");
  endArrow = LoadPicture(horizontal ? "ScrollBarRightArrow.png" : "ScrollBarDownArrow.png");
  track = LoadPicture(horizontal ? "ScrollBarHorizTrack.png" : "ScrollBarVertTrack.png");
  thumbBody = LoadPicture(horizontal ? "ThumbHorizBody.png" : "ThumbVertBody.png");
  thumbGripper = LoadPicture(horizontal ? "ThumbHorizGripper.png" : "ThumbVertGripper.png");
}

// The skin has to be loaded before TrackLength is asked, because the arrow sizes are subtracted
// there. A bar 200 long with two 16 pixel arrows has a track of 168 and a minimum span of 12 /
// 168, about 0.071. A span stored earlier is not raised here.
void ZScrollBar::AttachedToWindow() {
  ZControl::AttachedToWindow();
  LoadSkin();
  // A bar no longer than its arrows has no track to hold a thumb of 12 pixels.
  const int32_t length = TrackLength();
  if (length > 0) minimumVisibleSpan = float(kMinimumThumb) / float(length);
}

int32_t ZScrollBar::GetPartWidth(int32_t which) {
  // The mixed conditional yields a temporary copy of the pointer, and binding it to this reference
  // keeps it alive until the method returns.
  const boost::shared_ptr<ZBitmap>& piece = which == kStartArrow ? startArrow
                                            : which == kEndArrow ? endArrow
                                                                 : boost::shared_ptr<ZBitmap>();
  return piece ? piece->GetWidth() : 0;
}

int32_t ZScrollBar::GetPartHeight(int32_t which) {
  const boost::shared_ptr<ZBitmap>& piece = which == kStartArrow ? startArrow
                                            : which == kEndArrow ? endArrow
                                                                 : boost::shared_ptr<ZBitmap>();
  return piece ? piece->GetHeight() : 0;
}

ZRect ZScrollBar::EndArrowRect() {
  const int32_t w = GetPartWidth(kEndArrow), h = GetPartHeight(kEndArrow);
  if (IsHorizontal()) return ZRect(GetWidth() - w, 0, GetWidth(), h);
  return ZRect(0, GetHeight() - h, w, GetHeight());
}

// Example with a start arrow of 16, a track of 168, span 0.25 and value 50 of 100: the thumb is 42
// long, the free length is 126, the offset 63, so it runs from 79 to 121. Across the axis it takes
// the bar's full thickness.
ZRect ZScrollBar::GetThumbRect() {
  ZRect thumb(0, 0, GetWidth(), GetHeight());
  const int32_t trackStart = StartArrowExtent();
  const int32_t length = TrackLength();
  const int32_t t = int32_t(float(length) * visibleSpan);
  int32_t minimum = 0, maximum = 0;
  GetRange(&minimum, &maximum);
  int32_t offset = 0;
  if (maximum > 0) {
    // Measuring the thumb can therefore scroll the target, even from a draw or a hit test, once
    // the range has shrunk below the value. After this the value equals the maximum, so a nested
    // call does not come here again.
    if (value > float(maximum)) SetValue(float(maximum));
    const float placed = float(length - t) * value / float(maximum);
    offset = std::isfinite(placed) ? int32_t(placed) : 0;
  }
  int32_t start = trackStart + offset, end = trackStart + offset + t;
  // Covers a span below the minimum, such as one stored through StoreSpan or set before
  // attachment, and a length that truncation left just under 12.
  if (end - start < kMinimumThumb) end = start + kMinimumThumb;
  if (IsHorizontal()) {
    thumb.left = start;
    thumb.right = end;
  } else {
    thumb.top = start;
    thumb.bottom = end;
  }
  return thumb;
}

int32_t ZScrollBar::ArrowAt(ZPoint p) {
  if (HasPicture(kStartArrow) && ZRect(0, 0, GetPartWidth(kStartArrow), GetPartHeight(kStartArrow)).Contains(p))
    return kStartArrow;
  if (HasPicture(kEndArrow) && EndArrowRect().Contains(p)) return kEndArrow;
  return kNoPart;
}

// The order decides shared edges: an arrow wins over the thumb, and the thumb over the page areas,
// whose tests include the thumb's own edges. The page areas also take in points beside an arrow
// picture narrower than the bar.
int32_t ZScrollBar::HitTest(ZPoint p) {
  if (const int32_t arrow = ArrowAt(p)) return arrow;
  const ZRect thumb = GetThumbRect();
  if (thumb.Contains(p)) return kThumb;
  const int32_t w = GetWidth(), h = GetHeight();
  if (IsHorizontal()) {
    if (p.x >= 0 && p.x <= thumb.left && p.y >= 0 && p.y <= h) return kPageStart;
    if (p.x >= thumb.right && p.x <= w && p.y >= 0 && p.y <= h) return kPageEnd;
  } else {
    if (p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= thumb.top) return kPageStart;
    if (p.y >= thumb.bottom && p.y <= h && p.x >= 0 && p.x <= w) return kPageEnd;
  }
  return kNoPart;
}

// --- Pressing and stepping

void ZScrollBar::ScrollByPart(int32_t part) {
  int32_t delta = 0;
  switch (part) {
    case kStartArrow: delta = -lineStep; break;
    case kEndArrow: delta = lineStep; break;
    case kPageStart: delta = -pageStep; break;
    case kPageEnd: delta = pageStep; break;
    default: break;
  }
  // The thumb and kNoPart have no step, so MouseDown can pass any part here without moving the
  // target.
  if (delta == 0) return;
  int32_t minimum = 0, maximum = 0;
  GetRange(&minimum, &maximum);
  // The fraction is dropped before the step: 10.7 with a line step of 1 becomes 11. With a page
  // step of 5, 98 of 100 becomes 103 and is then cut to 100.
  int32_t v = int32_t(value) + delta;
  v = std::max(std::min(v, maximum), minimum);
  SetValue(float(v));
}

void ZScrollBar::StartRepeatTimer() {
  if (ZWindow* window = GetWindow()) repeatTimer = window->StartTimer(kRepeatMicroseconds);
}

// Both handles are cleared even without a window, since a non-null handle is what tells MouseMoved
// and HandleTimer that a timer is running.
void ZScrollBar::StopTimers() {
  ZWindow* window = GetWindow();
  if (repeatTimer && window) window->StopTimer(repeatTimer);
  if (delayTimer && window) window->StopTimer(delayTimer);
  repeatTimer = nullptr;
  delayTimer = nullptr;
}

void ZScrollBar::MouseDown(ZPoint p, uint32_t) {
  // The part is taken before any step, because ScrollByPart moves the thumb and the same point may
  // then hit something else.
  const int32_t part = HitTest(p);
  SetPressedPart(part);
  lastPointer = p;
  if (part == kPageStart || part == kPageEnd) {
    if (ZWindow* window = GetWindow()) delayTimer = window->StartTimer(kDelayMicroseconds);
  } else if (part == kStartArrow || part == kEndArrow) {
    StartRepeatTimer();
  }
  SetMouseTracking(true, true);
  ScrollByPart(part);
  if (part == kThumb) {
    const ZRect thumb = GetThumbRect();
    grabOffset = ZPoint(p.x - thumb.left, p.y - thumb.top);
  }
}

void ZScrollBar::MouseUp(ZPoint, uint32_t) {
  StopTimers();
  SetMouseTracking(false, true);
  SetPressedPart(kNoPart);
}

bool ZScrollBar::HandleTimer(EventLoopTimerRef timer) {
  if (!timer) return false;
  const int32_t part = GetPressedPart();
  // Returning true without a step leaves the timer running, so paging goes on if the pointer later
  // leaves the thumb on the pressed side.
  if (timer == repeatTimer) {
    // A page repeat stops where the thumb has reached the pointer.
    if ((part == kPageStart || part == kPageEnd) && GetThumbRect().Contains(lastPointer)) return true;
    ScrollByPart(part);
    return true;
  }
  if (timer == delayTimer) {
    // While the pointer is off the pressed part the delay timer keeps its handle, which also stops
    // MouseMoved from starting the repeat early. The thumb arriving under the pointer after the
    // first page counts as being off the part.
    if (HitTest(lastPointer) != part) return true;
    if (ZWindow* window = GetWindow()) window->StopTimer(delayTimer);
    delayTimer = nullptr;
    StartRepeatTimer();
    return true;
  }
  return false;
}

void ZScrollBar::MouseMoved(ZPoint p, uint32_t) {
  lastPointer = p;
  const int32_t part = GetPressedPart();
  if (part >= kStartArrow && part <= kPageEnd) {
    const int32_t over = HitTest(p);
    if (over != part && repeatTimer) {
      if (ZWindow* window = GetWindow()) window->StopTimer(repeatTimer);
      repeatTimer = nullptr;
      return;
    }
    // The repeat restarts only when neither timer exists; otherwise a second one would overwrite
    // the handle of the first, which could then no longer be stopped.
    if (over == part && !repeatTimer && !delayTimer) StartRepeatTimer();
    return;
  }
  if (part == kThumb) DragThumb(p);
}

void ZScrollBar::DragThumb(ZPoint p) {
  const bool horizontal = IsHorizontal();
  const ZRect thumb = GetThumbRect();
  const int32_t thumbStart = horizontal ? thumb.left : thumb.top;
  const int32_t thumbLength = horizontal ? thumb.Width() : thumb.Height();
  // Pixels the thumb must move to keep the pointer at the spot where it was grabbed. With the
  // thumb at 79, a grab of 10 and the pointer at 99, d is 10.
  int32_t d = (horizontal ? p.x : p.y) - thumbStart - (horizontal ? grabOffset.x : grabOffset.y);
  int32_t minimum = 0, maximum = 0;
  GetRange(&minimum, &maximum);
  const float current = GetValue();
  // A thumb held at an end of the range leaves it only with the pointer back over the thumb.
  if (current >= float(maximum) && d < 0 && HitTest(p) != kThumb) d = 0;
  if (current > float(minimum) || d < 1) {
    // The thumb's pixel position is truncated, so converting it back without movement would shift
    // the value: 50.3 of 100 over 126 free pixels lies at 63, which reads back as 50.
    if (d == 0) return;
  } else if (HitTest(p) != kThumb) {
    return;
  }
  float v = current;
  if (maximum != 0) {
    const int32_t trackStart = StartArrowExtent();
    const int32_t free = AxisLength() - trackStart - EndArrowExtent() - thumbLength;
    // No free track length: the thumb cannot move, and the value stays.
    if (free <= 0) return;
    // The inverse of the offset in GetThumbRect: a thumb start of 79 moved by 10, less the arrow's
    // 16, is 73 of 126 free pixels, or about 57.9 of 100.
    v = (float(thumbStart + d - trackStart) / float(free)) * float(maximum);
    if (!std::isfinite(v)) return;
  }
  if (v == current) return;
  v = std::min(std::max(v, float(minimum)), float(maximum));
  if (v != current) SetValue(v);
}

// The vertical wheel moves a vertical bar towards its end for a negative delta (the wheel turned
// towards the user) and a horizontal bar towards its end for a positive one.
void ZScrollBar::MouseWheel(ZPoint, uint32_t, uint16_t axis, int32_t delta) {
  float v = GetValue();
  const bool vertical = orientation == kVertical;
  // A wheel along the bar's own axis subtracts: a delta of -3 adds 15 pixels. A horizontal wheel
  // over a vertical bar matches neither branch and leaves v as it was.
  if ((axis == kVerticalWheel && vertical) || (axis == kHorizontalWheel && !vertical))
    v -= kWheelPixels * float(delta);
  else if (axis == kVerticalWheel && !vertical)
    v += kWheelPixels * float(delta);
  int32_t minimum = 0, maximum = 0;
  GetRange(&minimum, &maximum);
  v = std::min(std::max(v, float(minimum)), float(maximum));
  SetValue(v);
}

void ZScrollBar::ScrollTarget(float position) {
  ZView* target = GetTargetView();
  if (target && std::isfinite(position)) {
    // The origin of the other axis is passed back as read, so a horizontal and a vertical bar can
    // share one target.
    const ZPoint origin = target->GetBoundsOrigin();
    const bool horizontal = orientation == kHorizontal;
    if (position != float(horizontal ? origin.x : origin.y)) {
      if (horizontal)
        target->SetBoundsOrigin(int32_t(position), origin.y);
      else
        target->SetBoundsOrigin(origin.x, int32_t(position));
      target->RedrawNow();
    }
  }
  Invalidate();
}

// --- Drawing

void ZScrollBar::Draw(const ZRect& rect) {
  // The track picture covers the whole bar, the arrows' places included, so it has to be drawn
  // first.
  DrawTrack(rect);
  DrawArrows(rect);
  DrawThumb(rect);
}

void ZScrollBar::DrawTrack(const ZRect&) {
  if (HasPixels(track))
    DrawBitmapRect(track.get(), ZRect(0, 0, track->GetWidth(), track->GetHeight()), ZRect(0, 0, GetWidth(), GetHeight()));
}

void ZScrollBar::DrawArrows(const ZRect&) {
  if (HasPixels(startArrow)) DrawBitmapAtPoint(startArrow, ZPoint(0, 0));
  if (HasPixels(endArrow)) DrawBitmapAtPoint(endArrow, EndArrowRect().TopLeft());
}

void ZScrollBar::DrawThumb(const ZRect&) {
  ZRect thumb = GetThumbRect();
  if (HasPixels(thumbBody)) {
    DrawBitmapRect(thumbBody.get(), ZRect(0, 0, thumbBody->GetWidth(), thumbBody->GetHeight()), thumb);
  } else {
    // A dark outline, a light line along the top and left inside it, a mid grey face.
    SetBrushColor(ZColor{95, 95, 95, 255});
    FillRect(thumb);
    ZRect inner(thumb.left + 1, thumb.top + 1, thumb.right - 1, thumb.bottom - 1);
    SetBrushColor(ZColor{214, 214, 214, 255});
    FillRect(inner);
    inner.left += 1;
    inner.top += 1;
    SetBrushColor(ZColor{141, 141, 141, 255});
    FillRect(inner);
  }
  if (HasPixels(thumbGripper)) {
    thumb = GetThumbRect();
    // Centres the gripper on both axes: 8 pixels in a thumb of 42 start 17 in from its edge.
    DrawBitmapAtPoint(thumbGripper, ZPoint((thumb.Width() - thumbGripper->GetWidth()) / 2 + thumb.left,
                                           (thumb.Height() - thumbGripper->GetHeight()) / 2 + thumb.top));
  }
}

}  // namespace tarvo
