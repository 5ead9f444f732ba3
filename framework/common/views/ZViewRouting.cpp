// The message side of ZView: the message switch, mouse routing down the tree, hit tests, the
// window, document and element bindings, focus, mouse tracking and tooltips.
#include "ZView.h"

#include "ZDocument.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMouseMods.h"
#include "ZWindow.h"
#include "carbon/HelpManager.h"

namespace tarvo {

namespace {

// Down and double click share the default name. RouteMouse reads the point and writes it for the
// child under the same name, so the two ends agree.
const char* PointItemName(int what) {
  switch (what) {
    case ZMOUSEUP: return "UpPoint";
    case ZMOUSEMOVED: return "MovePoint";
    case ZMOUSEWHEEL: return "WheelPoint";
    default: return "ClickPoint";
  }
}

ZPoint Less(ZPoint point, ZPoint by) { return ZPoint(point.x - by.x, point.y - by.y); }

}  // namespace

// Where a message changes this view and is also broadcast, the change comes first, so whoever
// receives the broadcast finds this view already updated.
void ZView::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  switch (message->what) {
    case ZPREFSCHANGED:
    case ZSAMPLERATECHANGED:
    case ZQTEVENT:
    case ZENABLE:
    case ZDISABLE:
    case ZRELEASEMOVIE:
      BroadcastMessage(message);
      break;
    case ZATTACHED:
      Attach(message);
      break;
    case ZDETACHED:
      Detach(message);
      break;
    case ZDOCUMENTCHANGED:
      BindDocument(message->Require<boost::shared_ptr<ZDocument>>("NewDocument"));
      BroadcastMessage(message);
      break;
    case ZDOCUMENTNEW:
      BindDocument(message->Require<boost::shared_ptr<ZDocument>>("Document"));
      BroadcastMessage(message);
      break;
    case ZDOCUMENTCLOSED:
      CloseDocument(message);
      break;
    case ZELEMENTCHANGED:
    case ZATTACHEDTOELEMENT:
      ElementChanged(message->Require<ZElementId>("elementid"));
      break;
    case ZHIDE:
      Hide();
      break;
    case ZSHOW:
      Show();
      break;
    case ZMOUSEDOWN:
    case ZMOUSEUP:
    case ZMOUSEDOUBLECLICK:
    case ZMOUSEMOVED:
    case ZMOUSEWHEEL:
      RouteMouse(message);
      break;
    case ZMOUSEENTERED:
      MouseEntered(message->Require<ZPoint>("EnteredPoint"));
      if (window) window->SetMouseView(this);
      break;
    case ZMOUSELEFT:
      MouseLeftMessage();
      break;
    case ZRESIZE:
      FollowParent(message->Require<ZRect>("ResizeRect"));
      break;
    case ZCHILDRESIZED:
      ChildResized();
      // The same message climbs the parent chain, each ancestor running its ChildResized before
      // passing it on, and stops at the view without a parent.
      if (parent) parent->HandleZMessage(message);
      break;
    case ZWINDOWOFFSETCHANGED:
      UpdateWindowOffset();
      BroadcastMessage(message);
      break;
    case ZSCALEHORIZONTAL:
      SetHorizontalScale(message->Require<float>("Scale"));
      BroadcastMessage(message);
      break;
    case ZSCALEVERTICAL:
      SetVerticalScale(message->Require<float>("Scale"));
      BroadcastMessage(message);
      break;
    case ZTIMER:
      HandleTimerMessage(message);
      break;
    default:
      break;
  }
}

// --- Window

void ZView::Attach(boost::shared_ptr<ZMessage> message) {
  // Set before anything else because every step below uses it. A null window ends the attach here,
  // with no broadcast and no AttachedToWindow call.
  window = message->Require<ZWindow*>("AttachedWindow");
  if (!window) return;
  if (IsNavigable()) window->AddNavigableView(this);
  // A filling view takes the parent's size less its own margins: a parent 200 wide with margins of
  // 10 and 20 gives a width of 170.
  if (fill && parent) {
    const int32_t width = parent->GetWidth() - margins.right - margins.left;
    const int32_t height = parent->GetHeight() - margins.bottom - margins.top;
    SetWidth(width);
    SetHeight(height);
  }
  RecordMargins();
  // SetAnimated only stores the flag while there is no window, so the registration it could not
  // make is made here.
  if (animated) window->AddAnimatedView(this);
  UpdateWindowOffset();
  BroadcastMessage(message);
  AttachedToWindow();
}

