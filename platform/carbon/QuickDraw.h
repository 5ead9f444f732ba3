// Carbon stand-in: QuickDraw ports as far as Quartz drawing on them needs them.
//
// A port is an offscreen picture of its bounds' size (premultiplied 32-bit pixels), made by
// carbon::CreatePort; the window stand-ins give each window one. Quartz reaches it between
// QDBeginCGContext and QDEndCGContext: the context's user space starts as Quartz space over the
// port, y up from the bottom edge of its bounds.
//
// Thread rule: a port is used by one thread at a time.
#pragma once

#include <string>

#include "carbon/CarbonTypes.h"
#include "quartz/CGContext.h"

typedef struct OpaqueGrafPtr* CGrafPtr;
typedef CGrafPtr GrafPtr;

// paramErr for a null port or out pointer.
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context);
// Ends the context QDBeginCGContext gave for this port (paramErr for another one) and releases
// it; the context pointer becomes null.
OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context);
// The context of a port is kept at the port's origin; nothing more to do.
OSStatus SyncCGContextOriginWithPort(CGContextRef context, CGrafPtr port);
// The port's bounds in its own coordinates; a null port answers the null rectangle.
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);

namespace carbon {
// A port of those bounds (top-left usually 0, 0), cleared to transparent; null for an empty one.
CGrafPtr CreatePort(const Rect& bounds);
void DisposePort(CGrafPtr port);
// The port's picture as a PNG file; false when it cannot be written.
bool WritePortPNG(CGrafPtr port, const std::string& path);
// One pixel as red, green, blue, alpha bytes (premultiplied); zeros outside the port.
void GetPortPixel(CGrafPtr port, int x, int y, uint8_t rgba[4]);
}  // namespace carbon
