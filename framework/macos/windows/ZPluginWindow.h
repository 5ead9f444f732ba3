// ZPluginWindow: a framework window in a whole Carbon window that the host supplies. It adopts the
// host's window (never moving, showing or disposing of it), draws into its port, and takes its
// content clicks (answered only inside the client rectangle, edges included) and its mouse moves,
// drags, releases and wheel turns. No content pane is made, so it invalidates through
// InvalWindowRect of the host's window. Window descriptions that name it are child windows.
//
// Thread rule: the host's main thread, which runs the Carbon event loop.
#pragma once

#include "ZWindow.h"

namespace tarvo {

class ZPluginWindow : public ZWindow {
 public:
  ZPluginWindow(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
  ~ZPluginWindow() override;

  // Raises ZException -1 without a host window;
  // nothing changes then.
  void CreateSysWindow(ZWindow* parent, WindowRef hostWindow) override;
  // Sends an attached tree "ZDETACHED" with "DetachedWindow", once; handler and Carbon window stay.
  void DetachSysWindow() override;
  // Built on the first call: the five window-level mouse kinds, and with `full` seven more (draw
  // content, close, bounds changed, menu opening and enabling, command, raw key down). Later calls
  // answer the list already built, whatever `full` says.
  const std::vector<EventTypeSpec>& BuildEventTypeList(bool full) override;
};

}  // namespace tarvo
