/*
 * Implements ports as Cairo image surfaces that are drawn into in two ways: LineTo writes pixels
 * directly, and Quartz draws through a context shared by the users of QDBeginCGContext. Calls that
 * take no port act on the one current port. Local coordinates are numbered by the port's bounds,
 * global ones are reached through its origin, and picture pixels are local coordinates less the
 * top-left of the bounds. Regions wrap mutable HIShapes, and a port's update region limits both
 * ways of drawing. The cursor calls only record what was asked for.
 */
#include "carbon/QuickDraw.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "carbon/CursorRecorder.h"
#include "carbon/HIShape.h"
#include "carbon/OffscreenPorts.h"
#include "carbon/ShapeRects.h"
#include "quartz/QuartzCairo.h"

struct OpaqueGrafPtr {
  Rect bounds;
  // Owned by the port: ResizePort replaces it and DisposePort destroys it.
  cairo_surface_t* surface = nullptr;
  CGContextRef context = nullptr;  // the port's own reference, while users > 0
  int users = 0;                   // QDBeginCGContext calls not yet ended
  Point origin{0, 0};              // the top-left in global coordinates
  PenState pen{{0, 0}, {1, 1}, patCopy};
  RGBColor foreColor{0, 0, 0};
  // The port's own copy, in local coordinates. Null leaves the whole picture open to drawing,
  // while an empty region lets nothing through.
  RgnHandle update = nullptr;  // while an update runs: where drawing may land
};

struct OpaqueRgnHandle {
  HIMutableShapeRef shape;
};

namespace {

struct DeviceRect {
  int x0, y0, x1, y1;  // pixels of the port's picture, x1 and y1 excluded
};

}  // namespace

namespace {

// Not owned; DisposePort resets it when it names the port being destroyed.
CGrafPtr currentPort = nullptr;
int cursorChanges = 0;
bool arrowSet = false;

const Cursor kArrow = {{0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00,
                        0x4600, 0x0600, 0x0300, 0x0300, 0x0000},
                       {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0, 0xFFE0, 0xFE00,
                        0xEF00, 0xCF00, 0x8780, 0x0780, 0x0380},
                       {1, 1}};

}  // namespace

void GetPort(GrafPtr* port) {
  if (port) *port = currentPort;
}

void SetPort(GrafPtr port) { currentPort = port; }

// Answers whether the current port really changed; the old port is handed back in either case, so
// a caller can restore it.
bool QDSwapPort(CGrafPtr port, CGrafPtr* oldPort) {
  const CGrafPtr old = currentPort;
  if (oldPort) *oldPort = old;
  currentPort = port;
  return old != port;
}

void GlobalToLocal(Point* point) {
  if (!point || !currentPort) return;
  // Taking away the global origin gives the offset into the picture, and adding the corner of the
  // bounds gives the local number: with origin.h 200 and bounds.left 10, global 250 becomes 60.
  point->h = int16_t(point->h - currentPort->origin.h + currentPort->bounds.left);
  point->v = int16_t(point->v - currentPort->origin.v + currentPort->bounds.top);
}

void LocalToGlobal(Point* point) {
  if (!point || !currentPort) return;
  point->h = int16_t(point->h + currentPort->origin.h - currentPort->bounds.left);
  point->v = int16_t(point->v + currentPort->origin.v - currentPort->bounds.top);
}

void SetOrigin(int16_t h, int16_t v) {
  if (!currentPort) return;
  Rect& b = currentPort->bounds;
  // Renumbers the port without moving its picture or its global origin: bounds from 0 to 400
  // across become 50 to 450 after SetOrigin(50, 0), so local 50 now names the leftmost pixel. Rect
  // takes top before left.
  b = Rect{v, h, int16_t(v + (b.bottom - b.top)), int16_t(h + (b.right - b.left))};
}

void GetPenState(PenState* state) {
  if (state && currentPort) *state = currentPort->pen;
}

void SetPenState(const PenState* state) {
  if (state && currentPort) currentPort->pen = *state;
}

void PenSize(int16_t width, int16_t height) {
  // Point lists the vertical part first, hence height before width.
  if (currentPort) currentPort->pen.pnSize = Point{height, width};
}

