// The Carbon half of ZWindow: making or adopting the Carbon window, translating its events into
// messages, drawing passes, invalidation, timers, the edit gesture of the view that tracks the
// mouse, and destruction.
#include "ZWindow.h"

#include <cctype>

#include "ZApp.h"
#include "ZCommandList.h"
#include "ZDocumentMap.h"
#include "ZDrawingContext.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZFile.h"
#include "ZFileDocumentManager.h"
#include "ZMessage.h"
#include "ZMouseMods.h"
#include "ZParameterGestures.h"
#include "ZSystemVersion.h"
#include "ZTimer.h"
#include "ZView.h"
#include "ZWindowManager.h"
#include "carbon/Menus.h"
#include "carbon/QuickDraw.h"

namespace tarvo {

namespace {

// The own-window, adopted-window and content-pane tables, in installation order.
const EventTypeSpec kOwnWindowEvents[] = {
    {kEventClassWindow, kEventWindowClose},       {kEventClassWindow, kEventWindowBoundsChanged},
    {kEventClassMouse, kEventMouseMoved},         {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseDragged},       {kEventClassMouse, kEventMouseWheelMoved},
    {kEventClassMenu, kEventMenuOpening},         {kEventClassMenu, kEventMenuEnableItems},
    {kEventClassCommand, kEventCommandProcess},   {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},
};
// Shorter than the table for own windows: close, bounds, menu, command and key events of an
// adopted window are left to the handlers of whoever made it.
const EventTypeSpec kAdoptedWindowEvents[] = {
    {kEventClassWindow, kEventWindowHandleContentClick}, {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseUp},                   {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseWheelMoved},
};
// These are installed on the pane but go to the same EventHandlerProc, which tells them from
// window events by their class and passes them to HandleControlEvent.
const EventTypeSpec kContentPaneEvents[] = {
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlClick},
    {kEventClassControl, kEventControlBoundsChanged},
};

constexpr WindowAttributes kResizableAttributes = 0x1208001f;
constexpr WindowAttributes kFixedAttributes = 0x12080009;

// Hot-key characters of the keys that do not type their own.
struct KeyTranslation {
  UInt32 keyCode;
  char character;
};
// Looked up by key code after the typed character was read, and the match replaces it: key code
// 123 goes out as '%', which is 37, whatever the key typed.
constexpr KeyTranslation kTranslatedKeys[] = {{115, '$'}, {119, '#'}, {123, '%'}, {124, '\''}};

// The size comes from the variable, so its type must be the one that `type` names. Callers that
// ignore the status set the variable first, so that a missing parameter leaves a defined value.
template <typename T>
OSStatus Read(EventRef event, EventParamName name, EventParamType type, T& value) {
  return GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
}

// Makes a port current for a scope and puts the one before back, whatever happens in between.
class PortSwap {
 public:
  explicit PortSwap(CGrafPtr port) { QDSwapPort(port, &saved); }
  ~PortSwap() { SetPort(saved); }
  // Not copyable, as a second copy would put the saved port back a second time, at the wrong
  // moment.
  PortSwap(const PortSwap&) = delete;
  PortSwap& operator=(const PortSwap&) = delete;

 private:
  CGrafPtr saved = nullptr;
};

}  // namespace

ZWindow::~ZWindow() {
  DeleteOwnedLists();
  // The tree is detached first: a view that someone else keeps alive must not keep a pointer to
  // this window. The views leave the lists and stop their timers as they go, so those must still
  // exist. A destructor raises nothing: what a view's hook raises is dropped.
  if (rootView && rootView->IsAttached()) {
    try {
      rootView->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZDETACHED)));
    } catch (...) {
    }
  }
  rootView.reset();
  drawingContext.reset();
  // Needs sysWindow, so it comes before the window is disposed of and the field cleared.
  RemoveDragHandlers();
  if (windowEventHandler) RemoveEventHandler(windowEventHandler);
  // The pane's handler was installed without keeping its reference and cannot be removed by
  // itself. EventHandlerProc tests this field, so once it is null, events that the disposal below
  // sets off are turned away instead of reaching a half-destroyed window.
  windowEventHandler = nullptr;
  // The pane and its handler go with the window. A pane made here in a window that stays (a
  // host's, or a child's) goes now: its handler would call this window after it is gone.
  if (sysWindow && !child && !sysWindowAdopted)
    DisposeWindow(sysWindow);
  else if (ownsContentPane)
    DisposeControl(contentPane);
  contentPane = nullptr;
  sysWindow = nullptr;
  // StopTimer works through `timer`, so the running timer has to be stopped before that object is
  // released.
  if (animationTimer) StopTimer(animationTimer);
  animationTimer = nullptr;
  timer.reset();
}

void ZWindow::DetachSysWindow() {}

const std::vector<EventTypeSpec>& ZWindow::BuildEventTypeList(bool) {
  eventTypes.clear();
  return eventTypes;
}

