// ZWindowManager: the handler that owns the application's windows, built from the `windowmanager`
// element of the application XML. The document managers announce documents to it through
// HandleZMessage ("ZDOCUMENTNEW" with "Document", "ZDOCUMENTCHANGED" with "NewDocument",
// "ZDOCUMENTCLOSED" with "CloseDocument"), some at once and some through the queue; the
// application passes it "ZSHOWDIALOG" and "ZSHOWSYSDIALOG", and commands whose target is "win"
// reach it there too. The application owns it and deletes it through the virtual destructor.
//
// This declares what the application and the document managers call besides HandleZMessage.
//
// Thread rule: the application's thread (the one that runs the events and dispatches the queue).
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZHandler.h"

namespace tarvo {

class ZLooper;
class ZWindow;
class ZXMLElement;

class ZWindowManager : public ZHandler {
 public:
  ~ZWindowManager() override;

  // The open window at that index, in opening order; empty outside the list.
  virtual boost::shared_ptr<ZWindow> GetWindowAt(int32_t index) = 0;
  // The index of the current window; it may lie outside the list.
  virtual int32_t GetCurrentWindowIndex() = 0;
  // Invalidates and redraws every open window, and the windows of their own window managers.
  virtual void InvalidateAllWindows() = 0;
  // A diagnostic listing of the open windows through the trace hook, indented by `depth` tabs.
  virtual void DumpWindows(int32_t depth) = 0;

 protected:
  // Named by the `name` attribute of `xml` and attached to `looper` (the application).
  ZWindowManager(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper);
};

}  // namespace tarvo