void PenNormal() {
  if (!currentPort) return;
  // Only size and mode are reset; the pen stays where it is.
  currentPort->pen.pnSize = Point{1, 1};
  currentPort->pen.pnMode = patCopy;
}

void MoveTo(int16_t h, int16_t v) {
  if (currentPort) currentPort->pen.pnLoc = Point{v, h};
}

namespace {

// The pixel rectangles (x0, y0, x1, y1, ends excluded) that drawing into the port may reach: the
// whole picture, or while an update runs the update region's rectangles, as QuickDraw clips
// drawing to the area being updated.
std::vector<DeviceRect> DrawableRects(const OpaqueGrafPtr& port) {
  const int width = cairo_image_surface_get_width(port.surface), height = cairo_image_surface_get_height(port.surface);
  std::vector<DeviceRect> rects;
  if (!port.update) {
    rects.push_back(DeviceRect{0, 0, width, height});
    return rects;
  }
  for (const CGRect& r : carbon::ShapeRects(port.update->shape)) {
    // Region rectangles are local, so the corner of the bounds is taken off before clamping to the
    // picture. With bounds.left 50 and a width of 400, a rectangle from 40 to 80 becomes pixels 0
    // to 30. Those left with no pixels are dropped below.
    const int x0 = std::max(0, int(r.origin.x) - port.bounds.left), y0 = std::max(0, int(r.origin.y) - port.bounds.top);
    const int x1 = std::min(width, int(r.origin.x + r.size.width) - port.bounds.left);
    const int y1 = std::min(height, int(r.origin.y + r.size.height) - port.bounds.top);
    if (x0 < x1 && y0 < y1) rects.push_back(DeviceRect{x0, y0, x1, y1});
  }
  return rects;
}

}  // namespace

void LineTo(int16_t h, int16_t v) {
  if (!currentPort) return;
  CGrafPtr port = currentPort;
  const Point from = port->pen.pnLoc;
  // The pen moves even when its size is empty and nothing is drawn, so the next LineTo starts from
  // here.
  port->pen.pnLoc = Point{v, h};
  const int width = port->pen.pnSize.h, height = port->pen.pnSize.v;
  if (width <= 0 || height <= 0) return;
  // The pen's rectangle swept from one end to the other: the pen hangs below and right of each
  // point the line passes, so a 1 x 1 pen covers exactly the pixels the line runs through. Its
  // pixels are set to the fore colour (the pen mode copies), eight bits a component as Cairo
  // keeps them, straight into the picture.
  const uint32_t colour = 0xFF000000u | uint32_t(port->foreColor.red >> 8) << 16 |
                          uint32_t(port->foreColor.green >> 8) << 8 | uint32_t(port->foreColor.blue >> 8);
  const std::vector<DeviceRect> drawable = DrawableRects(*port);
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards;
  // otherwise pending drawing or cached state could disagree with what is written here.
  cairo_surface_flush(port->surface);
  uint8_t* data = cairo_image_surface_get_data(port->surface);
  const int stride = cairo_image_surface_get_stride(port->surface);
  const double x0 = from.h - port->bounds.left, y0 = from.v - port->bounds.top;
  const double x1 = h - port->bounds.left, y1 = v - port->bounds.top;
  // One step per pixel along the longer axis leaves no gaps. A line that ends where it starts has
  // 0 steps and still stamps the pen once.
  const int steps = std::max(std::abs(int(x1 - x0)), std::abs(int(y1 - y0)));
  for (int i = 0; i <= steps; ++i) {
    const double t = steps == 0 ? 0.0 : double(i) / steps;
    // Rounds to the nearest pixel, halves upwards: from (0, 0) to (4, 2) the rows for x 0 to 4 are
    // 0, 1, 1, 2, 2.
    const int px = int(std::floor(x0 + (x1 - x0) * t + 0.5)), py = int(std::floor(y0 + (y1 - y0) * t + 0.5));
    for (const DeviceRect& r : drawable) {
      // Cuts the pen's rectangle to the drawable one, which also keeps the writes inside the
      // picture. Stamps that overlap do no harm, since they store the same colour.
      const int left = std::max(px, r.x0), right = std::min(px + width, r.x1);
      const int top = std::max(py, r.y0), bottom = std::min(py + height, r.y1);
      for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = left; x < right; ++x) row[x] = colour;
      }
    }
  }
  cairo_surface_mark_dirty(port->surface);
}

