/*
 * Carries the Carbon events of a host's control and window to a tree of views. AttachToHostControl
 * binds the pane and installs both handlers with `this` as their data. A draw event selects the
 * port, then passes through BeginDrawing, DrawRect and EndDrawing. A mouse event goes from global
 * to content to root view coordinates before it becomes a message.
 */
#include "ZCarbonPane.h"

#include "ZDrawingContext.h"
#include "ZMessage.h"
#include "ZMouseMods.h"
#include "ZView.h"
#include "carbon/QuickDraw.h"

namespace tarvo {

namespace {

// Drawing is the only kind asked of the control; mouse presses come in through the window's list
// below.
const EventTypeSpec kHostControlEvents[] = {{kEventClassControl, kEventControlDraw}};
const EventTypeSpec kHostWindowEvents[] = {
    {kEventClassMouse, kEventMouseDown},    {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseUp},      {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseWheelMoved},
};

template <typename T>
OSStatus Read(EventRef event, EventParamName name, EventParamType type, T& value) {
  // Callers that ignore the status give the value a default first, for events that lack the
  // parameter.
  return GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
}

// A global QuickDraw point in the window's port coordinates (its content's).
ZPoint ContentPoint(WindowRef window, Point where) {
  CGrafPtr saved = nullptr;
  // GlobalToLocal works on the current port, so the window's port is made current for the
  // conversion and the previous one restored afterwards.
  QDSwapPort(GetWindowPort(window), &saved);
  ::GlobalToLocal(&where);
  SetPort(saved);
  return ZPoint(where.h, where.v);
}

}  // namespace

ZCarbonPane::ZCarbonPane(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZWindow(xml, looper), hostControl(nullptr), controlHandler(nullptr) {}

ZCarbonPane::~ZCarbonPane() { RemoveHostHandlers(); }

void ZCarbonPane::RemoveHostHandlers() {
  if (controlHandler) RemoveEventHandler(controlHandler);
  // Clearing the reference makes a repeated call harmless; attaching and destruction both come
  // through here.
  controlHandler = nullptr;
  if (windowEventHandler) RemoveEventHandler(windowEventHandler);
  windowEventHandler = nullptr;
}

void ZCarbonPane::AttachToHostControl(ControlRef control, WindowRef window, const ZPoint* offset) {
  RemoveHostHandlers();
  hostControl = control;
  sysWindow = window;
  sysWindowAdopted = true;
  WindowAttributes attributes = 0;
  // hostControl and sysWindow are already set at this point, and a failure here or below does not
  // undo them.
  if (GetWindowAttributes(window, &attributes) != noErr) return;
  if (attributes & kWindowCompositingAttribute) {
    compositing = true;
    // In a compositing window the host control itself serves as the content pane.
    contentPane = control;
  } else {
    compositing = false;
  }
  AttachViews();
  // The root view moves before the message goes out, so a view that handles it can read the new
  // offset.
  GetRootView()->MoveTo(offset ? *offset : ZPoint(0, 0));
  GetRootView()->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZWINDOWOFFSETCHANGED)));
  eventHandlerProc = NewEventHandlerUPP(EventHandlerProc);
  if (InstallEventHandler(GetControlEventTarget(control), eventHandlerProc, std::size(kHostControlEvents),
                          kHostControlEvents, this, &controlHandler) != noErr)
    return;
  // If this second installation fails, the control's handler stays installed until
  // RemoveHostHandlers runs.
  if (InstallEventHandler(GetWindowEventTarget(window), eventHandlerProc, std::size(kHostWindowEvents),
                          kHostWindowEvents, this, &windowEventHandler) != noErr)
    return;
  SizeControl(control, int16_t(GetWidth()), int16_t(GetHeight()));
}

CGrafPtr ZCarbonPane::BeginDrawing(const ZRect* update) {
  GrafPtr port = nullptr;
  GetPort(&port);
  // The context takes whatever port is current, so HandleControlEvent must select the event's port
  // before calling this.
  SetWindowDrawingContext(boost::shared_ptr<ZDrawingContext>(new ZDrawingContext(port)));
  return ZWindow::BeginDrawing(update);
}

void ZCarbonPane::EndDrawing(const ZRect* update) { ZWindow::EndDrawing(update); }

void ZCarbonPane::DrawFromMessage(boost::shared_ptr<ZMessage> message) { GetRootView()->DrawFromMessage(message); }

ZPoint ZCarbonPane::RootRelative(ZPoint contentPoint) const {
  // The frame's corner is the pane's offset in the content: with the frame at (20, 30), content
  // point (50, 70) becomes (30, 40).
  const ZRect frame = GetRootView()->GetFrame();
  return ZPoint(contentPoint.x - frame.left, contentPoint.y - frame.top);
}