// The window and its view tree share one context; a root view that exists already is brought up to
// date here.
void ZWindow::SetWindowDrawingContext(boost::shared_ptr<ZDrawingContext> context) {
  drawingContext = context;
  if (rootView) rootView->SetDrawingContext(context);
}

// Either adopts the host's window or makes one, then puts a user pane in it for drawing and
// clicks. The first step that fails ends the method without raising, and what was made up to then
// stays in the fields for the destructor to clear. The drawing context comes last, so it is made
// only when all steps before it worked.
void ZWindow::CreateSysWindow(ZWindow*, WindowRef hostWindow) {
  eventHandlerProc = NewEventHandlerUPP(EventHandlerProc);
  // Toolbox rectangles run top, left, bottom, right: a window 400 wide and 300 high gives {0, 0,
  // 300, 400}. The position is left at the origin because Show moves the window to its place.
  const Rect bounds{0, 0, int16_t(rect.height), int16_t(rect.width)};
  if (hostWindow) {
    sysWindow = hostWindow;
    // Set before anything can fail, so that the destructor does not dispose of the host's window.
    sysWindowAdopted = true;
    WindowAttributes attributes = 0;
    if (GetWindowAttributes(sysWindow, &attributes) != noErr) return;
    // The host's choice decides here how the pane is embedded, and later which call InvalidateRect
    // uses.
    compositing = attributes & kWindowCompositingAttribute;
    if (InstallEventHandler(GetWindowEventTarget(sysWindow), eventHandlerProc, std::size(kAdoptedWindowEvents),
                            kAdoptedWindowEvents, this, &windowEventHandler) != noErr)
      return;
  } else {
    if (CreateNewWindow(tool ? kFloatingWindowClass : kDocumentWindowClass,
                        resizable ? kResizableAttributes : kFixedAttributes, &bounds, &sysWindow) != noErr)
      return;
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, GetName(), kCFStringEncodingMacRoman);
    const OSStatus titled = SetWindowTitleWithCFString(sysWindow, name);
    CFRelease(name);
    if (titled != noErr) return;
    compositing = true;
    if (InstallEventHandler(GetWindowEventTarget(sysWindow), eventHandlerProc, std::size(kOwnWindowEvents),
                            kOwnWindowEvents, this, &windowEventHandler) != noErr)
      return;
    if (dropTarget) InstallDragHandlers();
  }
  if (CreateUserPaneControl(nullptr, &bounds, 0, &contentPane) != noErr) return;
  // Set as soon as the pane exists, before it is embedded: if embedding fails, the destructor
  // still knows that the pane was made here.
  ownsContentPane = true;
  if (compositing) {
    HIViewRef root = HIViewGetRoot(sysWindow);
    if (!root) return;
    HIViewRef content = nullptr;
    if (HIViewFindByID(root, kHIViewWindowContentID, &content) != noErr) return;
    if (HIViewAddSubview(content, contentPane) != noErr) return;
  } else {
    ControlRef root = nullptr;
    // Without compositing, controls hang from a root control. Asking for one fails when the window
    // has none yet, and only then is one created.
    if (GetRootControl(sysWindow, &root) != noErr && CreateRootControl(sysWindow, &root) != noErr) return;
    if (EmbedControl(contentPane, root) != noErr) return;
  }
  if (InstallEventHandler(GetControlEventTarget(contentPane), eventHandlerProc, std::size(kContentPaneEvents),
                          kContentPaneEvents, this, nullptr) != noErr)
    return;
  SetWindowDrawingContext(boost::shared_ptr<ZDrawingContext>(new ZDrawingContext(GetWindowPort(sysWindow))));
}

OSStatus ZWindow::EventHandlerProc(EventHandlerCallRef next, EventRef event, void* data) {
  auto* window = static_cast<ZWindow*>(data);
  // The handler reference is null until installation has finished and again once the destructor
  // has removed it; in both states the object is not ready for events, so they go to the next
  // handler.
  if (!window || !window->windowEventHandler) return eventNotHandledErr;
  try {
    switch (GetEventClass(event)) {
      case kEventClassWindow:
        return window->HandleWindowEvent(next, event, data);
      case kEventClassMouse:
        // This concerns mouse-class events alone. Clicks come as window or control events, so they
        // still get through in an inactive window.
        if (!IsWindowActive(window->sysWindow)) return eventNotHandledErr;
        return window->HandleMouseEvent(next, event, data);
      case kEventClassCommand:
        return window->HandleCommandEvent(next, event, data);
      case kEventClassKeyboard:
        return window->HandleKeyboardEvent(next, event, data);
      case kEventClassMenu:
        return window->HandleMenuEvent(next, event, data);
      case kEventClassControl:
        return window->HandleControlEvent(next, event, data);
      default:
        return eventNotHandledErr;
    }
  } catch (ZException& failure) {
    failure.Report();
  } catch (...) {
    // Nothing may cross into the toolbox; the event goes on to the next handler.
  }
  return eventNotHandledErr;
}

