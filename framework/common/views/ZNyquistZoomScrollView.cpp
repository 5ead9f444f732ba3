/*
 * Turns drags in a corner box into two independent zoom factors and passes each to its scroll bar
 * as a visible span. Mouse-down and mouse-up messages are unpacked in HandleZMessage, which takes
 * those that belong to a zoom drag and leaves the rest to the base class. Between them, MouseMoved
 * adds up small steps from lastDragPoint. The bars exist only after AttachedToWindow, so code that
 * may run earlier tests them for null, while the zoom values live in the view itself.
 */
#include "ZNyquistZoomScrollView.h"

#include <algorithm>

#include "ZBitmap.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZMouseMods.h"
#include "ZNyquistZoomScrollBar.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const int32_t kBarThickness = 14;  // both bars, pixels
const int32_t kCornerMargin = ZNyquistZoomScrollBar::kCornerMargin;

// Limits a zoom to the allowed range, which also keeps the divisor in 1 / zoom at 1.0 or more.
float Clamped(float zoom) {
  return std::min(std::max(zoom, ZNyquistZoomScrollView::kMinimumZoom), ZNyquistZoomScrollView::kMaximumZoom);
}

}  // namespace

ZNyquistZoomScrollView::ZNyquistZoomScrollView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZScrollView(xml, looper), horizontalZoom(1.0f), verticalZoom(1.0f), dragging(false) {
  // Null XML leaves both zooms at 1.0 and the picture empty, a case DrawOverlay checks for.
  if (!xml) return;
  for (int i = 0; i < xml->CountNamedChildren("bitmap"); ++i) {
    boost::shared_ptr<ZXMLElement> child = xml->GetNamedChild("bitmap", i);
    if (child->AttributeEquals("type", "scalearrows"))
      scaleArrows.reset(new ZBitmap(child->GetStringAttribute("id"), GetApp()));
  }
}

ZNyquistZoomScrollView::~ZNyquistZoomScrollView() { scaleArrows.reset(); }

boost::shared_ptr<ZXMLElement> ZNyquistZoomScrollView::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZNyquistZoomScrollView::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZString ZNyquistZoomScrollView::GetClassNameString() { return ZString("ZNyquistZoomScrollViewClass"); }

// Measured up from the bottom edge, so the box follows a change of height: at height 200 it runs
// from y 172 to y 197.
ZRect ZNyquistZoomScrollView::GetCornerBoxRect() const {
  const int32_t h = GetBoundsRect().Height();
  return ZRect(1, h - 28, 32, h - 3);
}

// Point and modifiers are both read before the hit test, so even a click outside the corner box
// raises when one is absent.
void ZNyquistZoomScrollView::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (message->what == ZMOUSEDOWN) {
    const ZPoint point = message->Require<ZPoint>("ClickPoint", "Couldn't find ClickPoint in Message");
    const uint32_t mods = RequireMouseMods(*message);
    if (GetCornerBoxRect().Contains(point)) {
      MouseDown(point, mods);
      return;
    }
  } else if (message->what == ZMOUSEUP) {
    const ZPoint point = message->Require<ZPoint>("UpPoint", "Couldn't find UpPoint in Message");
    const uint32_t mods = RequireMouseMods(*message);
    // The test is the drag flag, not the position: a drag released far outside the corner box must
    // still end here.
    if (dragging) {
      MouseUp(point, mods);
      return;
    }
  }
  ZScrollView::HandleZMessage(message);
}

