// Quartz stand-in, inside the platform library: what the context, the text and the QuickDraw
// stand-ins share about the Cairo side of a context. Not for the framework.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "quartz/CGContext.h"

namespace quartz {

struct DeviceBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // device pixels, x1 and y1 excluded
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// A context over a Cairo image surface whose user space starts as Quartz space: y up from the
// surface's bottom edge. The context holds a reference to the surface.
CGContextRef CreateSurfaceContext(cairo_surface_t* surface);

cairo_t* CairoOf(CGContextRef c);
double GlobalAlpha(CGContextRef c);
void FillColor(CGContextRef c, double rgba[4]);
void StrokeColor(CGContextRef c, double rgba[4]);

// The device rectangle of user-space bounds (x0, y0)-(x1, y1) under the current transform, grown
// by a pixel and cut to the clip and the surface.
DeviceBox BoxOfUserExtents(CGContextRef c, double x0, double y0, double x1, double y1);
// Brackets a painting call that changes at most the pixels of the box: reads them from the
// caller's buffer first and writes them back after (nothing for a context on its own surface).
void BeginPaint(CGContextRef c, const DeviceBox& box);
void EndPaint(CGContextRef c, const DeviceBox& box);
void Record(CGContextRef c, const char* operation);

// A new premultiplied Cairo copy of the image's pixels; the caller destroys it.
cairo_surface_t* SurfaceOfImage(CGImageRef image);

}  // namespace quartz