// Builds the message and hands it over at once, within the event call. The receiver finds the
// position under a name that depends on the kind: "ClickPoint", "UpPoint" or "MovePoint".
void ZWindow::SendMouseMessage(int what, const char* pointName, ZPoint point, uint32_t mouseMods) {
  boost::shared_ptr<ZMessage> message(new ZMessage(what));
  message->AddItem(pointName, point);
  AddMouseMods(*message, mouseMods);
  HandleZMessage(message);
}

OSStatus ZWindow::HandleWindowEvent(EventHandlerCallRef, EventRef event, void*) {
  switch (GetEventKind(event)) {
    // Answering noErr claims the event, so the toolbox's standard close, which would dispose of
    // the window behind this object's back, does not follow.
    case kEventWindowClose: {
      // In a host the application ignores "ZQUIT": a window made here closes by its close style.
      ZApp* app = GetApp();
      if (app && app->IsInHost() && !sysWindowAdopted)
        HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZCLOSE)));
      else if (app)
        app->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZQUIT)));
      return noErr;
    }
    // One event covers both moving and resizing, so both messages go out, the size first. Left
    // 100, top 50, right 500, bottom 350 gives a "SizedRect" with those edges and a "MovePoint" of
    // (100, 50).
    case kEventWindowBoundsChanged: {
      Rect bounds;
      if (OSStatus status = Read(event, kEventParamCurrentBounds, typeQDRectangle, bounds)) return status;
      boost::shared_ptr<ZMessage> sized(new ZMessage(ZSIZED));
      sized->AddItem("SizedRect", ZRect(bounds.left, bounds.top, bounds.right, bounds.bottom));
      HandleZMessage(sized);
      boost::shared_ptr<ZMessage> moved(new ZMessage(ZMOVED));
      moved->AddItem("MovePoint", ZPoint(bounds.left, bounds.top));
      HandleZMessage(moved);
      return noErr;
    }
    case kEventWindowHandleContentClick: {
      UInt32 clicks = 0, modifiers = 0;
      Point where{0, 0};
      ZPoint point;
      {
        // The toolbox conversion below works relative to the current port, so this window's port
        // must be current. It stays so while the click message is handled and is put back on every
        // way out, the early return included.
        PortSwap swap(GetWindowPort(sysWindow));
        Read(event, kEventParamClickCount, typeUInt32, clicks);
        Read(event, kEventParamMouseLocation, typeQDPoint, where);
        Read(event, kEventParamKeyModifiers, typeUInt32, modifiers);
        ::GlobalToLocal(&where);
        point = ZPoint(where.h, where.v);
        const ZRect client = GetClientRect();
        // Points on the right and bottom edges still count as inside. A click outside the client
        // area is passed on, so the other handlers of the window can have it.
        if (point.x < client.left || point.x > client.right || point.y < client.top || point.y > client.bottom)
          return eventNotHandledErr;
        // Exactly two clicks make a double click; a third in quick succession arrives with a count
        // of 3 and is an ordinary press again.
        SendMouseMessage(clicks == 2 ? ZMOUSEDOUBLECLICK : ZMOUSEDOWN, "ClickPoint", point,
                         MouseModsFromWindowEvent(modifiers));
      }
      return noErr;
    }
    default:
      return eventNotHandledErr;
  }
}

// Turns the four mouse kinds into three messages: moves with and without a button held both become
// ZMOUSEMOVED. A missing position or missing modifiers end the method with the read's own status,
// before a message is sent.
OSStatus ZWindow::HandleMouseEvent(EventHandlerCallRef, EventRef event, void*) {
  const UInt32 kind = GetEventKind(event);
  if (kind != kEventMouseUp && kind != kEventMouseMoved && kind != kEventMouseDragged && kind != kEventMouseWheelMoved)
    return eventNotHandledErr;
  Point where;
  if (OSStatus status = Read(event, kEventParamMouseLocation, typeQDPoint, where)) return status;
  ZPoint point;
  if (OSStatus status = GlobalToLocal(&where, point)) return status;
  UInt32 modifiers = 0;
  if (OSStatus status = Read(event, kEventParamKeyModifiers, typeUInt32, modifiers)) return status;
  const uint32_t mods = MouseModsFromWindowEvent(modifiers);
  if (kind == kEventMouseUp) {
    SendMouseMessage(ZMOUSEUP, "UpPoint", point, mods);
  } else if (kind == kEventMouseWheelMoved) {
    EventMouseWheelAxis axis = 0;
    int32_t delta = 0;
    // Unlike the position, axis and delta may be missing: they then stay 0 and the wheel message
    // is still sent.
    Read(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, axis);
    Read(event, kEventParamMouseWheelDelta, typeLongInteger, delta);
    boost::shared_ptr<ZMessage> wheel(new ZMessage(ZMOUSEWHEEL));
    wheel->AddItem("WheelPoint", point);
    AddMouseMods(*wheel, mods);
    wheel->AddItem("WheelAxis", uint16_t(axis));
    wheel->AddItem("WheelDelta", int(delta));
    HandleZMessage(wheel);
  } else {
    SendMouseMessage(ZMOUSEMOVED, "MovePoint", point, mods);
  }
  return noErr;
}