// New bars at each attachment (the scroll view took the earlier ones out when it was detached),
// both in front of the other subviews and sharing one control message.
void ZNyquistZoomScrollView::AttachedToWindow() {
  boost::shared_ptr<ZMessage> message(new ZMessage(0));
  const ZRect b = GetBoundsRect();
  // Each bar stops one thickness short of the other's edge, so they meet without overlapping. In
  // bounds (0, 0, 400, 300) the horizontal bar ends at x 386 and the vertical one at y 286.
  horizontalBar.reset(new ZNyquistZoomScrollBar(
      "horizbar", ZRect(b.left + kCornerMargin, b.bottom - kBarThickness, b.right - kBarThickness, b.bottom),
      ZScrollBar::kHorizontal, message, GetAppLooper()));
  horizontalBar->SetAnchorMask(kAnchorLeft | kAnchorRight | kAnchorBottom);
  // The second step is the bar's length less its two arrows, taken from the size it has just been
  // given.
  horizontalBar->SetSteps(1, horizontalBar->GetWidth() - 2 * ZNyquistZoomScrollBar::kArrowLength);
  AddSubview(horizontalBar, true);
  verticalBar.reset(new ZNyquistZoomScrollBar("vertbar",
                                              ZRect(b.right - kBarThickness, b.top, b.right, b.bottom - kBarThickness),
                                              ZScrollBar::kVertical, message, GetAppLooper()));
  verticalBar->SetAnchorMask(kAnchorRight | kAnchorTop | kAnchorBottom);
  verticalBar->SetSteps(1, verticalBar->GetHeight() - 2 * ZNyquistZoomScrollBar::kArrowLength);
  AddSubview(verticalBar, true);
  if (boost::shared_ptr<ZView> target = GetTargetView()) {
    horizontalBar->SetTargetView(target.get());
    verticalBar->SetTargetView(target.get());
    Layout();
  }
  horizontalBar->SetValue(0);
  verticalBar->SetValue(0);
}

void ZNyquistZoomScrollView::DrawOverlay(const ZRect&) {
  if (!scaleArrows) return;
  const ZRect box = GetCornerBoxRect();
  DrawBitmapAtPoint(scaleArrows, ZPoint(box.left + box.Width() / 2 - scaleArrows->GetWidth() / 2,
                                        box.top + box.Height() / 2 - scaleArrows->GetHeight() / 2));
}

// The box is tested here as well, so a direct call with a point elsewhere starts no drag.
// lastDragPoint must be set now because the first MouseMoved measures from it.
void ZNyquistZoomScrollView::MouseDown(ZPoint point, uint32_t) {
  if (!GetCornerBoxRect().Contains(point)) return;
  SetMouseTracking(true, true);
  lastDragPoint = point;
  dragging = true;
}

void ZNyquistZoomScrollView::MouseMoved(ZPoint point, uint32_t) {
  if (!dragging) return;
  const int32_t dx = point.x - lastDragPoint.x;
  const int32_t dy = lastDragPoint.y - point.y;  // upwards zooms in
  // The reference point moves on even when the zoom is held at a limit, so overshoot is not stored
  // up: at 1.0, 100 pixels left change nothing, and 50 back to the right give 1.25 at once.
  lastDragPoint = point;
  // From 1.0, a step of 100 pixels adds 0.5, giving zoom 1.5 and a visible span of about 0.67.
  horizontalZoom = Clamped(horizontalZoom + float(dx) / float(kPixelsPerZoom));
  verticalZoom = Clamped(verticalZoom + float(dy) / float(kPixelsPerZoom));
  if (horizontalBar) horizontalBar->SetVisibleSpan(1.0f / horizontalZoom);
  if (verticalBar) verticalBar->SetVisibleSpan(1.0f / verticalZoom);
}

void ZNyquistZoomScrollView::MouseUp(ZPoint, uint32_t modifiers) {
  dragging = false;
  SetMouseTracking(false, true);
  // Without the option key the zooms reached by the drag stay as they are.
  if (!(modifiers & kMouseModOption)) return;
  horizontalZoom = verticalZoom = 1.0f;
  for (ZScrollBar* bar : {horizontalBar.get(), verticalBar.get()}) {
    if (!bar) continue;
    bar->SetValue(0);
    bar->SetVisibleSpan(1.0f);
  }
}

void ZNyquistZoomScrollView::HideScrollBar(int32_t) {}

void ZNyquistZoomScrollView::ShowScrollBar(int32_t) {}

}  // namespace tarvo