void GetForeColor(RGBColor* color) {
  if (color && currentPort) *color = currentPort->foreColor;
}

void RGBForeColor(const RGBColor* color) {
  if (color && currentPort) currentPort->foreColor = *color;
}

// Starts empty; the caller owns the region and gives it back with DisposeRgn.
RgnHandle NewRgn() { return new OpaqueRgnHandle{HIShapeCreateMutable()}; }

void DisposeRgn(RgnHandle region) {
  if (!region) return;
  CFRelease(region->shape);
  delete region;
}

void RectRgn(RgnHandle region, const Rect* rect) {
  if (!region || !rect) return;
  // Emptied before the size is checked, so a rectangle without area leaves an empty region and not
  // the old contents.
  HIShapeSetEmpty(region->shape);
  const CGRect r = CGRectMake(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  if (r.size.width <= 0 || r.size.height <= 0) return;
  HIShapeRef shape = HIShapeCreateWithRect(&r);
  HIShapeUnion(region->shape, shape, region->shape);
  CFRelease(shape);
}

void SetEmptyRgn(RgnHandle region) {
  if (region) HIShapeSetEmpty(region->shape);
}

// The result may be one of the sources, as SetPortUpdateRegion relies on.
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle result) {
  if (a && b && result) HIShapeUnion(a->shape, b->shape, result->shape);
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle result) {
  if (a && b && result) HIShapeIntersect(a->shape, b->shape, result->shape);
}

void OffsetRgn(RgnHandle region, int16_t dh, int16_t dv) {
  if (region) HIShapeOffset(region->shape, dh, dv);
}

// A null region counts as empty.
bool EmptyRgn(RgnHandle region) { return !region || HIShapeIsEmpty(region->shape); }

Rect* GetRegionBounds(RgnHandle region, Rect* bounds) {
  if (!bounds) return bounds;
  CGRect r = CGRectMake(0, 0, 0, 0);
  // A null region leaves the zero rectangle set above.
  if (region) HIShapeGetBounds(region->shape, &r);
  *bounds = Rect{int16_t(r.origin.y), int16_t(r.origin.x), int16_t(r.origin.y + r.size.height),
                 int16_t(r.origin.x + r.size.width)};
  return bounds;
}

Cursor* GetQDGlobalsArrow(Cursor* arrow) {
  if (arrow) *arrow = kArrow;
  return arrow;
}

static std::vector<ThemeCursor>& ThemeCursors() {
  static std::vector<ThemeCursor> cursors;
  return cursors;
}

OSStatus SetThemeCursor(ThemeCursor cursor) {
  ThemeCursors().push_back(cursor);
  return noErr;
}

void SetCursor(const Cursor* cursor) {
  if (!cursor) return;
  ++cursorChanges;
  // Compares the image rows alone; the mask and hot spot play no part.
  arrowSet = std::equal(std::begin(cursor->data), std::end(cursor->data), std::begin(kArrow.data));
}

namespace {

// The clip lies under every saved state of the context, in pixels of the port's picture.
void ClipToUpdate(const OpaqueGrafPtr& port) {
  cairo_t* cr = quartz::CairoOf(port.context);
  cairo_matrix_t user;
  cairo_get_matrix(cr, &user);
  // Cairo transforms a path by the current matrix, so the identity lets the rectangles be given in
  // picture pixels, y down. The caller's matrix is put back after the clip is set, and the clip
  // stays. A region with no rectangles clips everything away.
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  for (const CGRect& r : carbon::ShapeRects(port.update->shape))
    cairo_rectangle(cr, r.origin.x - port.bounds.left, r.origin.y - port.bounds.top, r.size.width, r.size.height);
  cairo_clip(cr);
  cairo_set_matrix(cr, &user);
}

}  // namespace

OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context) {
  if (!port || !context) return paramErr;
  // Nested calls share one context, so the translation and clip are set up only by the first of
  // them.
  if (!port->context) {
    port->context = quartz::CreateSurfaceContext(port->surface);
    if (!port->context) return paramErr;
    // Local coordinates: user space takes local x as it is and runs y up from local y = the port's
    // height, so that the framework's flip (y' = height - y) lands on local coordinates.
    CGContextTranslateCTM(port->context, float(-port->bounds.left), float(port->bounds.top));
    // Applied only while the context is being made, so the update region has to be set before the
    // first QDBeginCGContext.
    if (port->update) ClipToUpdate(*port);
  }
  // Each user is counted and also gets a reference of its own, both of which QDEndCGContext takes
  // back.
  ++port->users;
  *context = CGContextRetain(port->context);
  return noErr;
}

OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context) {
  if (!port || !context || !*context || *context != port->context) return paramErr;
  // Finishes pending Cairo drawing, so that code reading the pixels directly sees it.
  cairo_surface_flush(port->surface);
  CGContextRelease(*context);
  *context = nullptr;
  // The port keeps no context once its last user has ended it.
  if (--port->users == 0) {
    // Drops the port's own reference; the next QDBeginCGContext then starts from a fresh graphics
    // state.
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

namespace {

// A new port's picture, transparent, its memory written once now: a window's backing store is in
// place before anything draws into it, so the first drawing does not pay for fresh pages.
cairo_surface_t* NewPicture(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo reports failure through the status of the surface and not by a null pointer, and even a
  // failed surface is to be destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  std::memset(cairo_image_surface_get_data(surface), 0,
              size_t(cairo_image_surface_get_stride(surface)) * size_t(height));
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

namespace carbon {

CGrafPtr CreatePort(const Rect& bounds) {
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* surface = NewPicture(width, height);
  if (!surface) return nullptr;
  auto* port = new OpaqueGrafPtr;
  port->bounds = bounds;
  port->surface = surface;
  return port;
}

void SetPortUpdateRegion(CGrafPtr port, RgnHandle region) {
  if (!port) return;
  if (port->update) DisposeRgn(port->update);
  port->update = nullptr;
  if (!region) return;
  port->update = NewRgn();
  // A union into a fresh empty region makes a copy, so the caller keeps its own region and may
  // change or dispose of it.
  UnionRgn(port->update, region, port->update);
}

void SetPortGlobalOrigin(CGrafPtr port, Point origin) {
  if (port) port->origin = origin;
}

bool ResizePort(CGrafPtr port, const Rect& bounds) {
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  // Refused while a context is in use, because that context draws on the surface that would be
  // destroyed.
  if (!port || width <= 0 || height <= 0 || port->users > 0) return false;
  // Made before the old picture is let go, so a failure leaves the port as it was. The old pixels
  // are not carried over.
  cairo_surface_t* surface = NewPicture(width, height);
  if (!surface) return false;
  cairo_surface_destroy(port->surface);
  port->surface = surface;
  port->bounds = bounds;
  return true;
}

int CountCursorChanges() { return cursorChanges; }

bool IsArrowCursorSet() { return arrowSet; }

std::vector<ThemeCursor> ThemeCursorsSet() { return ThemeCursors(); }

void ClearThemeCursors() { ThemeCursors().clear(); }

void DisposePort(CGrafPtr port) {
  if (!port) return;
  // Keeps later calls on the current port from reaching freed memory.
  if (currentPort == port) currentPort = nullptr;
  if (port->context) CGContextRelease(port->context);
  if (port->update) DisposeRgn(port->update);
  cairo_surface_destroy(port->surface);
  delete port;
}

bool WritePortPNG(CGrafPtr port, const std::string& path) {
  if (!port) return false;
  cairo_surface_flush(port->surface);
  return cairo_surface_write_to_png(port->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void GetPortPixel(CGrafPtr port, int x, int y, uint8_t rgba[4]) {
  // Zeroed first, so every early return answers transparent black. The position is in picture
  // pixels, not in local coordinates.
  rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
  if (!port || x < 0 || y < 0 || x >= cairo_image_surface_get_width(port->surface) ||
      y >= cairo_image_surface_get_height(port->surface))
    return;
  cairo_surface_flush(port->surface);
  const uint8_t* row = cairo_image_surface_get_data(port->surface) + y * cairo_image_surface_get_stride(port->surface);
  const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
  // The pixel is one 32-bit word with alpha on top: 0xFF102030 gives 0x10, 0x20, 0x30, 0xFF.
  rgba[0] = uint8_t(p >> 16), rgba[1] = uint8_t(p >> 8), rgba[2] = uint8_t(p), rgba[3] = uint8_t(p >> 24);
}

}  // namespace carbon
