// ZCarbonPane: a framework window living in a control that the host supplies inside the host's
// window (an editor's pane). The root view sits at the pane's offset in the host window; every
// point the pane's messages carry ("ClickPoint", "UpPoint", "MovePoint", "WheelPoint") is relative
// to the root view. It draws into whatever port the host draws the control with, making a fresh
// drawing context for each draw event, and takes the host window's mouse events while they fall
// inside the root view's frame (edges included) or a view tracks the mouse; others go on to the
// host.
//
// Handlers. AttachToHostControl installs one on the host control (draw events) and one on the host
// window (mouse events); it records both, removes both before attaching again, and the destructor
// removes both, so no event reaches a destroyed pane. The host's window and control are never
// disposed of here.
//
// Thread rule: the host's main thread, which runs the Carbon event loop.
#pragma once

#include "ZWindow.h"

namespace tarvo {

class ZCarbonPane : public ZWindow {
 public:
  ZCarbonPane(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZCarbonPane() override;

  // A fresh drawing context on the current QuickDraw port, handed to the tree; then as ZWindow.
  CGrafPtr BeginDrawing(const ZRect* update) override;
  void EndDrawing(const ZRect* update) override;
  OSStatus HandleMouseEvent(EventHandlerCallRef next, EventRef event, void* data) override;
  OSStatus HandleControlEvent(EventHandlerCallRef next, EventRef event, void* data) override;

  // The root view's DrawFromMessage ("DrawRect").
  virtual void DrawFromMessage(boost::shared_ptr<ZMessage> message);
  // Binds the pane to `control` in `window` with the root view at `offset` (window content
  // coordinates): attaches the views, installs the two handlers and sizes the control to the
  // window's width and height. Stops silently at a failing Carbon call.
  virtual void AttachToHostControl(ControlRef control, WindowRef window, const ZPoint* offset);

  ControlRef GetHostControl() const { return hostControl; }

 private:
  void RemoveHostHandlers();
  ZPoint RootRelative(ZPoint contentPoint) const;

  ControlRef hostControl;  // draw and click events of other controls are refused
  EventHandlerRef controlHandler;  // on the host control; null when none is installed
};

}  // namespace tarvo