// The window pointer stays set through the broadcast and DetachedFromWindow, and is cleared last
// because stopping the timer and leaving need it. The animated flag is kept, so a later Attach
// registers the view again.
void ZView::Detach(boost::shared_ptr<ZMessage> message) {
  if (animated && window) window->RemoveAnimatedView(this);
  BroadcastMessage(message);
  DetachedFromWindow();
  if (window) {
    StopTooltipTimer();
    LeaveWindow();
  }
  window = nullptr;
}

// Needs a window; Detach tests for one before calling.
void ZView::LeaveWindow() { window->ForgetView(this); }

// The timer is forgotten even without a window, so a second call does nothing.
void ZView::StopTooltipTimer() {
  if (window && tooltipTimer) window->StopTimer(tooltipTimer);
  tooltipTimer = nullptr;
}

// --- Document and element

// A name the new document lacks keeps the element held before, no longer observed.
void ZView::BindDocument(const boost::shared_ptr<ZDocument>& newDocument) {
  // The new document is bound before the lookup and DocumentChanged runs last, so it sees the new
  // document and the element found there.
  documentBinding = ZElementBinding(newDocument, this);
  DetachFromElement();
  if (boost::shared_ptr<ZElement> found = element.Find(newDocument.get())) SetElement(found);
  DocumentChanged();
}

// DocumentClosed still finds the document; the view lets go of it afterwards.
void ZView::CloseDocument(boost::shared_ptr<ZMessage> message) {
  DetachFromElement();
  DocumentClosed();
  documentBinding.Release();
  BroadcastMessage(message);
}

// The returned pointer owns nothing. A caller that must keep the document alive takes
// GetSharedDocument instead.
ZDocument* ZView::GetDocument() const { return GetSharedDocument().get(); }

boost::shared_ptr<ZDocument> ZView::GetSharedDocument() const {
  // The cast is unchecked and relies on BindDocument putting nothing but documents into this
  // binding.
  return boost::static_pointer_cast<ZDocument>(documentBinding.GetElement());
}

std::string ZView::GetTargetName() const {
  return element.GetName().IsNull() ? std::string() : element.GetName().ToStdString();
}

// ElementAttached runs before observing starts. An animated view is not made an observer, and
// SetAnimated does not revisit that, so the flag's value at this call decides.
void ZView::SetElement(boost::shared_ptr<ZElement> newElement) {
  element.Set(newElement, nullptr);
  ElementAttached();
  if (!animated) element.Observe(this);
}

boost::shared_ptr<ZElement> ZView::GetElement() { return element.GetShared(); }

void ZView::DetachFromElement() { element.StopObserving(); }

// --- Mouse

void ZView::RouteMouse(boost::shared_ptr<ZMessage> message) {
  const int what = message->what;
  if (what == ZMOUSEDOWN || what == ZMOUSEDOUBLECLICK) HMHideTag();
  ZPoint point = message->Require<ZPoint>(PointItemName(what));
  const uint32_t modifiers = RequireMouseMods(*message);
  uint16_t axis = 0;
  int32_t delta = 0;
  if (what == ZMOUSEWHEEL) {
    axis = message->Require<uint16_t>("WheelAxis");
    delta = message->Require<int32_t>("WheelDelta");
  }
  // Every move restarts the tooltip timer, so a tip appears only after the mouse has rested for
  // the delay. A tracking view then keeps the move for itself, even over a child.
  if (what == ZMOUSEMOVED) {
    lastMousePoint = point;
    RestartTooltipTimer(point);
    if (tracking) {
      MouseMoved(point, modifiers);
      return;
    }
  }
  // A view that claims the press gets it directly, ahead of the ordinary descent by position. Its
  // window offset is subtracted in one step, so the point is taken to be in window coordinates.
  if (what == ZMOUSEDOWN) {
    if (ZView* target = FindMouseDownTarget(point)) {
      target->MouseDown(Less(point, target->GetWindowOffset()), modifiers);
      return;
    }
  }
  boost::shared_ptr<ZView> child;
  if (FindChildAt(child, point)) {
    // The child gets a new message because its point differs: (50, 40) over a child at (30, 10)
    // becomes (20, 30). The child's own RouteMouse requires the modifiers and wheel items too, so
    // they are copied.
    boost::shared_ptr<ZMessage> routed(new ZMessage(what));
    routed->AddItem(PointItemName(what), Less(point, child->GetPosition()));
    AddMouseMods(*routed, modifiers);
    if (what == ZMOUSEWHEEL) {
      routed->AddItem("WheelAxis", axis);
      routed->AddItem("WheelDelta", delta);
    }
    child->HandleZMessage(routed);
    return;
  }
  switch (what) {
    case ZMOUSEDOWN: MouseDown(point, modifiers); break;
    case ZMOUSEUP: MouseUp(point, modifiers); break;
    case ZMOUSEDOUBLECLICK: MouseDoubleClick(point); break;
    case ZMOUSEWHEEL: MouseWheel(point, modifiers, axis, delta); break;
    default: break;  // an untracked move that no child takes goes nowhere
  }
}