// From screen to root-view coordinates. With the content area at left 100, top 50 and the root
// view at (0, 20), the screen point h 350, v 220 becomes (350 - 100 - 0, 220 - 50 - 20) = (250,
// 150). The root view must exist.
OSStatus ZWindow::GlobalToLocal(const Point* global, ZPoint& local) {
  Rect content;
  if (OSStatus status = GetWindowBounds(sysWindow, kWindowContentRgn, &content)) return status;
  const ZPoint root = rootView->GetPosition();
  local = ZPoint(global->h - content.left - root.x, global->v - content.top - root.y);
  return noErr;
}

OSStatus ZWindow::HandleCommandEvent(EventHandlerCallRef, EventRef event, void*) {
  if (GetEventKind(event) != kEventCommandProcess) return eventNotHandledErr;
  HICommand command{};
  Read(event, kEventParamDirectObject, typeHICommand, command);
  ZApp* app = GetApp();
  // Quit is claimed even when there is no application to tell, so no other handler acts on it as
  // well.
  if (command.commandID == kHICommandQuit) {
    if (app) app->HandleZMessage(boost::shared_ptr<ZMessage>(new ZMessage(ZQUIT)));
    return noErr;
  }
  // The application's command manager gets the command id as the menu id, together with the Carbon
  // window it came from.
  boost::shared_ptr<ZMessage> menuCommand(new ZMessage(ZMENUCOMMAND));
  menuCommand->AddItem("MenuID", int(command.commandID));
  menuCommand->AddItem("CmdWindow", sysWindow);
  if (app) app->GetCommandManager()->HandleZMessage(menuCommand);
  // The command goes on to the other Carbon handlers.
  return eventNotHandledErr;
}

OSStatus ZWindow::HandleKeyboardEvent(EventHandlerCallRef, EventRef event, void*) {
  const UInt32 kind = GetEventKind(event);
  if (kind != kEventRawKeyDown && kind != kEventRawKeyRepeat) return eventNotHandledErr;
  unsigned char code = 0;
  UInt32 keyCode = 0, modifiers = 0;
  Read(event, kEventParamKeyMacCharCodes, typeChar, code);
  Read(event, kEventParamKeyCode, typeUInt32, keyCode);
  Read(event, kEventParamKeyModifiers, typeUInt32, modifiers);
  // The character is held unsigned because toupper is defined only for values an unsigned char can
  // have, and bytes above 127 do occur.
  char hotkey = char(std::toupper(code));
  for (const KeyTranslation& key : kTranslatedKeys)
    if (key.keyCode == keyCode) hotkey = key.character;
  boost::shared_ptr<ZMessage> command(new ZMessage(ZKEYCOMMAND));
  // The character is widened as a signed byte: 'a' has become 'A' and goes out as 65, while a byte
  // of 0xC4 would go out as -60. Receivers must compare with signed values.
  command->AddItem("hotkey", int(int8_t(hotkey)));
  command->AddItem("shift", bool(modifiers & shiftKey));
  command->AddItem("control", bool(modifiers & controlKey));
  if (ZApp* app = GetApp()) app->GetCommandManager()->HandleZMessage(command);
  // Every key press and repeat is the window's, whether or not a command took it.
  return noErr;
}

OSStatus ZWindow::HandleMenuEvent(EventHandlerCallRef, EventRef event, void*) {
  const UInt32 kind = GetEventKind(event);
  if (kind != kEventMenuOpening && kind != kEventMenuEnableItems) return eventNotHandledErr;
  MenuRef menu = nullptr;
  Read(event, kEventParamDirectObject, typeMenuRef, menu);
  // Item 0 means the menu as a whole, the same item that ZProgressDialog::HandleMenuEnable
  // disables. It is enabled before the application gets ZMENUINIT, so whatever the application
  // then changes is not overwritten here.
  EnableMenuItem(menu, 0);
  boost::shared_ptr<ZMessage> init(new ZMessage(ZMENUINIT));
  init->AddItem("Handle", menu);
  init->AddItem("Position", 0);
  init->AddItem("Top", 0);
  if (ZApp* app = GetApp()) app->HandleZMessage(init);
  return noErr;
}

