#include "carbon/QuickDraw.h"

#include <cairo.h>

#include "quartz/QuartzCairo.h"

struct OpaqueGrafPtr {
  Rect bounds;
  cairo_surface_t* surface = nullptr;
  CGContextRef context = nullptr;  // the port's own reference, while users > 0
  int users = 0;                   // QDBeginCGContext calls not yet ended
};

OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context) {
  if (!port || !context) return paramErr;
  if (!port->context) port->context = quartz::CreateSurfaceContext(port->surface);
  if (!port->context) return paramErr;
  ++port->users;
  *context = CGContextRetain(port->context);
  return noErr;
}

OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context) {
  if (!port || !context || !*context || *context != port->context) return paramErr;
  cairo_surface_flush(port->surface);
  CGContextRelease(*context);
  *context = nullptr;
  // The port keeps no context once its last user has ended it.
  if (--port->users == 0) {
    CGContextRelease(port->context);
    port->context = nullptr;
  }
  return noErr;
}

OSStatus SyncCGContextOriginWithPort(CGContextRef context, CGrafPtr port) {
  return context && port ? noErr : paramErr;
}

Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
  if (!bounds) return bounds;
  *bounds = port ? port->bounds : Rect{0, 0, 0, 0};
  return bounds;
}

namespace carbon {

CGrafPtr CreatePort(const Rect& bounds) {
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  auto* port = new OpaqueGrafPtr;
  port->bounds = bounds;
  port->surface = surface;
  return port;
}

void DisposePort(CGrafPtr port) {
  if (!port) return;
  if (port->context) CGContextRelease(port->context);
  cairo_surface_destroy(port->surface);
  delete port;
}

bool WritePortPNG(CGrafPtr port, const std::string& path) {
  if (!port) return false;
  cairo_surface_flush(port->surface);
  return cairo_surface_write_to_png(port->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void GetPortPixel(CGrafPtr port, int x, int y, uint8_t rgba[4]) {
  rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
  if (!port || x < 0 || y < 0 || x >= cairo_image_surface_get_width(port->surface) ||
      y >= cairo_image_surface_get_height(port->surface))
    return;
  cairo_surface_flush(port->surface);
  const uint8_t* row = cairo_image_surface_get_data(port->surface) + y * cairo_image_surface_get_stride(port->surface);
  const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
  rgba[0] = uint8_t(p >> 16), rgba[1] = uint8_t(p >> 8), rgba[2] = uint8_t(p), rgba[3] = uint8_t(p >> 24);
}

}  // namespace carbon
