// ITemplateCustomUI: the bridge between the kit's view of an instance's editor and the editor
// window of the instance's view application (CTemplateCustomUI). The instance owns it from the
// host's first request for the editor until the instance goes.
//
// Thread rule: the host's main thread.
#pragma once

#include <cstdint>

#include "carbon/Events.h"
#include "carbon/MacWindows.h"

class ITemplateCustomUI {
 public:
  virtual ~ITemplateCustomUI() {}

  // Refreshes the stored rectangle from the editor window; true.
  virtual bool GetRect() = 0;
  // The editor draws into `window` with its top-left at (x, y) of the window's port; false for a
  // null window.
  virtual bool Attach(WindowRef window, short x, short y) = 0;
  // The editor stops drawing into the host's window; true.
  virtual bool Detach() = 0;
  // Told of a host control's change; 0.
  virtual int UpdateControl(int32_t control, int32_t value) = 0;
  virtual void Idle() = 0;
  // Paints the update rectangle (editor coordinates).
  virtual void Draw(short left, short top, short right, short bottom) = 0;
  virtual void GetStoredRect(short* left, short* top, short* right, short* bottom) = 0;
  // A click the kit's view took, as a mouse-down at the event's point.
  virtual void Click(EventRecord* event) = 0;
};