// Handles the pane's three events: clicks become the same messages as content clicks, a new
// position moves the root view, and a draw request runs one drawing pass.
OSStatus ZWindow::HandleControlEvent(EventHandlerCallRef, EventRef event, void*) {
  switch (GetEventKind(event)) {
    case kEventControlClick: {
      Point where;
      if (Read(event, kEventParamMouseLocation, typeQDPoint, where) != noErr) return eventNotHandledErr;
      ZPoint point;
      if (OSStatus status = GlobalToLocal(&where, point)) return status;
      UInt32 modifiers = 0, clicks = 0;
      Read(event, kEventParamKeyModifiers, typeUInt32, modifiers);
      Read(event, kEventParamClickCount, typeUInt32, clicks);
      SendMouseMessage(clicks == 2 ? ZMOUSEDOUBLECLICK : ZMOUSEDOWN, "ClickPoint", point,
                       MouseModsFromWindowEvent(modifiers));
      return noErr;
    }
    case kEventControlBoundsChanged: {
      HIRect bounds;
      if (OSStatus status = Read(event, kEventParamCurrentBounds, typeHIRect, bounds)) return status;
      // Keeps the root view where the pane is. GlobalToLocal subtracts this position, so mouse
      // points would be off by the pane's offset without it. Fractions are cut off: 10.75 becomes
      // 10.
      rootView->MoveTo(ZPoint(int32_t(bounds.origin.x), int32_t(bounds.origin.y)));
      return noErr;
    }
    case kEventControlDraw: {
      const ZRect frame = rootView->GetFrame();
      // Without a usable region in the event the whole frame is redrawn.
      ZRect update = frame;
      RgnHandle region = nullptr;
      if (Read(event, kEventParamRgnHandle, typeQDRgnHandle, region) == noErr && region) {
        Rect bounds;
        GetRegionBounds(region, &bounds);
        // The region counts from the pane's corner and is shifted by the frame's. With the frame
        // at left 0, top 20, a region from (10, 10) to (50, 30) becomes an update from (10, 30) to
        // (50, 50).
        update = ZRect(bounds.left + frame.left, bounds.top + frame.top, bounds.right + frame.left,
                       bounds.bottom + frame.top);
      }
      BeginDrawing(&update);
      DrawRect(update);
      EndDrawing(&update);
      return noErr;
    }
    default:
      return eventNotHandledErr;
  }
}

// Opens the drawing context that EndDrawing closes, so the two calls belong in pairs. Neither
// looks at the rectangle it is given. CreateSysWindow must have got as far as making the context.
CGrafPtr ZWindow::BeginDrawing(const ZRect*) {
  drawingContext->BeginCGContext();
  return drawingContext->GetPort();
}

void ZWindow::EndDrawing(const ZRect*) { drawingContext->EndCGContext(); }

// The views are attached, the window is placed and OnShow has run before the window appears, so it
// is not seen half prepared. A child or an adopted window is neither moved nor shown here, as its
// position is not this object's to set.
void ZWindow::Show() {
  AttachViews();
  if (sysWindow && !child && !sysWindowAdopted) MoveWindow(sysWindow, int16_t(rect.left), int16_t(rect.top), true);
  OnShow();
  if (sysWindow && !child && !sysWindowAdopted) ShowWindow(sysWindow);
}

void ZWindow::Hide() {
  if (sysWindow) HideWindow(sysWindow);
}

bool ZWindow::IsVisible() { return IsWindowVisible(sysWindow); }

