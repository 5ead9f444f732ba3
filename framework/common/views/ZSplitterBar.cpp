/*
 * Turns a mouse drag on a thin bar into resize requests to the parent box. HandleZMessage unpacks
 * each mouse message, sets the cursor and calls the mouse methods; MouseDown switches tracking on
 * and MouseUp off, and moves reach MouseMoved only while tracking is on. MouseMoved works out the
 * children from the two modes and the bar's place among its siblings, then sends the parent one
 * message. The bar does not move itself here; that is left to the box.
 */
#include "ZSplitterBar.h"

#include "ZBitmap.h"
#include "ZDrawingContext.h"
#include "ZException.h"
#include "ZMouseMods.h"
#include "ZWindow.h"

namespace tarvo {

namespace {

const ZColor kGripBackground = {180, 180, 180, 255};
const ZColor kLightEdge = {255, 255, 255, 128};
const ZColor kDarkEdge = {0, 0, 0, 128};
const int32_t kGripLength = 40;

// Two such fillers with the same flex share what the grip leaves: in a 240 pixel bar, 100 on each
// side.
boost::shared_ptr<ZView> Filler(const char* name, ZLooper* looper) {
  boost::shared_ptr<ZView> filler(new ZView(name, looper, 0));
  filler->SetFlex(1);
  return filler;
}

}  // namespace

ZSplitterBar::ZSplitterBar(const char* name, const ZRect& frame, int32_t orientation, int32_t packing, ZLooper* looper)
    : ZBox(name, frame, orientation, packing, looper),
      beforeMode(kResizeClosest),
      afterMode(kResizeClosest),
      grabPoint(0, 0) {
  AddSubview(Filler("flextop", GetAppLooper()), false);

  gripView.reset(new ZView("grippy", GetAppLooper(), 0));
  gripView->SetFlex(0);
  const ZRect b = GetBoundsRect();
  if (IsHorizontalBar()) {
    // Two less than the bar leaves one row free on each side for the edge lines of DrawOverlay: a
    // bar 8 high gets a grip 6 high.
    gripView->SetHeight(b.Height() - 2);
    gripView->SetWidth(kGripLength);
    gripBitmap.reset(new ZBitmap(ZString("splitter_grip_horz.png"), GetApp()));
    gripView->SetBackgroundStyle(kBackgroundStretchHeight);
  } else {
    gripView->SetWidth(b.Width() - 2);
    gripView->SetHeight(kGripLength);
    gripBitmap.reset(new ZBitmap(ZString("splitter_grip_vert.png"), GetApp()));
    gripView->SetBackgroundStyle(kBackgroundStretchWidth);
  }
  gripView->SetBackgroundColor(kGripBackground);
  gripView->SetBackgroundBitmap(gripBitmap);
  gripView->SetDrawBackground(true);
  gripView->SetAlign(kAlignCenter);
  AddSubview(gripView, false);

  AddSubview(Filler("flexbottom", GetAppLooper()), false);
}

ZSplitterBar::~ZSplitterBar() {}

void ZSplitterBar::SetGrippy(bool shown) {
  if (shown)
    gripView->Show();
  else
    gripView->Hide();
}

// The bar's own mouse handling; its children never see the mouse.
void ZSplitterBar::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  switch (message->what) {
    case ZMOUSEDOWN: {
      // The items are read first in each mouse case, so a missing one raises before the cursor or
      // tracking changes.
      const ZPoint point = message->Require<ZPoint>("ClickPoint", "Couldn't find ClickPoint in Message");
      const uint32_t mods = RequireMouseMods(*message, "Couldn't find MouseMods in message");
      SetCursor(BarCursor());
      MouseDown(point, mods);
      grabPoint = point;
      break;
    }
    case ZMOUSEMOVED: {
      const ZPoint point = message->Require<ZPoint>("MovePoint", "Couldn't find MovePoint in message");
      const uint32_t mods = RequireMouseMods(*message, "Couldn't find MouseMods in message");
      SetCursor(BarCursor());
      if (IsTrackingMouse()) MouseMoved(point, mods);
      break;
    }
    case ZMOUSEUP: {
      const ZPoint point = message->Require<ZPoint>("UpPoint", "Couldn't find UpPoint in message");
      const uint32_t mods = RequireMouseMods(*message, "Couldn't find MouseMods in message");
      SetCursor(ZWindow::kArrowCursor);
      MouseUp(point, mods);
      break;
    }
    default:
      ZView::HandleZMessage(message);
      break;
  }
}

