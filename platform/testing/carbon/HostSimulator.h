// Carbon stand-in: the host simulator, standing for the window server and the user.
//
// It keeps no state of its own beyond the Window Manager's: it makes host windows as a DAW does
// and sends the events the system would send for what a user does. Points are in the named
// window's content coordinates; events carry them as global QuickDraw points, and mouse events
// also as kEventParamWindowMouseLocation (relative to the window's structure, title bar included).
//
// - A press goes to the window's target as kEventMouseDown; when no handler takes it, as
//   kEventWindowHandleContentClick; when none takes that, as kEventControlClick to the frontmost
//   control under the point.
// - A key goes to the user focus window first as the raw key event; only when no handler takes it
//   does kEventTextInputUnicodeForKeyEvent follow, carrying the raw event and the character as
//   UTF-16 text, so each keystroke reaches one handler.
// - The close box sends kEventWindowClose; a window with the standard handler that nobody
//   answered is disposed of, as the standard handler would.
// - Update sends, for each window with an invalid area, kEventControlDraw to each user pane it
//   touches (the region in the pane's own coordinates in a compositing window, in the window's
//   content coordinates otherwise), with the window's port current; a window without panes gets
//   kEventWindowDrawContent.
// - A drag (carbon/Drag.h, made with carbon/DragSender.h) enters, leaves or is dropped on a window
//   through the drag handlers installed for it: DragEnter sends kDragTrackingEnterWindow, DragLeave
//   kDragTrackingLeaveWindow, DropDrag calls the receive handlers.
// - Run runs the main event loop for a span of the (virtual) clock, then updates.
//
// Every sending function answers the status of the last event it sent.
//
// Thread rule: the thread that runs the main event loop.
#pragma once

#include <string>

#include "carbon/Drag.h"
#include "carbon/MacWindows.h"
#include "carbon/Menus.h"

namespace carbon {

struct HostWindowSpec {
  Rect content{100, 100, 400, 500};  // global
  bool titleBar = true;             // a document window; else a plain one
  bool compositing = true;
  bool pane = false;                // a user pane at `paneBounds` (content coordinates)
  Rect paneBounds{0, 0, 0, 0};
};

struct HostWindow {
  WindowRef window = nullptr;
  ControlRef pane = nullptr;  // null unless asked for
};

// Shown and selected.
HostWindow MakeHostWindow(const HostWindowSpec& spec);

OSStatus Click(WindowRef window, Point where, UInt32 modifiers = 0, UInt32 clickCount = 1);
OSStatus Release(WindowRef window, Point where, UInt32 modifiers = 0);
// kEventMouseDragged when `dragging`, else kEventMouseMoved.
OSStatus MoveMouse(WindowRef window, Point where, UInt32 modifiers = 0, bool dragging = false);
OSStatus TurnWheel(WindowRef window, Point where, EventMouseWheelAxis axis, int32_t delta, UInt32 modifiers = 0);
OSStatus PressKey(uint8_t charCode, uint32_t keyCode, UInt32 modifiers = 0, bool repeat = false);
// kEventMenuOpening (or kEventMenuEnableItems) to the user focus window's target.
OSStatus OpenMenu(MenuRef menu, UInt32 kind = kEventMenuOpening);
// kEventCommandProcess to the user focus window's target.
OSStatus ProcessCommand(MenuCommandID command);
OSStatus ClickCloseBox(WindowRef window);
OSStatus DragEnter(WindowRef window, DragRef drag);
OSStatus DragLeave(WindowRef window, DragRef drag);
OSStatus DropDrag(WindowRef window, DragRef drag);
// The window takes the new content bounds, then gets kEventWindowBoundsChanged.
OSStatus ChangeBounds(WindowRef window, const Rect& content);
// The window comes to the front active; the one active before is deactivated. Each gets its
// activation event.
void Activate(WindowRef window);

void Update();
// Runs the main event loop for `seconds`, then updates.
void Run(double seconds);

bool WriteWindowPNG(WindowRef window, const std::string& path);

}  // namespace carbon