void ZWindow::InvalidateRect(const ZRect& r) {
  // Counts requests, so it also grows while there is no Carbon window.
  ++invalidationCount;
  if (!sysWindow) return;
  if (compositing && contentPane) {
    // HIViewSetNeedsDisplayInRect exists only from Mac OS X 10.4 on; earlier systems take the area
    // as a region, which this code makes and has to dispose of.
    if (systemVersion.IsSystemBefore104()) {
      RgnHandle region = NewRgn();
      const Rect area{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
      RectRgn(region, &area);
      HIViewSetNeedsDisplayInRegion(contentPane, region, true);
      DisposeRgn(region);
    } else {
      // The edges turn into an origin and a size: left 10, top 20, right 110, bottom 70 gives a
      // rectangle at (10, 20), 100 wide and 50 high.
      const HIRect area = CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
      HIViewSetNeedsDisplayInRect(contentPane, &area, true);
    }
    return;
  }
  const Rect area{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
  // Without compositing the window itself is invalidated. A window reference the toolbox no longer
  // knows is passed over, as nothing is left to redraw; any other failure raises.
  const OSStatus status = InvalWindowRect(sysWindow, &area);
  if (status != noErr && status != errInvalidWindowRef) ZTHROW(-1, "Error in ZWindow::InvalidateRect");
}

void ZWindow::SetTitle(const char* text) {
  if (!sysWindow) return;
  // Null text gives an empty title. The bytes are read as Mac Roman, as for the first title in
  // CreateSysWindow.
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text ? text : "", kCFStringEncodingMacRoman);
  SetWindowTitleWithCFString(sysWindow, string);
  CFRelease(string);
}

ZPoint ZWindow::GetGlobalOrigin() {
  if (!sysWindow) return ZPoint(0, 0);
  // LocalToGlobal starts from the current port, so this window's must be current for (0, 0) to
  // come out as its own corner on the screen.
  PortSwap swap(GetWindowPort(sysWindow));
  Point origin{0, 0};
  LocalToGlobal(&origin);
  return ZPoint(int32_t(origin.h), int32_t(origin.v));
}

void ZWindow::SetCursor(int cursorId) {
  // Only the arrow is set here; a request for another cursor leaves the present one as it is.
  if (cursorId != kArrowCursor) return;
  Cursor arrow;
  ::SetCursor(GetQDGlobalsArrow(&arrow));
}

void ZWindow::SetSize(int32_t width, int32_t height) {
  if (sysWindow) {
    // The upper left corner stays and the far edges move. At left 100, top 50, a size of 400 by
    // 300 gives top 50, left 100, bottom 350, right 500.
    const Rect content{int16_t(rect.top), int16_t(rect.left), int16_t(rect.top + height), int16_t(rect.left + width)};
    SetWindowBounds(sysWindow, kWindowContentRgn, &content);
  }
  rect.width = width;
  rect.height = height;
  rootView->SetSize(width, height);
}

// Asks for the content to be drawn at once: the event goes straight to the window's target, not
// through the queue, and the result is what its handlers answered. The event was made here, so it
// is released here. Without a window there is nothing to draw, which is no error.
OSStatus ZWindow::SendDrawContentEvent() {
  if (!sysWindow) return noErr;
  EventRef event = nullptr;
  if (OSStatus status = CreateEvent(nullptr, kEventClassWindow, kEventWindowDrawContent, GetCurrentEventTime(),
                                    kEventAttributeNone, &event))
    return status;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof sysWindow, &sysWindow);
  const OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(sysWindow));
  ReleaseEvent(event);
  return status;
}

void ZWindow::CascadeChildWindows() { ZTHROW(-2, "Implement ZWindow::CascadeChildWindows"); }
void ZWindow::EndDrag() { ZTHROW(-2, "Implement ZWindow::EndDrag"); }
void ZWindow::Minimize() { ZTHROW(-2, "Implement ZWindow::Minimize"); }
void ZWindow::MoveDrag() { ZTHROW(-2, "Implement ZWindow::MoveDrag"); }
void ZWindow::Restore() { ZTHROW(-2, "Implement ZWindow::Restore"); }
void ZWindow::TileChildWindows(bool) { ZTHROW(-2, "Implement ZWindow::TileChildWindows"); }

// The result identifies the running timer to StopTimer and is null when the window has no timer
// object; StopTimer accepts that null.
EventLoopTimerRef ZWindow::StartTimer(uint64_t microseconds) { return timer ? timer->Start(microseconds, this) : nullptr; }

void ZWindow::StopTimer(EventLoopTimerRef running) {
  if (timer && running) timer->Stop(running);
}

void ZWindow::TimerProc(EventLoopTimerRef tick, void* data) {
  auto* window = static_cast<ZWindow*>(data);
  if (!window) return;
  try {
    boost::shared_ptr<ZMessage> message(new ZMessage(ZTIMER));
    // The receiver can tell several timers of one window apart by this reference.
    message->AddItem("TimerID", tick);
    window->HandleZMessage(message);
  } catch (...) {
    // A failing tick is dropped: the timer keeps running and the next tick tries again.
  }
}

// Reports a gesture when tracking changes. With capture, switching on for a view begins its
// gesture and doing so again for the same view is silent; switching off ends it, and a further
// switching off is silent because nothing is tracked any more. Without capture the tracked view
// stays as it was.
void ZWindow::SetTrackingView(bool on, ZView* view, bool capture) {
  if (on) {
    if (view == trackingView) return;
    if (capture) trackingView = view;
  } else {
    if (!trackingView) return;
    if (capture) trackingView = nullptr;
  }
  ReportGesture(on, view);
}

// A plug-in's host groups the automation of one drag between the two calls; an application that
// is no plug-in is not told.
void ZWindow::ReportGesture(bool begin, ZView* view) {
  ZParameterGestures* gestures = dynamic_cast<ZParameterGestures*>(GetApp());
  if (!gestures || !view) return;
  // This reference keeps the element alive during the call into the host.
  boost::shared_ptr<ZElement> element = view->GetElement();
  if (!element) return;
  if (begin)
    gestures->BeginParameterGesture(element.get());
  else
    gestures->EndParameterGesture(element.get());
}

}  // namespace tarvo

