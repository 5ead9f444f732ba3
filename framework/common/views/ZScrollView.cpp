/*
 * Keeps a window onto a larger target view and two scroll bars in step with each other. Layout is
 * the centre: a new target, an attachment, Shown and ChildResized lead to it, and it computes the
 * target's bounds, then gives each bar its numbers through LayoutBar. LayoutBar may show or hide a
 * bar, which changes the room and calls Layout again from inside, so Layout must tolerate being
 * re-entered. A wheel message becomes a call on one of the bars.
 */
#include "ZScrollView.h"

#include <algorithm>

#include "ZAppServices.h"
#include "ZClassRegistry.h"
#include "ZException.h"
#include "ZMouseMods.h"
#include "ZScrollBar.h"
#include "ZXMLElement.h"

namespace tarvo {

namespace {

const uint32_t kHorizontalBarAnchors = ZView::kAnchorLeft | ZView::kAnchorRight | ZView::kAnchorBottom;
const uint32_t kVerticalBarAnchors = ZView::kAnchorRight | ZView::kAnchorTop | ZView::kAnchorBottom;

}  // namespace

// Virtual calls made from here, such as Layout through SetTargetView, run this class's versions,
// not a derived view's. No bars exist yet, so that first layout reserves no room for them. Both
// steps stay 1 without a `scrollsteps` element.
ZScrollView::ZScrollView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZView(xml, looper), horizontalStep(1), verticalStep(1) {
  if (!xml) return;
  boost::shared_ptr<ZXMLElement> targetview = xml->GetNamedChild("targetview", 0);
  boost::shared_ptr<ZXMLElement> description = targetview ? targetview->GetNamedChild("view", 0) : targetview;
  if (description) {
    const char* className = description->GetAttribute("class");
    ZAppServices* app = GetAppServices();
    if (!app) ZTHROW(-1, std::string("Unregistered Class ") + (className ? className : "") + " found in xml\n");
    boost::shared_ptr<ZView> made =
        boost::dynamic_pointer_cast<ZView>(app->GetClassRegistry()->Create(className ? className : "", description));
    // An object that is not a ZView fails the cast and is dropped, which leaves the scroll view
    // without a target.
    if (made) SetTargetView(made);
  }
  if (boost::shared_ptr<ZXMLElement> steps = xml->GetNamedChild("scrollsteps", 0)) {
    horizontalStep = steps->GetUIntAttribute("horz");
    verticalStep = steps->GetUIntAttribute("vert");
  }
}

ZScrollView::~ZScrollView() {}

boost::shared_ptr<ZXMLElement> ZScrollView::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZScrollView::ExtractBody(boost::shared_ptr<ZXMLElement>) { ZTHROW(-2, "Implement ExtractBody\n"); }

ZString ZScrollView::GetClassNameString() { return ZString("ZScrollViewClass"); }

void ZScrollView::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  if (message->what != ZMOUSEWHEEL) {
    ZView::HandleZMessage(message);
    return;
  }
  // All four items are read before anything scrolls, so a missing one raises with the position
  // unchanged.
  const ZPoint point = message->Require<ZPoint>("WheelPoint", "Couldn't find WheelPoint in Message");
  const uint32_t mods = RequireMouseMods(*message);
  const uint16_t axis = message->Require<uint16_t>("WheelAxis", "Couldn't find WheelAxis in Message");
  const int32_t delta = message->Require<int32_t>("WheelDelta", "Couldn't find WheelDelta in Message");
  MouseWheel(point, mods, axis, delta);
}

void ZScrollView::SetTargetView(boost::shared_ptr<ZView> view) {
  if (target) {
    RemoveSubview(target);
    target->SetBoundsRect(ZRect(0, 0, target->GetWidth(), target->GetHeight()));
  }
  target = view;
  AddSubview(view, false);
  if (horizontalBar) horizontalBar->SetTargetView(view.get());
  if (verticalBar) verticalBar->SetTargetView(view.get());
  Layout();
}

// New bars each time: both go in front of the other subviews, so the target paints over them.
void ZScrollView::AttachedToWindow() {
  boost::shared_ptr<ZMessage> message(new ZMessage(0));
  const ZRect b = GetBoundsRect();
  const int32_t thick = ZScrollBar::GetHorizBarHeight(), narrow = ZScrollBar::GetVertBarWidth();
  // The bars leave the corner free: in a 300 by 200 view with both thicknesses 15, this one covers
  // x 0 to 285 at y 185 to 200, the vertical one y 0 to 185 at x 285 to 300.
  horizontalBar.reset(new ZScrollBar("horizbar", ZRect(b.left, b.bottom - thick, b.right - narrow, b.bottom),
                                     ZScrollBar::kHorizontal, message, GetAppLooper()));
  horizontalBar->SetAnchorMask(kHorizontalBarAnchors);
  AddSubview(horizontalBar, true);
  verticalBar.reset(new ZScrollBar("vertbar", ZRect(b.right - narrow, b.top, b.right, b.bottom - thick),
                                   ZScrollBar::kVertical, message, GetAppLooper()));
  verticalBar->SetAnchorMask(kVerticalBarAnchors);
  AddSubview(verticalBar, true);
  if (target) {
    horizontalBar->SetTargetView(target.get());
    verticalBar->SetTargetView(target.get());
    Layout();
  }
}

