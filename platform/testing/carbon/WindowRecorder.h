// Carbon stand-in, test control: what the Window Manager stand-in (carbon/MacWindows.h) records
// and lists, for the host side and for tests.
//
// - Invalidations: while a test has switched recording on, every invalidation call of the
//   framework (InvalWindowRect, HIViewSetNeedsDisplay, ...), in order, with its area in the
//   window's content coordinates (off by default: an open editor invalidates 24 times a second);
//   and per window the region gathered since it was last taken, which the host simulator and the
//   plug-in host turn into draw events.
// - Windows: the list front to back, whether a reference is still valid, a serial number per
//   window that is never reused, and every ShowWindow, HideWindow and DisposeWindow by serial.
// - User panes: a window's panes in embedding order, and the height of its title bar, from which
//   the host simulator places its mouse events.
//
// Thread rule: the thread that runs the main event loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "carbon/MacWindows.h"

namespace carbon {
// One invalidation call: its name and the area in the window's content coordinates.
struct Invalidation {
  std::string call;
  WindowRef window;
  Rect area;
};
// Records the invalidation calls from now on (on), or stops; either way forgets those recorded.
void RecordInvalidations(bool on);
// The calls recorded since recording began or they were last taken, which empties the record.
std::vector<Invalidation> TakeInvalidations();
// The window's invalid area since the last TakeInvalidRegion, which empties it; the caller
// disposes of the region.
RgnHandle TakeInvalidRegion(WindowRef window);
bool HasInvalidRegion(WindowRef window);
int16_t TitleBarHeight(WindowRef window);
// Windows front to back, visible or not.
std::vector<WindowRef> ListWindows();
bool IsValidWindow(WindowRef window);
// Every window made gets a serial number, never reused (0 for no window or one disposed of), so
// that what happened to a window can be told apart from what happens to a later one.
uint64_t WindowSerial(WindowRef window);
// ShowWindow, HideWindow and DisposeWindow of a valid window, oldest first, since the start.
struct VisibilityCall {
  std::string call;
  uint64_t serial;
};
const std::vector<VisibilityCall>& VisibilityCalls();
// Every user pane of the window, depth first in embedding order.
std::vector<ControlRef> ListUserPanes(WindowRef window);
}  // namespace carbon
