/*
 * Plays the window system's part for Carbon windows: it creates them, turns input, menu and
 * command actions into Carbon events, and sends these to window, control or application targets.
 * Click and PressKey try one event after another, going on only while the answer is
 * eventNotHandledErr and the window still exists. Drawing is separate: Update sends draw events to
 * windows with an invalid region, and Run does so after the event loop has run. Handlers run
 * inside these calls and may dispose of a window, so validity is tested again between steps.
 */
#include "carbon/HostSimulator.h"

#include "carbon/DragHandlers.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/WindowRecorder.h"

namespace carbon {

namespace {

// Owns one EventRef and releases it on destruction. Copying is deleted because two owners would
// release the same event twice; a move empties the source for the same reason.
struct Event {
  EventRef ref = nullptr;
  Event(UInt32 eventClass, UInt32 kind) { CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeNone, &ref); }
  Event(Event&& other) noexcept : ref(other.ref) { other.ref = nullptr; }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() { ReleaseEvent(ref); }
  // The size sent is sizeof(T), so the C++ type of the value has to match the parameter type named
  // beside it. Returning *this lets calls be chained.
  template <typename T>
  Event& Set(EventParamName name, EventParamType type, const T& value) {
    SetEventParameter(ref, name, type, sizeof(T), &value);
    return *this;
  }
};

Point Global(WindowRef window, Point where) {
  Rect content;
  GetWindowBounds(window, kWindowContentRgn, &content);
  // Point takes v before h. For content starting at left 100, top 50, the local point h 5, v 7
  // becomes h 105, v 57.
  return Point{int16_t(where.v + content.top), int16_t(where.h + content.left)};
}

Event MouseEvent(WindowRef window, UInt32 kind, Point where, UInt32 modifiers) {
  Event event(kEventClassMouse, kind);
  // This location counts from the top of the whole window, title bar included: under a bar 20
  // high, a content v of 10 becomes 30, while h is unchanged.
  const HIPoint inStructure = CGPointMake(where.h, where.v + TitleBarHeight(window));
  event.Set(kEventParamMouseLocation, typeQDPoint, Global(window, where))
      .Set(kEventParamWindowMouseLocation, typeHIPoint, inStructure)
      .Set(kEventParamKeyModifiers, typeUInt32, modifiers)
      .Set(kEventParamMouseButton, typeMouseButton, EventMouseButton(1));
  return event;
}

// Right and bottom edges are outside, so a point on the border shared by two adjacent panes
// belongs to one of them only.
bool Inside(const Rect& r, Point p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

ControlRef PaneAt(WindowRef window, Point where) {
  ControlRef found = nullptr;
  for (ControlRef pane : ListUserPanes(window)) {
    Rect bounds;
    // The search doesn't stop at a match: where panes overlap, the last one listed wins.
    if (Inside(*GetControlBounds(pane, &bounds), where)) found = pane;
  }
  return found;
}

void SendActivation(WindowRef window, UInt32 kind) {
  Event event(kEventClassWindow, kind);
  event.Set(kEventParamDirectObject, typeWindowRef, window);
  SendEventToEventTarget(event.ref, GetWindowEventTarget(window));
}

void UpdateWindow(WindowRef window) {
  // The region belongs to this function from here on and is disposed of at the end, after the
  // port's update region has been reset.
  RgnHandle invalid = TakeInvalidRegion(window);
  WindowAttributes attributes = 0;
  GetWindowAttributes(window, &attributes);
  const bool compositing = attributes & kWindowCompositingAttribute;
  CGrafPtr saved;
  GetPort(&saved);
  // Noted before any handler runs, since the window's port can't be asked for once the window is
  // gone.
  const bool savedIsWindows = saved == GetWindowPort(window);
  SetPort(GetWindowPort(window));
  carbon::SetPortUpdateRegion(GetWindowPort(window), invalid);
  bool drawn = false;
  for (ControlRef pane : ListUserPanes(window)) {
    Rect bounds;
    GetControlBounds(pane, &bounds);
    RgnHandle part = NewRgn();
    RectRgn(part, &bounds);
    // Each pane is sent just the part of the invalid region inside its bounds; a pane that doesn't
    // touch the region gets no event.
    SectRgn(part, invalid, part);
    if (!EmptyRgn(part)) {
      // Compositing panes get the region in their own coordinates: for a pane at left 20, top 30,
      // a part starting at h 25, v 40 is moved to h 5, v 10. Otherwise it stays in the coordinates
      // of the pane bounds.
      if (compositing) OffsetRgn(part, int16_t(-bounds.left), int16_t(-bounds.top));
      Event event(kEventClassControl, kEventControlDraw);
      event.Set(kEventParamDirectObject, typeControlRef, pane).Set(kEventParamRgnHandle, typeQDRgnHandle, part);
      SendEventToEventTarget(event.ref, GetControlEventTarget(pane));
      drawn = true;
    }
    DisposeRgn(part);
    // A handler may dispose of the window while it draws.
    if (!IsValidWindow(window)) break;
  }
  // Window content is drawn by the window's own handler only if it has no user panes at all; panes
  // that merely lie outside the invalid region don't cause this event.
  if (!drawn && IsValidWindow(window) && ListUserPanes(window).empty()) {
    Event event(kEventClassWindow, kEventWindowDrawContent);
    event.Set(kEventParamDirectObject, typeWindowRef, window);
    SendEventToEventTarget(event.ref, GetWindowEventTarget(window));
  }
  if (IsValidWindow(window)) carbon::SetPortUpdateRegion(GetWindowPort(window), nullptr);
  // The caller's port comes back, unless it was the port of this window and a handler disposed of
  // the window; then the current port becomes null.
  SetPort(savedIsWindows && !IsValidWindow(window) ? nullptr : saved);
  DisposeRgn(invalid);
}

}  // namespace

HostWindow MakeHostWindow(const HostWindowSpec& spec) {
  HostWindow made;
  WindowAttributes attributes = kWindowStandardHandlerAttribute;
  if (spec.compositing) attributes |= kWindowCompositingAttribute;
  if (CreateNewWindow(spec.titleBar ? kDocumentWindowClass : kPlainWindowClass, attributes, &spec.content,
                      &made.window) != noErr)
    return made;
  if (spec.pane) {
    // A compositing window takes the pane as a subview of its content view, so the pane is created
    // without a window and then added. Otherwise the window is passed at creation.
    if (spec.compositing) {
      HIViewRef content = nullptr;
      HIViewFindByID(HIViewGetRoot(made.window), kHIViewWindowContentID, &content);
      CreateUserPaneControl(nullptr, &spec.paneBounds, 0, &made.pane);
      HIViewAddSubview(content, made.pane);
    } else {
      CreateUserPaneControl(made.window, &spec.paneBounds, 0, &made.pane);
    }
  }
  ShowWindow(made.window);
  SelectWindow(made.window);
  return made;
}

OSStatus Click(WindowRef window, Point where, UInt32 modifiers, UInt32 clickCount) {
  if (!IsValidWindow(window)) return errInvalidWindowRef;
  Event down = MouseEvent(window, kEventMouseDown, where, modifiers);
  down.Set(kEventParamClickCount, typeUInt32, clickCount);
  OSStatus status = SendEventToEventTarget(down.ref, GetWindowEventTarget(window));
  // Any answer but eventNotHandledErr, errors included, ends the click here. The order is raw
  // mouse down, then the window's content click, then the control click of the pane under the
  // point.
  if (status != eventNotHandledErr || !IsValidWindow(window)) return status;

  Event click(kEventClassWindow, kEventWindowHandleContentClick);
  click.Set(kEventParamDirectObject, typeWindowRef, window)
      .Set(kEventParamMouseLocation, typeQDPoint, Global(window, where))
      .Set(kEventParamKeyModifiers, typeUInt32, modifiers)
      .Set(kEventParamClickCount, typeUInt32, clickCount);
  status = SendEventToEventTarget(click.ref, GetWindowEventTarget(window));
  if (status != eventNotHandledErr || !IsValidWindow(window)) return status;

  ControlRef pane = PaneAt(window, where);
  // At this point status is eventNotHandledErr, so a click outside the panes reports that nobody
  // took it.
  if (!pane) return status;
  Event control(kEventClassControl, kEventControlClick);
  control.Set(kEventParamDirectObject, typeControlRef, pane)
      .Set(kEventParamMouseLocation, typeQDPoint, Global(window, where))
      .Set(kEventParamKeyModifiers, typeUInt32, modifiers)
      .Set(kEventParamClickCount, typeUInt32, clickCount);
  return SendEventToEventTarget(control.ref, GetControlEventTarget(pane));
}

OSStatus Release(WindowRef window, Point where, UInt32 modifiers) {
  if (!IsValidWindow(window)) return errInvalidWindowRef;
  Event up = MouseEvent(window, kEventMouseUp, where, modifiers);
  return SendEventToEventTarget(up.ref, GetWindowEventTarget(window));
}

OSStatus MoveMouse(WindowRef window, Point where, UInt32 modifiers, bool dragging) {
  if (!IsValidWindow(window)) return errInvalidWindowRef;
  Event move = MouseEvent(window, dragging ? kEventMouseDragged : kEventMouseMoved, where, modifiers);
  return SendEventToEventTarget(move.ref, GetWindowEventTarget(window));
}

OSStatus TurnWheel(WindowRef window, Point where, EventMouseWheelAxis axis, int32_t delta, UInt32 modifiers) {
  if (!IsValidWindow(window)) return errInvalidWindowRef;
  Event wheel = MouseEvent(window, kEventMouseWheelMoved, where, modifiers);
  wheel.Set(kEventParamMouseWheelAxis, typeMouseWheelAxis, axis).Set(kEventParamMouseWheelDelta, typeLongInteger, delta);
  return SendEventToEventTarget(wheel.ref, GetWindowEventTarget(window));
}

OSStatus PressKey(uint8_t charCode, uint32_t keyCode, UInt32 modifiers, bool repeat) {
  WindowRef focus = GetUserFocusWindow();
  if (!focus) return eventNotHandledErr;
  Event raw(kEventClassKeyboard, repeat ? kEventRawKeyRepeat : kEventRawKeyDown);
  raw.Set(kEventParamKeyMacCharCodes, typeChar, charCode)
      .Set(kEventParamKeyCode, typeUInt32, keyCode)
      .Set(kEventParamKeyModifiers, typeUInt32, modifiers);
  const OSStatus status = SendEventToEventTarget(raw.ref, GetWindowEventTarget(focus));
  if (status != eventNotHandledErr || !IsValidWindow(focus)) return status;
  // No handler took the raw key: the system's text input turns it into text ('tstx', UTF-16).
  Event text(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
  // The raw event travels inside the text event, so a text handler can still read the key code and
  // modifiers.
  text.Set(kEventParamTextInputSendKeyboardEvent, typeEventRef, raw.ref);
  const char bytes[2] = {char(charCode), 0};
  // The byte is read as MacRoman, so 0x8E becomes U+00E9. If the conversion doesn't give exactly
  // one UTF-16 unit, the byte's own value is sent.
  UniChar unit = charCode;
  if (CFStringRef typed = CFStringCreateWithCString(nullptr, bytes, kCFStringEncodingMacRoman)) {
    if (CFStringGetLength(typed) == 1) unit = CFStringGetCharacterAtIndex(typed, 0);
    CFRelease(typed);
  }
  text.Set(kEventParamTextInputSendText, typeUnicodeText, unit);
  return SendEventToEventTarget(text.ref, GetWindowEventTarget(focus));
}

OSStatus OpenMenu(MenuRef menu, UInt32 kind) {
  WindowRef focus = GetUserFocusWindow();
  Event event(kEventClassMenu, kind);
  event.Set(kEventParamDirectObject, typeMenuRef, menu);
  // Without a focused window the event goes to the application target instead; ProcessCommand
  // chooses its target the same way.
  return SendEventToEventTarget(event.ref, focus ? GetWindowEventTarget(focus) : GetApplicationEventTarget());
}

OSStatus ProcessCommand(MenuCommandID command) {
  WindowRef focus = GetUserFocusWindow();
  HICommand hiCommand{};
  hiCommand.commandID = command;
  Event event(kEventClassCommand, kEventCommandProcess);
  event.Set(kEventParamDirectObject, typeHICommand, hiCommand);
  return SendEventToEventTarget(event.ref, focus ? GetWindowEventTarget(focus) : GetApplicationEventTarget());
}

OSStatus ClickCloseBox(WindowRef window) {
  if (!IsValidWindow(window)) return errInvalidWindowRef;
  Event event(kEventClassWindow, kEventWindowClose);
  event.Set(kEventParamDirectObject, typeWindowRef, window);
  const OSStatus status = SendEventToEventTarget(event.ref, GetWindowEventTarget(window));
  WindowAttributes attributes = 0;
  // The default close happens only if no handler took the event and the window has the standard
  // handler attribute. The function still returns eventNotHandledErr then, although the window has
  // been disposed of.
  if (status == eventNotHandledErr && GetWindowAttributes(window, &attributes) == noErr &&
      (attributes & kWindowStandardHandlerAttribute))
    DisposeWindow(window);
  return status;
}

OSStatus ChangeBounds(WindowRef window, const Rect& content) {
  Rect original;
  // The old bounds must be read before they are overwritten, because the event carries both. A
  // failure in either call returns before an event is sent.
  if (OSStatus status = GetWindowBounds(window, kWindowContentRgn, &original)) return status;
  if (OSStatus status = SetWindowBounds(window, kWindowContentRgn, &content)) return status;
  Event event(kEventClassWindow, kEventWindowBoundsChanged);
  event.Set(kEventParamDirectObject, typeWindowRef, window)
      .Set(kEventParamOriginalBounds, typeQDRectangle, original)
      .Set(kEventParamCurrentBounds, typeQDRectangle, content);
  return SendEventToEventTarget(event.ref, GetWindowEventTarget(window));
}

void Activate(WindowRef window) {
  if (!IsValidWindow(window)) return;
  WindowRef before = nullptr;
  // The active window is looked up before SelectWindow can change it. Deactivation is sent before
  // activation, and choosing the window that is already active sends neither.
  for (WindowRef w : ListWindows())
    if (IsWindowActive(w)) before = w;
  SelectWindow(window);
  if (before && before != window) SendActivation(before, kEventWindowDeactivated);
  if (before != window) SendActivation(window, kEventWindowActivated);
}

void Update() {
  for (WindowRef window : ListWindows())
    if (IsValidWindow(window) && HasInvalidRegion(window)) UpdateWindow(window);
}

void Run(double seconds) {
  // The loop runs first, so areas invalidated by its timers or events are drawn within the same
  // call.
  RunCurrentEventLoop(seconds);
  Update();
}

bool WriteWindowPNG(WindowRef window, const std::string& path) { return WritePortPNG(GetWindowPort(window), path); }

OSStatus DragEnter(WindowRef window, DragRef drag) {
  return CallDragTrackingHandlers(window, kDragTrackingEnterWindow, drag);
}

OSStatus DragLeave(WindowRef window, DragRef drag) {
  return CallDragTrackingHandlers(window, kDragTrackingLeaveWindow, drag);
}

OSStatus DropDrag(WindowRef window, DragRef drag) { return CallDragReceiveHandlers(window, drag); }

}  // namespace carbon