void ZSplitterBar::MouseDown(ZPoint, uint32_t) { SetMouseTracking(true, true); }

void ZSplitterBar::MouseUp(ZPoint, uint32_t) { SetMouseTracking(false, true); }

// The grab point stays where the bar was grabbed, in the bar's coordinates: once the box has moved
// the bar, the next point is measured from its new place, so each move asks only for what remains.
void ZSplitterBar::MouseMoved(ZPoint point, uint32_t) {
  ZView* parent = GetParent();
  if (!parent) return;
  int index = 0;
  if (!parent->IndexOfSubview(this, index)) index = 0;
  const int count = parent->CountSubviews();
  // For a bar at index 1 of 5 children, closest gives 0 before and 2 after, farthest 0 and 4. Grow
  // and none give -1, which the branches below do not send.
  const int before = beforeMode == kResizeClosest ? index - 1 : beforeMode == kResizeFarthest ? 0 : -1;
  const int after = afterMode == kResizeClosest ? index + 1 : afterMode == kResizeFarthest ? count - 1 : -1;
  // Grabbed at y 3, a pointer 10 lower reads 13 and asks for 10. Once the box has moved the bar by
  // 10, the same pointer reads 3 again and asks for 0.
  const int32_t offset = IsHorizontalBar() ? point.y - grabPoint.y : point.x - grabPoint.x;
  const bool beforeSized = beforeMode == kResizeClosest || beforeMode == kResizeFarthest;
  const bool afterSized = afterMode == kResizeClosest || afterMode == kResizeFarthest;

  boost::shared_ptr<ZMessage> request(new ZMessage(ZBOXREDISTIBUTE));
  if (beforeSized && afterSized) {
    request->AddItem("Mode", ZResizeTargetMode(kMoveBoundary));
    request->AddItem("View1", int32_t(before));
    request->AddItem("View2", int32_t(after));
    request->AddItem("Offset", offset);
  } else if (beforeSized && afterMode == kResizeGrow) {
    request->AddItem("Mode", ZResizeTargetMode(kResizeChildAndBox));
    request->AddItem("View", int32_t(before));
    request->AddItem("Offset", offset);
  } else if (beforeSized && afterMode == kResizeNone) {
    request->AddItem("Mode", ZResizeTargetMode(kResizeChild));
    request->AddItem("View", int32_t(before));
    request->AddItem("Offset", offset);
  } else if (beforeMode == kResizeNone && afterSized) {
    // Only the child after the bar changes: dragging towards it shrinks it.
    request->AddItem("Mode", ZResizeTargetMode(kResizeChild));
    request->AddItem("View", int32_t(after));
    request->AddItem("Offset", int32_t(-offset));
  } else {
    // Reached with grow before the bar, or with none before it and no sized child after it; the
    // drag then has no effect.
    return;
  }
  parent->HandleZMessage(request);
}

void ZSplitterBar::DrawOverlay(const ZRect&) {
  boost::shared_ptr<ZDrawingContext> context = GetDrawingContext();
  if (!context) return;
  const int32_t w = GetWidth(), h = GetHeight();
  SetPenWidth(1);
  // The saved state lives until the method returns and so spans the antialias and colour changes
  // below; the pen width is set before it.
  ZDrawingContext::SavedState state(context.get());
  SetAntialias(false);
  SetPenColor(kLightEdge);
  if (IsHorizontalBar())
    DrawLine(0, 0, w - 1, 0);
  else
    DrawLine(0, 0, 0, h - 1);
  // The last row is h - 1: on a horizontal bar 300 by 8 the light line lies at y 0 and the dark
  // one at y 7, both from x 0 to 299.
  SetPenColor(kDarkEdge);
  if (IsHorizontalBar())
    DrawLine(0, h - 1, w - 1, h - 1);
  else
    DrawLine(w - 1, 0, w - 1, h - 1);
}

}  // namespace tarvo