// The pointers stay set, so the getters and Layout still reach the old bars until the next
// attachment replaces them.
void ZScrollView::DetachedFromWindow() {
  RemoveSubview(verticalBar);
  RemoveSubview(horizontalBar);
}

// LayoutBar leaves bar visibility alone while the scroll view is hidden, so the bars catch up
// here.
void ZScrollView::Shown() { Layout(); }

void ZScrollView::ChildResized() { Layout(); }

void ZScrollView::MouseWheel(ZPoint point, uint32_t modifiers, uint16_t axis, int32_t delta) {
  ZScrollBar* bar = nullptr;
  if (axis == ZScrollBar::kVerticalWheel)
    bar = verticalBar && verticalBar->IsVisible() ? verticalBar.get() : horizontalBar.get();
  else
    bar = horizontalBar.get();
  if (bar) bar->MouseWheel(point, modifiers, axis, delta);
}

void ZScrollView::Layout() {
  const int32_t h = horizontalBar && horizontalBar->IsVisible() ? horizontalBar->GetHeight() : 0;
  const int32_t v = verticalBar && verticalBar->IsVisible() ? verticalBar->GetWidth() : 0;
  if (!target) return;
  const ZRect b = GetBoundsRect(), f = target->GetFrame();
  // The current left and top are kept as the scroll position; only the far edges are recomputed.
  // With 285 pixels of room, content 500 wide and left at 250, right becomes 535, 35 too far, so
  // the window ends as 215 to 500. Content only 200 wide gives 0 to 200.
  ZRect t = target->GetBoundsRect();
  t.right = t.left + (b.Width() - v);
  t.bottom = t.top + (b.Height() - h);
  // Scrolled past the content's end (the view grew): pull the window back, never before 0.
  if (t.right > f.right) {
    t.left -= t.right - f.right;
    t.right = f.right;
    t.left = std::max(t.left, 0);
  }
  if (t.bottom > f.bottom) {
    t.top -= t.bottom - f.bottom;
    t.bottom = f.bottom;
    t.top = std::max(t.top, 0);
  }
  target->SetBoundsRect(t);
  target->SetBoundsOrigin(t.left, t.top);
  target->Invalidate();
  // Showing or hiding a bar lays everything out again with the new room; what this pass measured
  // before is stale then, so it ends.
  if (boost::shared_ptr<ZScrollBar> bar = horizontalBar)
    if (LayoutBar(*bar, f.Width(), t.Width(), horizontalStep, kHorizontalBar)) return;
  // Nothing measured here is used after this call, so its result can be ignored.
  if (boost::shared_ptr<ZScrollBar> bar = verticalBar) LayoutBar(*bar, f.Height(), t.Height(), verticalStep, kVerticalBar);
}

// A target without content on this axis needs no scrolling: the whole of it shows and the range
// is empty. True when the bar was shown or hidden, which laid the view out again.
bool ZScrollView::LayoutBar(ZScrollBar& bar, int32_t content, int32_t visible, uint32_t step, int32_t which) {
  // Content 500 with 200 visible gives a span of 0.4 and a range of 0 to 299; once all of it is
  // visible the ratio reaches 1 and the bar is hidden.
  const float ratio = content > 0 ? float(visible) / float(content) : 1.0f;
  bar.SetVisibleSpan(ratio);
  bar.SetRange(0, content > 0 ? std::max(std::max(content - 1, 0) - visible, 0) : 0);
  bar.SetSteps(int32_t(step), visible);
  if (!IsVisible()) return false;
  // Showing or hiding does nothing for a bar already in that state, so comparing before and after
  // tells whether the bar changed.
  const bool shown = bar.IsVisible();
  if (ratio < 1.0f)
    ShowScrollBar(which);
  else
    HideScrollBar(which);
  return bar.IsVisible() != shown;
}

void ZScrollView::ShowScrollBar(int32_t which) {
  if (which == kVerticalBar) {
    // This early return also stops the recursion: when the nested Layout asks for the same bar
    // again, it is already visible.
    if (!verticalBar || verticalBar->IsVisible()) return;
    verticalBar->Show();
    if (horizontalBar) horizontalBar->SetSize(GetWidth() - verticalBar->GetWidth(), horizontalBar->GetHeight());
    Layout();
  } else if (which == kHorizontalBar) {
    if (!horizontalBar || horizontalBar->IsVisible()) return;
    horizontalBar->Show();
    if (verticalBar) verticalBar->SetSize(verticalBar->GetWidth(), GetHeight() - horizontalBar->GetHeight());
    Layout();
  }
}

void ZScrollView::HideScrollBar(int32_t which) {
  if (which == kVerticalBar) {
    if (!verticalBar || !verticalBar->IsVisible()) return;
    verticalBar->Hide();
    Layout();
    if (horizontalBar) horizontalBar->SetSize(GetWidth(), horizontalBar->GetHeight());
  } else if (which == kHorizontalBar) {
    if (!horizontalBar || !horizontalBar->IsVisible()) return;
    horizontalBar->Hide();
    if (verticalBar) verticalBar->SetSize(verticalBar->GetWidth(), GetHeight());
    Layout();
  }
}

}  // namespace tarvo