namespace tarvo {

// --- Drops.

void ZWindow::InstallDragHandlers() {
  // A handler that is set means both are installed, so a second call does nothing.
  if (dragTrackingHandler) return;
  dragTrackingHandler = NewDragTrackingHandlerUPP(DragTrackingTrampoline);
  dragReceiveHandler = NewDragReceiveHandlerUPP(DragReceiveTrampoline);
  // The Drag Manager gets this object as user data and hands it back to the trampolines, so the
  // handlers must be removed before the object goes.
  InstallTrackingHandler(dragTrackingHandler, sysWindow, this);
  InstallReceiveHandler(dragReceiveHandler, sysWindow, this);
}

void ZWindow::RemoveDragHandlers() {
  if (!dragTrackingHandler) return;
  // Removal looks for the same procedure on the same window, which must therefore still exist; the
  // destructor calls this before it disposes of the window.
  RemoveTrackingHandler(dragTrackingHandler, sysWindow);
  RemoveReceiveHandler(dragReceiveHandler, sysWindow);
  dragTrackingHandler = nullptr;
  dragReceiveHandler = nullptr;
}

// Nothing may unwind into the Drag Manager: a failure refuses the drag, a ZException reported.
OSErr ZWindow::DragTrackingTrampoline(DragTrackingMessage message, WindowRef window, void* data, DragRef drag) {
  if (!data) return noErr;
  try {
    return static_cast<ZWindow*>(data)->DragTrackingHandler(message, window, data, drag);
  } catch (ZException& failure) {
    failure.Report();
  } catch (...) {
  }
  return userCanceledErr;
}

OSErr ZWindow::DragReceiveTrampoline(WindowRef window, void* data, DragRef drag) {
  if (!data) return noErr;
  try {
    return static_cast<ZWindow*>(data)->DragReceiveHandler(window, data, drag);
  } catch (ZException& failure) {
    failure.Report();
  } catch (...) {
  }
  return userCanceledErr;
}

OSErr ZWindow::DragTrackingHandler(DragTrackingMessage message, WindowRef, void*, DragRef drag) {
  switch (message) {
    case kDragTrackingEnterWindow:
      // The verdict is formed once, on entry, and kept in dragAccepted until the drag leaves;
      // DragReceiveHandler relies on it. Clearing it first keeps the answer for an earlier drag
      // from counting for this one.
      dragAccepted = false;
      if (IsDragAcceptable(drag) == noErr) SetThemeCursor(dragAccepted ? kThemeCopyArrowCursor : kThemeNotAllowedCursor);
      break;
    case kDragTrackingLeaveWindow:
      if (dragAccepted) HideDragHilite(drag);
      SetThemeCursor(kThemeArrowCursor);
      dragAccepted = false;
      break;
    default:
      break;
  }
  return noErr;
}

// The status tells only whether the question could be answered; the answer is in dragAccepted. A
// drag without items therefore gives noErr and is still not accepted.
OSErr ZWindow::IsDragAcceptable(DragRef drag) {
  // Only the first item is looked at: it is the one a drop opens.
  auto refuse = [this](OSErr status) {
    dragAccepted = false;
    return status;
  };
  DragAttributes attributes = 0;
  OSErr status = GetDragAttributes(drag, &attributes);
  if (status != noErr) return refuse(status);
  // A drag that began in this same window is not a file coming in from elsewhere.
  if (attributes & kDragInsideSenderWindow) return refuse(userCanceledErr);
  UInt16 items = 0;
  status = CountDragItems(drag, &items);
  if (status != noErr) return refuse(status);
  if (items == 0) return refuse(noErr);
  DragItemRef item = 0;
  // Drag items are counted from 1, so this is the first.
  status = GetDragItemReferenceNumber(drag, 1, &item);
  if (status != noErr) return refuse(status);
  // One of the two flavors is enough. badDragFlavorErr merely says that this one is absent, so the
  // loop goes on; any other error refuses the drag, even if the first flavor was found.
  for (FlavorType flavor : {kDragFlavorTypeHFS, kDragFlavorTypePromiseHFS}) {
    FlavorFlags flags = 0;
    status = GetFlavorFlags(drag, item, flavor, &flags);
    if (status == noErr)
      dragAccepted = true;
    else if (status != badDragFlavorErr)
      return refuse(status);
  }
  return noErr;
}

namespace {

// A flavour read whole into `record`; a shorter one is not the record.
template <typename Record>
OSErr ReadFlavor(DragRef drag, DragItemRef item, FlavorType flavor, Record& record) {
  // Goes in as the room available and comes back as the size of the data, which is what the
  // comparison below tests.
  Size size = sizeof record;
  const OSErr status = GetFlavorData(drag, item, flavor, &record, &size, 0);
  if (status != noErr) return status;
  return size == Size(sizeof record) ? OSErr(noErr) : OSErr(cantGetFlavorErr);
}

// The URL of the file an FSSpec names; null when it names none.
CFURLRef URLOfSpec(const FSSpec& spec, OSErr* status) {
  // Only an item that exists on disk has an FSRef, so a specification of a missing file ends in an
  // error status. The URL is created here and is the caller's to release.
  FSRef ref;
  *status = FSpMakeFSRef(&spec, &ref);
  return *status == noErr ? CFURLCreateFromFSRef(kCFAllocatorDefault, &ref) : nullptr;
}

}  // namespace

// Finds the file of the first item, directly or by having the sender fulfil a promise, and offers
// it to the document manager. The steps for a promise depend on their order: the drop location
// must be set before the promised flavor is requested, since that request makes the sender write
// the file.
OSErr ZWindow::DragReceiveHandler(WindowRef, void*, DragRef drag) {
  if (!dragAccepted) return userCanceledErr;
  DragItemRef item = 0;
  OSErr status = GetDragItemReferenceNumber(drag, 1, &item);
  if (status != noErr) return status;

  bool promised = false;
  CFURLRef url = nullptr;
  HFSFlavor file{};
  // A real file is preferred. Only its absence leads on to the promise; any other failure ends the
  // drop.
  status = ReadFlavor(drag, item, kDragFlavorTypeHFS, file);
  if (status == noErr) {
    url = URLOfSpec(file.fileSpec, &status);
    if (status != noErr) return status;
  } else if (status != badDragFlavorErr) {
    return status;
  } else {
    PromiseHFSFlavor promise{};
    status = ReadFlavor(drag, item, kDragFlavorTypePromiseHFS, promise);
    if (status != noErr) return status;
    if (promise.promisedFlavor != kDragPromisedFlavorFindFile) {
      // The sender makes the file where the drop location says: the desktop.
      FSVolumeRefNum volume = 0;
      SInt32 directory = 0;
      status = FindFolder(kOnSystemDisk, kDesktopFolderType, kCreateFolder, &volume, &directory);
      if (status != noErr) return status;
      status = SetDragDropLocation(drag, volume, directory);
      if (status != noErr) return status;
    }
    FSSpec spec{};
    // The promise names a second flavor, whose data is the specification of the file the sender
    // has delivered.
    status = ReadFlavor(drag, item, promise.promisedFlavor, spec);
    if (status != noErr) return status;
    url = URLOfSpec(spec, &status);
    promised = true;
  }
  if (!url) return noErr;
  boost::shared_ptr<ZFile> opened(new ZFile(url));
  // Gives up the reference that URLOfSpec created; `url` is not used after this.
  CFRelease(url);

  ZFileDocumentManager* manager = nullptr;
  try {
    manager = dynamic_cast<ZFileDocumentManager*>(GetApp() ? GetApp()->GetDocumentManager() : nullptr);
  } catch (ZException&) {
    manager = nullptr;  // an application without documents takes no drops
  }
  // No application, no document manager of this kind and a file it does not accept all refuse the
  // drop in the same way.
  if (!manager || !manager->AcceptsFile(opened)) return userCanceledErr;
  // A promised file is opened as an ordinary one, with no file type given; a file that was there
  // before the drop takes the path for dropped files.
  if (promised)
    manager->OpenFile(opened, boost::shared_ptr<ZFiletype>());
  else
    manager->OpenDroppedFile(opened);
  return noErr;
}

// The Drag Manager wants the location as an alias in an Apple event descriptor, while the caller
// has a volume and a directory id. The way leads from the id to the folder's name and parent, to
// an FSSpec, to the alias.
OSErr ZWindow::SetDragDropLocation(DragRef drag, FSVolumeRefNum volume, SInt32 directory) {
  Str255 name = {0};
  CInfoPBRec catalog{};
  catalog.dirInfo.ioNamePtr = name;
  catalog.dirInfo.ioVRefNum = volume;
  // A negative index asks about the directory whose id is given; `name` is then filled in by the
  // call and not read as input.
  catalog.dirInfo.ioFDirIndex = -1;
  catalog.dirInfo.ioDrDirID = directory;
  OSErr status = PBGetCatInfoSync(&catalog);
  if (status != noErr) return status;
  FSSpec folder{};
  // An FSSpec names an item within its parent, hence the parent's id with the folder's own name.
  status = FSMakeFSSpec(catalog.dirInfo.ioVRefNum, catalog.dirInfo.ioDrParID, name, &folder);
  if (status != noErr) return status;
  AliasHandle alias = nullptr;
  status = NewAlias(nullptr, &folder, &alias);
  if (status != noErr) return status;
  // The alias is a relocatable block, and the call below gets a plain pointer into it; locked, it
  // cannot move while its bytes are copied.
  HLock(reinterpret_cast<Handle>(alias));
  AEDesc location;
  AEInitializeDesc(&location);
  status = AECreateDesc(typeAlias, *alias, GetHandleSize(reinterpret_cast<Handle>(alias)), &location);
  HUnlock(reinterpret_cast<Handle>(alias));
  if (status == noErr) status = SetDropLocation(drag, &location);
  // The descriptor was initialised before use, so it can be disposed of even if creating it
  // failed. It holds its own copy of the alias data, so both are released here, whatever the
  // status.
  AEDisposeDesc(&location);
  DisposeHandle(reinterpret_cast<Handle>(alias));
  return status;
}

}  // namespace tarvo
