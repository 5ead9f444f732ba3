/*
 * Runs a view tree inside a window that the host owns. CreateSysWindow adopts the window, makes a
 * drawing context on its port and installs one handler for the kinds in eventTypes.
 * DetachSysWindow tells the views and marks them detached.
 */
#include "ZPluginWindow.h"

#include "ZDrawingContext.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZView.h"

namespace tarvo {

namespace {

const EventTypeSpec kShortList[] = {
    {kEventClassWindow, kEventWindowHandleContentClick}, {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseUp},                   {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseWheelMoved},
};
const EventTypeSpec kFullListRest[] = {
    {kEventClassWindow, kEventWindowDrawContent}, {kEventClassWindow, kEventWindowClose},
    {kEventClassWindow, kEventWindowBoundsChanged}, {kEventClassMenu, kEventMenuOpening},
    {kEventClassMenu, kEventMenuEnableItems},     {kEventClassCommand, kEventCommandProcess},
    {kEventClassKeyboard, kEventRawKeyDown},
};

}  // namespace

ZPluginWindow::ZPluginWindow(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZWindow(xml, looper) {}

ZPluginWindow::~ZPluginWindow() {}

const std::vector<EventTypeSpec>& ZPluginWindow::BuildEventTypeList(bool full) {
  // The first caller fixes the list. CreateSysWindow asks for the short one, so all twelve kinds
  // are installed only if BuildEventTypeList(true) ran before it.
  if (!eventTypes.empty()) return eventTypes;
  eventTypes.assign(std::begin(kShortList), std::end(kShortList));
  if (full) eventTypes.insert(eventTypes.end(), std::begin(kFullListRest), std::end(kFullListRest));
  return eventTypes;
}

void ZPluginWindow::CreateSysWindow(ZWindow*, WindowRef hostWindow) {
  if (!hostWindow) ZTHROW(-1, "ZPluginWindow::CreateSysWindow without sysparent");
  sysWindow = hostWindow;
  sysWindowAdopted = true;
  // The list must exist before InstallEventHandler, which reads its size and data.
  BuildEventTypeList(false);
  SetWindowDrawingContext(boost::shared_ptr<ZDrawingContext>(new ZDrawingContext(GetWindowPort(hostWindow))));
  eventHandlerProc = NewEventHandlerUPP(EventHandlerProc);
  InstallEventHandler(GetWindowEventTarget(hostWindow), eventHandlerProc, UInt32(eventTypes.size()), eventTypes.data(),
                      this, &windowEventHandler);
}

void ZPluginWindow::DetachSysWindow() {
  // Views that are not attached have nothing to be told, so a second call ends here.
  if (!IsAttached()) return;
  boost::shared_ptr<ZMessage> detached(new ZMessage(ZDETACHED));
  detached->AddItem("DetachedWindow", this);
  // The message goes out before SetViewsAttached(false), so the views handle it before they are
  // marked detached.
  GetRootView()->HandleZMessage(detached);
  OnAttached();
  SetViewsAttached(false);
}

}  // namespace tarvo