OSStatus ZCarbonPane::HandleControlEvent(EventHandlerCallRef next, EventRef event, void* data) {
  const UInt32 kind = GetEventKind(event);
  if (kind != kEventControlDraw && kind != kEventControlClick) return ZWindow::HandleControlEvent(next, event, data);
  ControlRef control = nullptr;
  Read(event, kEventParamDirectObject, typeControlRef, control);
  // The null test also covers an event that names no control.
  if (!control || control != hostControl) return eventNotHandledErr;

  if (kind == kEventControlClick) {
    UInt32 clicks = 0, modifiers = 0;
    Point where{0, 0};
    Read(event, kEventParamClickCount, typeUInt32, clicks);
    Read(event, kEventParamMouseLocation, typeQDPoint, where);
    Read(event, kEventParamKeyModifiers, typeUInt32, modifiers);
    // Only a count of exactly 2 is a double click; a third quick click is sent as ZMOUSEDOWN
    // again.
    SendMouseMessage(clicks == 2 ? ZMOUSEDOUBLECLICK : ZMOUSEDOWN, "ClickPoint",
                     RootRelative(ContentPoint(sysWindow, where)), MouseModsFromWindowEvent(modifiers));
    return noErr;
  }

  // The host decides the port: the one the event names, else the current one.
  CGrafPtr port = nullptr, saved = nullptr;
  const bool portGiven = Read(event, kEventParamGrafPort, typeGrafPtr, port) == noErr;
  if (portGiven) {
    GetPort(&saved);
    SetPort(port);
  }
  // Without a region in the event the whole root view is redrawn. With one, its bounding box is
  // used, so gaps between separate parts are redrawn too.
  ZRect update = GetRootView()->GetFrame();
  RgnHandle region = nullptr;
  if (Read(event, kEventParamRgnHandle, typeQDRgnHandle, region) == noErr && region) {
    Rect bounds;
    GetRegionBounds(region, &bounds);
    update = ZRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
  }
  try {
    BeginDrawing(&update);
    DrawRect(update);
    EndDrawing(&update);
  } catch (...) {
    // The host's port is put back before the exception travels on, as on the normal path; saved is
    // set only when the event gave a port.
    if (portGiven) SetPort(saved);
    throw;
  }
  if (portGiven) SetPort(saved);
  return noErr;
}

OSStatus ZCarbonPane::HandleMouseEvent(EventHandlerCallRef, EventRef event, void*) {
  Point where{0, 0};
  UInt32 modifiers = 0;
  Read(event, kEventParamMouseLocation, typeQDPoint, where);
  Read(event, kEventParamKeyModifiers, typeUInt32, modifiers);
  const ZPoint p = ContentPoint(sysWindow, where);
  const ZRect frame = GetRootView()->GetFrame();
  const bool inside = p.x >= frame.left && p.x <= frame.right && p.y >= frame.top && p.y <= frame.bottom;
  // A tracking view keeps receiving events outside the frame, so its points may be negative: x 5
  // with the frame's left at 20 arrives as -15.
  if (!inside && !GetTrackingView()) return eventNotHandledErr;
  const uint32_t mods = MouseModsFromWindowEvent(modifiers);
  switch (GetEventKind(event)) {
    case kEventMouseDown: {
      UInt32 clicks = 0;
      Read(event, kEventParamClickCount, typeUInt32, clicks);
      SendMouseMessage(clicks == 2 ? ZMOUSEDOUBLECLICK : ZMOUSEDOWN, "ClickPoint", RootRelative(p), mods);
      return noErr;
    }
    case kEventMouseUp:
      SendMouseMessage(ZMOUSEUP, "UpPoint", RootRelative(p), mods);
      return noErr;
    case kEventMouseMoved:
    case kEventMouseDragged:
      SendMouseMessage(ZMOUSEMOVED, "MovePoint", RootRelative(p), mods);
      return noErr;
    case kEventMouseWheelMoved: {
      // The wheel's location is measured from the top of the window structure, so the title bar's
      // height is taken off to reach content coordinates: y 100 under a bar of 22 becomes 78.
      RgnHandle titleBar = NewRgn();
      GetWindowRegion(sysWindow, kWindowTitleBarRgn, titleBar);
      Rect bar;
      GetRegionBounds(titleBar, &bar);
      DisposeRgn(titleBar);
      EventMouseWheelAxis axis = 0;
      int32_t delta = 0;
      HIPoint inStructure = CGPointMake(0, 0);
      Read(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, axis);
      Read(event, kEventParamMouseWheelDelta, typeLongInteger, delta);
      Read(event, kEventParamWindowMouseLocation, typeHIPoint, inStructure);
      const ZPoint content(int32_t(inStructure.x), int32_t(inStructure.y) - (bar.bottom - bar.top));
      // The message is built here rather than through SendMouseMessage because it also carries the
      // axis and the delta.
      boost::shared_ptr<ZMessage> wheel(new ZMessage(ZMOUSEWHEEL));
      wheel->AddItem("WheelPoint", RootRelative(content));
      AddMouseMods(*wheel, mods);
      wheel->AddItem("WheelAxis", uint16_t(axis));
      wheel->AddItem("WheelDelta", int(delta));
      HandleZMessage(wheel);
      return noErr;
    }
    default:
      return eventNotHandledErr;
  }
}

}  // namespace tarvo