void ZView::MouseLeftMessage() {
  // Without this a pending timer could bring up a tip after the mouse has gone.
  if (HasTooltip()) {
    StopTooltipTimer();
    HMHideTag();
  }
  MouseLeft();
}

// Searches from the last subview back, since DrawTree paints in list order and the last one lies
// on top. On false, child may still hold the last view examined, so callers must test the result.
bool ZView::FindChildAt(boost::shared_ptr<ZView>& child, ZPoint point) {
  for (size_t i = subviews.size(); i-- > 0;) {
    child = subviews[i];
    if (child->visible && child->frame.Contains(point)) return true;
  }
  return false;
}

// Each level stores itself before descending, so the deepest match remains. A point outside the
// bounds returns false and leaves found untouched.
bool ZView::FindViewAt(ZView*& found, ZPoint point) {
  if (!bounds.Contains(point)) return false;
  found = this;
  for (auto& view : subviews) {
    if (view->visible && view->frame.Contains(point)) {
      view->FindViewAt(found, Less(point, view->GetPosition()));
      break;
    }
  }
  return true;
}

// Asks a view before its subviews, depth first. Neither visibility nor frame is tested here, so
// WantsMouseDownAt decides alone and may be given a point outside the view.
ZView* ZView::FindMouseDownTarget(ZPoint point) {
  if (WantsMouseDownAt(point)) return this;
  for (auto& view : subviews)
    if (ZView* target = view->FindMouseDownTarget(Less(point, view->GetPosition()))) return target;
  return nullptr;
}

void ZView::SetMouseTracking(bool on, bool capture) {
  // RouteMouse reads this flag, which is kept even when there is no window to tell.
  tracking = on;
  if (window) window->SetTrackingView(on, this, capture);
}

void ZView::SetCursor(int cursorId) {
  if (window) window->SetCursor(cursorId);
}

void ZView::SetFocus(bool take) {
  if (window && take) window->SetFocusView(this);
}

bool ZView::IsFocused() { return window && window->GetFocusView() == this; }

void ZView::RedrawNow() {
  if (!window) return;
  Invalidate();
  window->SendDrawContentEvent();
}

// --- Timers and tooltips

void ZView::HandleTimerMessage(boost::shared_ptr<ZMessage> message) {
  EventLoopTimerRef timer = message->Require<EventLoopTimerRef>("TimerID");
  // A timer the view handles itself goes no further; the tooltip's own timer is still broadcast
  // after the tip is shown.
  if (HandleTimer(timer)) return;
  // tooltipTimer is null while none runs, so a null timer must not count as a match.
  if (timer && timer == tooltipTimer) {
    StopTooltipTimer();
    ShowTooltip(GetBounds(), GetTooltipText(lastMousePoint, false), ZString(""));
  }
  BroadcastMessage(message);
}

void ZView::RestartTooltipTimer(ZPoint) {
  StopTooltipTimer();
  if (HasTooltip() && window) tooltipTimer = window->StartTimer(tooltipDelay);
}

// Moves the rectangle from view to screen coordinates, which the Help Manager expects: left 10
// with a window offset of 30 and a window origin of 100 gives 140.
void ZView::ShowTooltip(ZRect rect, ZString text, ZString extra) {
  ZPoint shift = windowOffset;
  if (window) shift += window->GetGlobalOrigin();
  HMHelpContentRec content = {};
  content.version = kMacHelpVersion;
  ZRect(rect.left + shift.x, rect.top + shift.y, rect.right + shift.x, rect.bottom + shift.y).ToQDRect(content.absHotRect);
  content.tagSide = kHMOutsideBottomCenterAligned;
  content.content[kHMMinimumContentIndex].contentType = kHMCFStringContent;
  content.content[kHMMinimumContentIndex].u.tagCFString = text.GetCFString();
  if (extra.Length() > 0) {
    content.content[kHMMaximumContentIndex].contentType = kHMCFStringContent;
    content.content[kHMMaximumContentIndex].u.tagCFString = extra.GetCFString();
  } else {
    content.content[kHMMaximumContentIndex].contentType = kHMNoContent;
  }
  HMDisplayTag(&content);
}

}  // namespace tarvo
