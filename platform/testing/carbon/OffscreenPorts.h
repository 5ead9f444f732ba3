// Carbon stand-in, test control: QuickDraw ports as offscreen pictures (carbon/QuickDraw.h), made,
// placed, resized and read by the window stand-in, the host side and tests.
//
// A port made here is a picture of its bounds' size, cleared to transparent. The window stand-in
// gives each window one, keeps its global origin at the window's content and resizes it with the
// window; the host simulator and the plug-in host limit drawing to the region being updated while
// a window's update runs. Tests make bare ports to draw into, and read a port's pixels or write
// it as a PNG file.
//
// Thread rule: the thread that runs the main event loop.
#pragma once

#include <cstdint>
#include <string>

#include "carbon/QuickDraw.h"

namespace carbon {
// The port's top-left in global coordinates; windows keep it at their content's top-left.
void SetPortGlobalOrigin(CGrafPtr port, Point origin);
// A new picture of the new bounds' size, cleared. False for empty bounds or while a context is
// begun on the port: the port keeps its picture then.
bool ResizePort(CGrafPtr port, const Rect& bounds);
// While a window's update runs, the part of the port being updated (local coordinates), as the
// system limits drawing during an update: a context QDBeginCGContext makes meanwhile draws only
// inside it. Null ends the update. The region is copied.
void SetPortUpdateRegion(CGrafPtr port, RgnHandle region);
// A port of those bounds (top-left usually 0, 0), cleared to transparent; null for an empty one.
CGrafPtr CreatePort(const Rect& bounds);
void DisposePort(CGrafPtr port);
// The port's picture as a PNG file; false when it cannot be written.
bool WritePortPNG(CGrafPtr port, const std::string& path);
// One pixel as red, green, blue, alpha bytes (premultiplied); zeros outside the port.
void GetPortPixel(CGrafPtr port, int x, int y, uint8_t rgba[4]);
}  // namespace carbon
