// Quartz stand-in, inside the platform library: what the context, the text and the QuickDraw
// stand-ins share about the Cairo side of a context. Not for the framework.
#pragma once

#include "quartz/DrawingLibraries.h"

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
// by a pixel and cut to the surface.
DeviceBox BoxOfUserExtents(CGContextRef c, double x0, double y0, double x1, double y1);
// Brackets a painting call that changes at most the pixels of the box: reads them from the
// caller's buffer first and writes them back after (nothing for a context on its own surface).
void BeginPaint(CGContextRef c, const DeviceBox& box);
void EndPaint(CGContextRef c, const DeviceBox& box);
void Record(CGContextRef c, const char* operation);

// Rows of pixels between the callers' byte layouts and Cairo's native-endian premultiplied ARGB
// words: premultiplied red, green, blue, alpha (colour above its alpha is clamped to it), and an
// unused byte then red, green, blue (opaque; written back as 255).
void PremultipliedRGBAToARGB(const uint8_t* in, uint32_t* out, int count);
void SkipFirstRGBToARGB(const uint8_t* in, uint32_t* out, int count);
void ARGBToPremultipliedRGBA(const uint32_t* in, uint8_t* out, int count);
void ARGBToSkipFirstRGB(const uint32_t* in, uint8_t* out, int count);

// An image that draws the surface it is given (referenced), with no data provider: an image of a
// bitmap context.
CGImageRef NewImageOfSurface(size_t width, size_t height, CGBitmapInfo info, cairo_surface_t* surface);
// Images that share a bitmap context's surface (CGBitmapContextCreateImage, and the parts cut
// from such an image once drawn). The context keeps a list of them; before it paints, it gives
// them a copy of its pixels (GiveImageCopy) and forgets them. An image that goes first takes
// itself off its context's list (ForgetSharer).
void AddSharer(CGContextRef c, CGImageRef image);
void ForgetSharer(CGContextRef c, CGImageRef image);
CGContextRef SharedContextOf(CGImageRef image);  // null once it has its own pixels
void SetSharedContext(CGImageRef image, CGContextRef c);
// The image draws `copy` from now on (a part, a rectangle of its whole image's new surface; an
// image that drew an opaque view of its pixels, an opaque view of the copy).
void GiveImageCopy(CGImageRef image, cairo_surface_t* copy);
// The pixels of an ARGB surface read as Cairo's RGB24 (referencing it): for pixels that are all
// opaque, which Cairo then copies where they are drawn instead of blending them.
cairo_surface_t* OpaqueViewOf(cairo_surface_t* argb);
bool IsOpaque(cairo_surface_t* argb);

// The image's pixels as a premultiplied Cairo surface, made on the image's first draw and kept
// with it (a part's is a rectangle of its whole image's); a new reference the caller destroys.
cairo_surface_t* SurfaceOfImage(CGImageRef image);

}  // namespace quartz
