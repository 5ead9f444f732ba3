/*
 * Lets a framework window live inside a window that belongs to the host. Attaching binds a drawing
 * context and a mouse handler to the host window, and from then on the stored origin links editor
 * coordinates to the host port. Invalidation and point conversion both shift the port by that
 * origin for a moment and then put it back. Mouse-downs are converted, checked and sent on as
 * framework messages here, while other mouse events take the base class's path.
 */
#include "DAE_PluginWindow.h"

#include <iterator>

#include "ZDrawingContext.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZMouseMods.h"
#include "ZView.h"
#include "carbon/QuickDraw.h"

namespace tarvo {

namespace {

const EventTypeSpec kHostWindowMouseEvents[] = {
    {kEventClassMouse, kEventMouseDown},  {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseWheelMoved}, {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseDragged},
};

// The host window's port made current with its origin at (-x, -y); the previous port and the
// port's own origin come back when it goes.
class HostPortAtOrigin {
 public:
  // The port must be current before SetOrigin, which acts on the current port, and its bounds must
  // be read before they are shifted. With origin (10, 20) the port's corner becomes (-10, -20), so
  // editor point (0, 0) lies 10 pixels right of the corner and 20 below it.
  HostPortAtOrigin(WindowRef window, ZPoint origin) : port(GetWindowPort(window)) {
    QDSwapPort(port, &saved);
    GetPortBounds(port, &bounds);
    SetOrigin(int16_t(-origin.x), int16_t(-origin.y));
  }
  ~HostPortAtOrigin() {
    // The origin goes back first, while this port is still current; after SetPort the call would
    // shift the caller's port instead.
    SetOrigin(bounds.left, bounds.top);
    SetPort(saved);
  }
  HostPortAtOrigin(const HostPortAtOrigin&) = delete;
  HostPortAtOrigin& operator=(const HostPortAtOrigin&) = delete;

 private:
  CGrafPtr port;
  CGrafPtr saved = nullptr;
  Rect bounds{0, 0, 0, 0};
};

template <typename T>
OSStatus Read(EventRef event, EventParamName name, EventParamType type, T& value) {
  return GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
}

}  // namespace

DAE_PluginWindow::DAE_PluginWindow(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper)
    : ZWindow(xml, looper), origin(0, 0) {}

DAE_PluginWindow::~DAE_PluginWindow() {}

const char* DAE_PluginWindow::GetClassName() { return "DAE_PluginWindowClass"; }

void DAE_PluginWindow::Idle() {}

void DAE_PluginWindow::Hide() {}

void DAE_PluginWindow::DetachSysWindow() {
  // Clearing both fields makes a second detach harmless, and InvalidateRect then stops after
  // counting.
  if (windowEventHandler) RemoveEventHandler(windowEventHandler);
  windowEventHandler = nullptr;
  sysWindow = nullptr;
}

void DAE_PluginWindow::AttachToHostWindow(WindowRef window, int x, int y) {
  // Must come first: it removes the handler from the previous window before windowEventHandler is
  // overwritten below.
  DetachSysWindow();
  sysWindow = window;
  sysWindowAdopted = true;
  SetWindowDrawingContext(boost::shared_ptr<ZDrawingContext>(new ZDrawingContext(GetWindowPort(window))));
  origin = ZPoint(x, y);
  GetRootView()->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZWINDOWOFFSETCHANGED)));
  AttachViews();
  eventHandlerProc = NewEventHandlerUPP(EventHandlerProc);
  if (InstallEventHandler(GetWindowEventTarget(window), eventHandlerProc, std::size(kHostWindowMouseEvents),
                          kHostWindowMouseEvents, this, &windowEventHandler) != noErr)
    windowEventHandler = nullptr;
}

OSStatus DAE_PluginWindow::GlobalToLocal(const Point* global, ZPoint& local) {
  Point converted = *global;
  {
    // With the port's corner at global (100, 50) and origin (10, 20), global (150, 120) becomes
    // (40, 50); the root view's frame corner is then subtracted.
    HostPortAtOrigin port(sysWindow, origin);
    ::GlobalToLocal(&converted);
  }
  const ZRect frame = GetRootView()->GetFrame();
  local = ZPoint(converted.h - frame.left, converted.v - frame.top);
  return noErr;
}

void DAE_PluginWindow::InvalidateRect(const ZRect& r) {
  // Counted as ZWindow counts its own: uncounted, every paint looked unasked for and repainted
  // every view under it instead of the ones that changed.
  CountInvalidation();
  if (!sysWindow) return;
  OSStatus status;
  {
    // While the port is shifted, the editor rectangle can be passed on unchanged. Rect takes top
    // before left, unlike ZRect.
    HostPortAtOrigin port(sysWindow, origin);
    const Rect area{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
    status = InvalWindowRect(sysWindow, &area);
  }
  if (status != noErr && status != errInvalidWindowRef) ZTHROW(-1, "Error in ZWindow::InvalidateRect");
}

OSStatus DAE_PluginWindow::HandleMouseEvent(EventHandlerCallRef next, EventRef event, void* data) {
  if (GetEventKind(event) != kEventMouseDown) return ZWindow::HandleMouseEvent(next, event, data);
  Point where{0, 0};
  if (OSStatus status = Read(event, kEventParamMouseLocation, typeQDPoint, where)) return status;
  ZPoint point;
  if (OSStatus status = GlobalToLocal(&where, point)) return status;
  const ZRect client = GetClientRect();
  const bool inside =
      point.x >= client.left && point.x <= client.right && point.y >= client.top && point.y <= client.bottom;
  // Answering eventNotHandledErr lets Carbon offer the click to other handlers.
  if (!inside || GetUserFocusWindow() != sysWindow) return eventNotHandledErr;
  UInt32 modifiers = 0;
  if (OSStatus status = Read(event, kEventParamKeyModifiers, typeUInt32, modifiers)) return status;
  UInt32 clicks = 0;
  // The status is ignored on purpose of the flow: without a click count, clicks stays 0 and the
  // event goes out as a plain mouse-down, as does a count of 3.
  Read(event, kEventParamClickCount, typeUInt32, clicks);
  boost::shared_ptr<ZMessage> message(new ZMessage(clicks == 2 ? ZMOUSEDOUBLECLICK : ZMOUSEDOWN));
  message->AddItem("ClickPoint", point);
  AddMouseMods(*message, MouseModsFromEditorClick(modifiers));
  HandleZMessage(message);
  return noErr;
}

void DAE_PluginWindow::DrawRect(int left, int top, int right, int bottom) {
  const ZRect update(left, top, right, bottom);
  // BeginDrawing and EndDrawing must pair up, so a throwing paint ends the drawing before the
  // exception travels on.
  BeginDrawing(&update);
  try {
    ZWindow::DrawRect(update);
  } catch (...) {
    EndDrawing(&update);
    throw;
  }
  EndDrawing(&update);
}

void DAE_PluginWindow::GetBounds(int* left, int* top, int* right, int* bottom) {
  const ZRect client = GetClientRect();
  // Callers may pass null for a side they do not need.
  if (left) *left = client.left;
  if (top) *top = client.top;
  if (right) *right = client.right;
  if (bottom) *bottom = client.bottom;
}

}  // namespace tarvo
