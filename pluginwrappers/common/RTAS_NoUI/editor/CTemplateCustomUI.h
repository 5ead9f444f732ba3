// CTemplateCustomUI: the editor bridge of one instance, on the view application's editor window
// (a DAE_PluginWindow, the application's current window when the bridge is made). It keeps the
// window alive while it exists and remembers the editor's rectangle as the window declares it.
//
// Made by NewTemplateCustomUI, which answers null when the view application has no current
// window or one that is no DAE_PluginWindow: there is then no editor, and nothing is touched.
//
// Thread rule: the host's main thread.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ITemplateCustomUI.h"

class ITemplateProcess;

namespace tarvo {
class DAE_PluginWindow;
}

class CTemplateCustomUI : public ITemplateCustomUI {
 public:
  // `window` must not be empty.
  explicit CTemplateCustomUI(boost::shared_ptr<tarvo::DAE_PluginWindow> window);
  ~CTemplateCustomUI() override;

  bool GetRect() override;
  bool Attach(WindowRef window, short x, short y) override;
  bool Detach() override;
  int UpdateControl(int32_t control, int32_t value) override;
  void Idle() override;
  void Draw(short left, short top, short right, short bottom) override;
  void GetStoredRect(short* left, short* top, short* right, short* bottom) override;
  // "ZMOUSEDOWN" with "ClickPoint" the event's point and "MouseMods" 1, to the window at once.
  void Click(EventRecord* event) override;

  WindowRef GetHostWindow() const { return hostWindow; }

 private:
  boost::shared_ptr<tarvo::DAE_PluginWindow> window;
  WindowRef hostWindow;  // the last one attached
  int left, top, right, bottom;  // the window's client rectangle, pixels
};

// A new bridge on the process's view window; null when that is missing or no DAE_PluginWindow.
// (With the process, in CTemplateProcess.cpp.)
ITemplateCustomUI* NewTemplateCustomUI(ITemplateProcess* process);
