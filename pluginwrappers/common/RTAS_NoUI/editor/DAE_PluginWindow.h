// DAE_PluginWindow: the editor window of a Pro Tools instance, "DAE_PluginWindowClass". It is a
// framework window of the view application that draws into the host's plug-in window: its views
// draw through a drawing context on the host window's port with the editor's top-left at the
// origin (x, y) of that port, and the host window's mouse events become the window's mouse
// messages in the editor's coordinates.
//
// The host window is the host's: the editor never disposes of, moves, shows or hides it (the
// window description declares the editor child). Attaching installs one mouse handler on the host
// window and records it; detaching, attaching again and the window's destruction remove it, so no
// event reaches a freed editor, or one editor twice.
//
// Port state: every operation that works in the host's port (GlobalToLocal, InvalidateRect) makes
// it current with the origin (-x, -y) and puts back both the port that was current and the port's
// origin as it found them.
//
// Thread rule: the host's main thread, which runs the Carbon event loop.
#pragma once

#include "ZWindow.h"

namespace tarvo {

class DAE_PluginWindow : public ZWindow {
 public:
  DAE_PluginWindow(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  // The mouse handler goes with ZWindow's destructor.
  ~DAE_PluginWindow() override;

  const char* GetClassName() override;  // "DAE_PluginWindowClass"
  void Idle() override;                 // nothing
  // Never the host's window: the editor stops being drawn when the host takes its port away.
  void Hide() override;
  // Counts the invalidation as ZWindow does (so the next DrawRect repaints only the views marked
  // for it) and invalidates `rect` (editor coordinates) in the host window; nothing more before
  // attaching. An InvalWindowRect result other than noErr and errInvalidWindowRef raises
  // ZException -1.
  void InvalidateRect(const ZRect& rect) override;
  // Mouse-down is the window's own (see the class comment); other kinds as ZWindow's, through
  // GlobalToLocal. A click outside the client rectangle, or while the host window is not the user
  // focus window, answers eventNotHandledErr and sends nothing.
  OSStatus HandleMouseEvent(EventHandlerCallRef next, EventRef event, void* data) override;
  // A global point in the root view's coordinates; 0.
  OSStatus GlobalToLocal(const Point* global, ZPoint& local) override;
  // Removes the mouse handler and forgets the host window.
  void DetachSysWindow() override;

  // Draws into `window`'s port with the editor's top-left at (x, y) of it: a new drawing context
  // on the port for the whole tree, "ZWINDOWOFFSETCHANGED" to the root view, the views attached,
  // and the mouse handler (down, moved, wheel, up, dragged) installed on the window.
  virtual void AttachToHostWindow(WindowRef window, int x, int y);
  // One paint of the update rectangle (editor coordinates) into the host's port.
  using ZWindow::DrawRect;
  virtual void DrawRect(int left, int top, int right, int bottom);
  // The client rectangle, (0, 0, width, height).
  virtual void GetBounds(int* left, int* top, int* right, int* bottom);

  WindowRef GetHostWindow() const { return GetSysWindow(); }
  ZPoint GetOrigin() const { return origin; }

 private:
  ZPoint origin;  // the editor's top-left in the host port's local coordinates, pixels
};

}  // namespace tarvo
