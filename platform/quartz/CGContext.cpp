#include "quartz/CGContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "quartz/CGShading.h"
#include "quartz/ContextPNG.h"
#include "quartz/PaintRecorder.h"
#include "quartz/QuartzCairo.h"
#include "quartz/ShadingEvaluation.h"

namespace {

// What Quartz keeps in its graphics state and Cairo does not: separate fill and stroke colours,
// the global alpha and the anti-aliasing switch. Saved and restored beside Cairo's own state.
struct PaintState {
  double fill[4] = {0, 0, 0, 1};
  double stroke[4] = {0, 0, 0, 1};
  double alpha = 1;
  bool antialias = true;
};

}  // namespace

struct CGContext : __CFObject {
  ~CGContext() override {
    // Images of the pixels keep the surface they reference.
    for (CGImageRef image : sharers) quartz::SetSharedContext(image, nullptr);
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int width = 0, height = 0;
  // A bitmap context's own buffer and layout; null data for a context on its own surface.
  uint8_t* data = nullptr;
  size_t bytesPerRow = 0;
  CGImageAlphaInfo alphaInfo = kCGImageAlphaPremultipliedFirst;
  PaintState state;
  std::vector<PaintState> saved;
  bool recording = false;
  std::vector<quartz::PaintRecord> records;
  // Images that draw this context's surface itself (not retained); they get a copy of it before
  // the context paints again.
  std::vector<CGImageRef> sharers;
};

namespace quartz {

namespace {

// Quartz space on a Cairo surface: y up from the bottom edge.
void ResetToQuartzSpace(CGContextRef c) {
  cairo_matrix_t flip;
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, c->height);
  cairo_set_matrix(c->cr, &flip);
}

CGContextRef NewContext(cairo_surface_t* surface) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  auto* c = new CGContext;
  c->surface = surface;
  c->cr = cairo_create(surface);
  c->width = cairo_image_surface_get_width(surface);
  c->height = cairo_image_surface_get_height(surface);
  // Quartz's initial graphics state, set whole rather than left to Cairo's defaults (whose line
  // width is 2); the colours, the alpha and the anti-aliasing switch start in PaintState.
  cairo_set_line_width(c->cr, 1.0);
  cairo_set_line_cap(c->cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(c->cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(c->cr, 10.0);
  cairo_set_fill_rule(c->cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(c->cr, CAIRO_ANTIALIAS_DEFAULT);
  ResetToQuartzSpace(c);
  return c;
}

// One step of Cairo's fixed-point coordinates: 1/256 of a device pixel.
constexpr double kFixedStep = 1.0 / 256.0;

// Runs `paint` on the current path with the aliased pixel rule of CGContext.h. Without
// anti-aliasing Cairo counts a pixel centre on a shape's left or upper edge as inside and one on
// its right or lower edge as outside, the opposite of the rule: a one-unit line at an integer
// coordinate would land one row up, one column left. The path is moved right and down by one
// fixed-point step for the paint, which carries every edge lying on a centre just past it and no
// other edge across one. With anti-aliasing on, `paint` runs on the path as it is.
template <typename Paint>
void WithPixelRule(CGContextRef c, Paint paint) {
  if (c->state.antialias) {
    paint();
    return;
  }
  cairo_t* cr = c->cr;
  cairo_matrix_t user;
  cairo_get_matrix(cr, &user);
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_matrix_t moved = user;
  moved.x0 += kFixedStep;
  moved.y0 += kFixedStep;
  cairo_set_matrix(cr, &moved);
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
  paint();
  cairo_set_matrix(cr, &user);
}

std::vector<CGPath::Element> CopyCurrentPath(cairo_t* cr) {
  std::vector<CGPath::Element> elements;
  cairo_path_t* path = cairo_copy_path(cr);
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    CGPath::Element e{};
    auto at = [d](int k) { return CGPointMake(CGFloat(d[k].point.x), CGFloat(d[k].point.y)); };
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        e = {kCGPathElementMoveToPoint, {at(1)}};
        break;
      case CAIRO_PATH_LINE_TO:
        e = {kCGPathElementAddLineToPoint, {at(1)}};
        break;
      case CAIRO_PATH_CURVE_TO:
        e = {kCGPathElementAddCurveToPoint, {at(1), at(2), at(3)}};
        break;
      case CAIRO_PATH_CLOSE_PATH:
        e = {kCGPathElementCloseSubpath, {}};
        break;
    }
    // Cairo follows a close with a move to the subpath's start; Quartz paths do not show it.
    if (d->header.type == CAIRO_PATH_MOVE_TO && !elements.empty() &&
        elements.back().type == kCGPathElementCloseSubpath && i + d->header.length >= path->num_data)
      continue;
    elements.push_back(e);
  }
  cairo_path_destroy(path);
  return elements;
}

void AppendToCairo(cairo_t* cr, CGPathRef path) {
  for (const CGPath::Element& e : path->elements) {
    switch (e.type) {
      case kCGPathElementMoveToPoint:
        cairo_move_to(cr, e.points[0].x, e.points[0].y);
        break;
      case kCGPathElementAddLineToPoint:
        cairo_line_to(cr, e.points[0].x, e.points[0].y);
        break;
      case kCGPathElementAddQuadCurveToPoint:
      case kCGPathElementAddCurveToPoint:
        cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
        break;
      case kCGPathElementCloseSubpath:
        cairo_close_path(cr);
        break;
    }
  }
}

void SetSource(CGContextRef c, const double rgba[4]) {
  cairo_set_source_rgba(c->cr, rgba[0], rgba[1], rgba[2], rgba[3] * c->state.alpha);
}

// Caller's buffer -> Cairo surface, inside the box.
void Import(CGContextRef c, const DeviceBox& box) {
  cairo_surface_flush(c->surface);
  uint8_t* out = cairo_image_surface_get_data(c->surface);
  const int stride = cairo_image_surface_get_stride(c->surface);
  const bool skipFirst = c->alphaInfo == kCGImageAlphaNoneSkipFirst;
  for (int y = box.y0; y < box.y1; ++y) {
    const uint8_t* in = c->data + size_t(y) * c->bytesPerRow + size_t(box.x0) * 4;
    auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(stride)) + box.x0;
    if (skipFirst)
      SkipFirstRGBToARGB(in, row, box.x1 - box.x0);
    else
      PremultipliedRGBAToARGB(in, row, box.x1 - box.x0);
  }
  cairo_surface_mark_dirty_rectangle(c->surface, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
}

// Cairo surface -> caller's buffer, inside the box.
void Export(CGContextRef c, const DeviceBox& box) {
  cairo_surface_flush(c->surface);
  const uint8_t* in = cairo_image_surface_get_data(c->surface);
  const int stride = cairo_image_surface_get_stride(c->surface);
  const bool skipFirst = c->alphaInfo == kCGImageAlphaNoneSkipFirst;
  for (int y = box.y0; y < box.y1; ++y) {
    uint8_t* out = c->data + size_t(y) * c->bytesPerRow + size_t(box.x0) * 4;
    const auto* row = reinterpret_cast<const uint32_t*>(in + size_t(y) * size_t(stride)) + box.x0;
    if (skipFirst)
      ARGBToSkipFirstRGB(row, out, box.x1 - box.x0);
    else
      ARGBToPremultipliedRGBA(row, out, box.x1 - box.x0);
  }
}

DeviceBox WholeSurface(CGContextRef c) {
  DeviceBox box;
  box.x1 = c->width;
  box.y1 = c->height;
  return box;
}

enum class Extent { kFill, kStroke, kClip };

// The device pixels a painting call may change: the clip's, the stroke's, or for a fill its path's
// bounds (a fill stays inside its points' bounds; Cairo's fill extents would run the filler once
// more for every call).
DeviceBox BoxOf(CGContextRef c, Extent kind) {
  double x0, y0, x1, y1;
  if (kind == Extent::kStroke)
    cairo_stroke_extents(c->cr, &x0, &y0, &x1, &y1);
  else if (kind == Extent::kFill)
    cairo_path_extents(c->cr, &x0, &y0, &x1, &y1);
  else
    cairo_clip_extents(c->cr, &x0, &y0, &x1, &y1);
  return BoxOfUserExtents(c, x0, y0, x1, y1);
}

// Paints the current path with `paint` (which consumes it), keeping the caller's buffer current.
template <typename Paint>
void PaintPath(CGContextRef c, Extent kind, const char* operation, Paint paint) {
  Record(c, operation);
  const DeviceBox box = BoxOf(c, kind);
  BeginPaint(c, box);
  WithPixelRule(c, paint);
  EndPaint(c, box);
}

// Runs `action` with the current path set aside, so that it stays as it was.
template <typename Action>
void KeepingPath(CGContextRef c, Action action) {
  cairo_path_t* kept = cairo_copy_path(c->cr);
  cairo_new_path(c->cr);
  action();
  cairo_new_path(c->cr);
  cairo_append_path(c->cr, kept);
  cairo_path_destroy(kept);
}

}  // namespace

CGContextRef CreateSurfaceContext(cairo_surface_t* surface) {
  if (!surface) return nullptr;
  return NewContext(cairo_surface_reference(surface));
}

cairo_t* CairoOf(CGContextRef c) { return c ? c->cr : nullptr; }

double GlobalAlpha(CGContextRef c) { return c ? c->state.alpha : 1.0; }

void FillColor(CGContextRef c, double rgba[4]) {
  if (c) std::copy(c->state.fill, c->state.fill + 4, rgba);
}

void StrokeColor(CGContextRef c, double rgba[4]) {
  if (c) std::copy(c->state.stroke, c->state.stroke + 4, rgba);
}

DeviceBox BoxOfUserExtents(CGContextRef c, double x0, double y0, double x1, double y1) {
  DeviceBox box;
  if (!c || !(x1 >= x0) || !(y1 >= y0)) return box;
  double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  double lx = INFINITY, ly = INFINITY, hx = -INFINITY, hy = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(c->cr, &xs[i], &ys[i]);
    lx = std::min(lx, xs[i]), hx = std::max(hx, xs[i]);
    ly = std::min(ly, ys[i]), hy = std::max(hy, ys[i]);
  }
  // Anti-aliased edges reach one pixel beyond the geometric extents.
  box.x0 = int(std::max(0.0, std::floor(lx) - 1));
  box.y0 = int(std::max(0.0, std::floor(ly) - 1));
  box.x1 = int(std::min(double(c->width), std::ceil(hx) + 1));
  box.y1 = int(std::min(double(c->height), std::ceil(hy) + 1));
  return box;
}

namespace {

// The images that share the context's surface get a copy of it, as it is now, and stop sharing.
void GiveSharersACopy(CGContextRef c) {
  cairo_surface_flush(c->surface);
  cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(c->surface), c->width, c->height);
  if (cairo_surface_status(copy) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(copy);
    std::memcpy(cairo_image_surface_get_data(copy), cairo_image_surface_get_data(c->surface),
                size_t(cairo_image_surface_get_stride(c->surface)) * size_t(c->height));
    cairo_surface_mark_dirty(copy);
  }
  for (CGImageRef image : c->sharers) {
    SetSharedContext(image, nullptr);
    GiveImageCopy(image, copy);
  }
  c->sharers.clear();
  cairo_surface_destroy(copy);
}

}  // namespace

void BeginPaint(CGContextRef c, const DeviceBox& box) {
  if (!c || !c->data) return;
  if (!c->sharers.empty()) GiveSharersACopy(c);
  if (!box.Empty()) Import(c, box);
}

void AddSharer(CGContextRef c, CGImageRef image) {
  if (!c || !image) return;
  SetSharedContext(image, c);
  c->sharers.push_back(image);
}

void ForgetSharer(CGContextRef c, CGImageRef image) {
  if (c) c->sharers.erase(std::remove(c->sharers.begin(), c->sharers.end(), image), c->sharers.end());
}

void EndPaint(CGContextRef c, const DeviceBox& box) {
  if (c && c->data && !box.Empty()) Export(c, box);
}

void Record(CGContextRef c, const char* operation) {
  if (c && c->recording) c->records.push_back(PaintRecord{operation, CopyCurrentPath(c->cr)});
}

// The row conversions run with the layout decided outside the loop and nothing aliased, so that
// the compiler takes several pixels a step: every painting call of a bitmap context converts the
// rectangle it paints twice, and every image its pixels once.
void PremultipliedRGBAToARGB(const uint8_t* __restrict in, uint32_t* __restrict out, int count) {
  for (int x = 0; x < count; ++x, in += 4) {
    const uint32_t a = in[3];
    out[x] = a << 24 | std::min<uint32_t>(in[0], a) << 16 | std::min<uint32_t>(in[1], a) << 8 | std::min<uint32_t>(in[2], a);
  }
}

void SkipFirstRGBToARGB(const uint8_t* __restrict in, uint32_t* __restrict out, int count) {
  for (int x = 0; x < count; ++x, in += 4) out[x] = 0xFF000000u | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3];
}

void ARGBToPremultipliedRGBA(const uint32_t* __restrict in, uint8_t* __restrict out, int count) {
  for (int x = 0; x < count; ++x, out += 4) {
    const uint32_t p = in[x];
    out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p), out[3] = uint8_t(p >> 24);
  }
}

void ARGBToSkipFirstRGB(const uint32_t* __restrict in, uint8_t* __restrict out, int count) {
  for (int x = 0; x < count; ++x, out += 4) {
    const uint32_t p = in[x];
    out[0] = 255, out[1] = uint8_t(p >> 16), out[2] = uint8_t(p >> 8), out[3] = uint8_t(p);
  }
}

void SetRecording(CGContextRef c, bool on) {
  if (!c) return;
  c->recording = on;
  if (!on) c->records.clear();
}

std::vector<PaintRecord> Records(CGContextRef c) { return c ? c->records : std::vector<PaintRecord>(); }

bool WritePNG(CGContextRef c, const std::string& path) {
  if (!c) return false;
  BeginPaint(c, WholeSurface(c));
  cairo_surface_flush(c->surface);
  return cairo_surface_write_to_png(c->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace quartz

using quartz::KeepingPath;
using quartz::PaintPath;

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo) {
  const auto alpha = CGImageAlphaInfo(bitmapInfo & kCGBitmapAlphaInfoMask);
  if (!data || width == 0 || height == 0 || width > 32767 || height > 32767 || bitsPerComponent != 8) return nullptr;
  if (bytesPerRow / 4 < width || (space && CGColorSpaceGetNumberOfComponents(space) != 3)) return nullptr;
  if (alpha != kCGImageAlphaPremultipliedLast && alpha != kCGImageAlphaNoneSkipFirst) return nullptr;
  const cairo_format_t format = alpha == kCGImageAlphaNoneSkipFirst ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  CGContextRef c =
      quartz::NewContext(cairo_image_surface_create(format, int(width), int(height)));
  if (!c) return nullptr;
  c->data = static_cast<uint8_t*>(data);
  c->bytesPerRow = bytesPerRow;
  c->alphaInfo = alpha;
  return c;
}

CGImageRef CGBitmapContextCreateImage(CGContextRef c) {
  if (!c || !c->data) return nullptr;
  // The buffer as the caller left it, also where it was written straight: the surface then holds
  // the picture whole.
  quartz::BeginPaint(c, quartz::WholeSurface(c));
  // Opaque pixels are drawn as such: Cairo copies them instead of blending.
  cairo_surface_t* pixels = cairo_image_surface_get_format(c->surface) == CAIRO_FORMAT_ARGB32 && quartz::IsOpaque(c->surface)
                                ? quartz::OpaqueViewOf(c->surface)
                                : cairo_surface_reference(c->surface);
  CGImageRef image = quartz::NewImageOfSurface(size_t(c->width), size_t(c->height), CGBitmapInfo(c->alphaInfo), pixels);
  cairo_surface_destroy(pixels);
  quartz::AddSharer(c, image);
  return image;
}

void* CGBitmapContextGetData(CGContextRef c) { return c ? c->data : nullptr; }
size_t CGBitmapContextGetWidth(CGContextRef c) { return c && c->data ? size_t(c->width) : 0; }
size_t CGBitmapContextGetHeight(CGContextRef c) { return c && c->data ? size_t(c->height) : 0; }
size_t CGBitmapContextGetBytesPerRow(CGContextRef c) { return c ? c->bytesPerRow : 0; }
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef c) {
  return c && c->data ? c->alphaInfo : kCGImageAlphaNone;
}

CGContextRef CGContextRetain(CGContextRef c) { return static_cast<CGContextRef>(const_cast<void*>(CFRetain(c))); }

void CGContextRelease(CGContextRef c) { CFRelease(c); }

void CGContextSaveGState(CGContextRef c) {
  if (!c) return;
  cairo_save(c->cr);
  c->saved.push_back(c->state);
}

void CGContextRestoreGState(CGContextRef c) {
  if (!c || c->saved.empty()) return;
  // The path is not part of the graphics state: it stays where its points were put on the surface,
  // so it is carried over in device space.
  cairo_matrix_t m;
  cairo_get_matrix(c->cr, &m);
  cairo_identity_matrix(c->cr);
  cairo_path_t* path = cairo_copy_path(c->cr);
  cairo_set_matrix(c->cr, &m);
  cairo_restore(c->cr);
  cairo_get_matrix(c->cr, &m);
  cairo_identity_matrix(c->cr);
  cairo_new_path(c->cr);
  cairo_append_path(c->cr, path);
  cairo_set_matrix(c->cr, &m);
  cairo_path_destroy(path);
  c->state = c->saved.back();
  c->saved.pop_back();
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  if (c) cairo_translate(c->cr, tx, ty);
}

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  if (c) cairo_scale(c->cr, sx, sy);
}

void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
  if (c) cairo_rotate(c->cr, angle);
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform t) {
  if (!c) return;
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(c->cr, &m);
}

CGAffineTransform CGContextGetCTM(CGContextRef c) {
  if (!c) return CGAffineTransformIdentity;
  // Cairo's matrix is the CTM followed by the flip onto the surface; the flip is its own inverse.
  cairo_matrix_t m, flip, ctm;
  cairo_get_matrix(c->cr, &m);
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, c->height);
  cairo_matrix_multiply(&ctm, &m, &flip);
  return CGAffineTransformMake(CGFloat(ctm.xx), CGFloat(ctm.yx), CGFloat(ctm.xy), CGFloat(ctm.yy), CGFloat(ctm.x0),
                               CGFloat(ctm.y0));
}

void CGContextBeginPath(CGContextRef c) {
  if (c) cairo_new_path(c->cr);
}

void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  if (c) cairo_move_to(c->cr, x, y);
}

void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  if (c) cairo_line_to(c->cr, x, y);
}

void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise) {
  if (!c) return;
  CGPath arc;
  // The arc joins the current point as a path's arc would.
  if (cairo_has_current_point(c->cr)) {
    double cx, cy;
    cairo_get_current_point(c->cr, &cx, &cy);
    CGPathMoveToPoint(&arc, nullptr, CGFloat(cx), CGFloat(cy));
    arc.elements.clear();
  }
  CGPathAddArc(&arc, nullptr, x, y, radius, startAngle, endAngle, clockwise != 0);
  quartz::AppendToCairo(c->cr, &arc);
}

void CGContextAddRect(CGContextRef c, CGRect rect) {
  if (c) cairo_rectangle(c->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

void CGContextAddPath(CGContextRef c, CGPathRef path) {
  if (c && path) quartz::AppendToCairo(c->cr, path);
}

void CGContextClosePath(CGContextRef c) {
  if (c) cairo_close_path(c->cr);
}

void CGContextStrokePath(CGContextRef c) {
  if (!c) return;
  PaintPath(c, quartz::Extent::kStroke, "stroke", [c] {
    quartz::SetSource(c, c->state.stroke);
    cairo_stroke(c->cr);
  });
}

static void FillWithRule(CGContextRef c, cairo_fill_rule_t rule, const char* operation) {
  PaintPath(c, quartz::Extent::kFill, operation, [c, rule] {
    quartz::SetSource(c, c->state.fill);
    cairo_set_fill_rule(c->cr, rule);
    cairo_fill(c->cr);
    cairo_set_fill_rule(c->cr, CAIRO_FILL_RULE_WINDING);
  });
}

void CGContextFillPath(CGContextRef c) {
  if (c) FillWithRule(c, CAIRO_FILL_RULE_WINDING, "fill");
}

void CGContextEOFillPath(CGContextRef c) {
  if (c) FillWithRule(c, CAIRO_FILL_RULE_EVEN_ODD, "eofill");
}

void CGContextFillRect(CGContextRef c, CGRect rect) {
  if (!c) return;
  KeepingPath(c, [c, rect] {
    CGContextAddRect(c, rect);
    FillWithRule(c, CAIRO_FILL_RULE_WINDING, "fillrect");
  });
}

void CGContextStrokeRect(CGContextRef c, CGRect rect) {
  if (!c) return;
  KeepingPath(c, [c, rect] {
    CGContextAddRect(c, rect);
    PaintPath(c, quartz::Extent::kStroke, "strokerect", [c] {
      quartz::SetSource(c, c->state.stroke);
      cairo_stroke(c->cr);
    });
  });
}

static void ClipWithRule(CGContextRef c, cairo_fill_rule_t rule, const char* operation) {
  quartz::Record(c, operation);
  quartz::WithPixelRule(c, [c, rule] {
    cairo_set_fill_rule(c->cr, rule);
    cairo_clip(c->cr);
    cairo_set_fill_rule(c->cr, CAIRO_FILL_RULE_WINDING);
  });
}

void CGContextClipToRect(CGContextRef c, CGRect rect) {
  if (!c) return;
  KeepingPath(c, [c, rect] {
    CGContextAddRect(c, rect);
    ClipWithRule(c, CAIRO_FILL_RULE_WINDING, "cliprect");
  });
}

void CGContextClip(CGContextRef c) {
  if (c) ClipWithRule(c, CAIRO_FILL_RULE_WINDING, "clip");
}

void CGContextEOClip(CGContextRef c) {
  if (c) ClipWithRule(c, CAIRO_FILL_RULE_EVEN_ODD, "eoclip");
}

void CGContextSetLineWidth(CGContextRef c, CGFloat width) {
  if (c) cairo_set_line_width(c->cr, std::max<CGFloat>(0, width));
}

void CGContextSetLineCap(CGContextRef c, CGLineCap cap) {
  if (!c) return;
  cairo_set_line_cap(c->cr, cap == kCGLineCapRound    ? CAIRO_LINE_CAP_ROUND
                            : cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
}

void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias) {
  if (!c) return;
  c->state.antialias = shouldAntialias;
  cairo_set_antialias(c->cr, shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
  if (c) c->state.alpha = std::min<double>(1, std::max<double>(0, alpha));
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  if (!c) return;
  c->state.fill[0] = red, c->state.fill[1] = green, c->state.fill[2] = blue, c->state.fill[3] = alpha;
}

void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  if (!c) return;
  c->state.stroke[0] = red, c->state.stroke[1] = green, c->state.stroke[2] = blue, c->state.stroke[3] = alpha;
}

void CGContextSetFillColorSpace(CGContextRef, CGColorSpaceRef) {}

void CGContextSetStrokeColorSpace(CGContextRef, CGColorSpaceRef) {}

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
  if (!c || !image || CGRectIsEmpty(rect)) return;
  KeepingPath(c, [&] {
    cairo_t* cr = c->cr;
    CGContextAddRect(c, rect);
    quartz::Record(c, "image");
    const quartz::DeviceBox box = quartz::BoxOf(c, quartz::Extent::kFill);
    // Nothing of the image inside the clip: nothing to paint (a tiled background drawn under a
    // small update asks for many such).
    const quartz::DeviceBox clip = quartz::BoxOf(c, quartz::Extent::kClip);
    if (box.Empty() || clip.Empty() || box.x1 <= clip.x0 || clip.x1 <= box.x0 || box.y1 <= clip.y0 ||
        clip.y1 <= box.y0)
      return;
    cairo_surface_t* picture = quartz::SurfaceOfImage(image);
    if (!picture) return;
    quartz::BeginPaint(c, box);
    cairo_save(cr);
    quartz::WithPixelRule(c, [cr] { cairo_clip(cr); });
    // Image pixel (u, v), rows from the top, lands at (x + u sx, y + height - v sy).
    cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
    cairo_scale(cr, rect.size.width / double(CGImageGetWidth(image)),
                -rect.size.height / double(CGImageGetHeight(image)));
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr),
                             CGImageGetShouldInterpolate(image) ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, c->state.alpha);
    cairo_restore(cr);
    quartz::EndPaint(c, box);
    cairo_surface_destroy(picture);
  });
}

namespace {

// Paints the linear gradient `pattern` (in cr's user space) over the clip inside `box`. Cairo's
// gradient fill looks its stops up again for every pixel, so a gradient that runs straight along
// the device's columns or rows is rendered once into a strip one pixel across (the same pattern,
// matrix and rounding, so the same pixels) and the strip repeated over the box.
void PaintAxial(cairo_t* cr, cairo_pattern_t* pattern, const quartz::DeviceBox& box, double alpha) {
  double x0, y0, x1, y1;
  cairo_pattern_get_linear_points(pattern, &x0, &y0, &x1, &y1);
  double dx = x1 - x0, dy = y1 - y0;
  cairo_user_to_device_distance(cr, &dx, &dy);
  const bool alongColumns = dx == 0 && dy != 0, alongRows = dy == 0 && dx != 0;
  const int width = box.x1 - box.x0, height = box.y1 - box.y0;
  cairo_surface_t* strip = nullptr;
  if ((alongColumns || alongRows) && width > 1 && height > 1) {
    strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, alongColumns ? 1 : width, alongColumns ? height : 1);
    if (cairo_surface_status(strip) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(strip);
      strip = nullptr;
    }
  }
  if (!strip) {
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    return;
  }
  cairo_t* line = cairo_create(strip);
  cairo_matrix_t toDevice;
  cairo_get_matrix(cr, &toDevice);
  toDevice.x0 -= box.x0;
  toDevice.y0 -= box.y0;
  cairo_set_matrix(line, &toDevice);
  cairo_set_source(line, pattern);
  cairo_paint(line);
  cairo_destroy(line);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, strip, box.x0, box.y0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, box.x0, box.y0, width, height);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_surface_destroy(strip);
}

}  // namespace

void CGContextDrawShading(CGContextRef c, CGShadingRef shading) {
  if (!c || !shading) return;
  cairo_pattern_t* pattern =
      cairo_pattern_create_linear(shading->start.x, shading->start.y, shading->end.x, shading->end.y);
  // The function sampled at evenly spaced stops, Cairo interpolating linearly between them. A
  // gradient slanted across the device's rows and columns is painted pixel by pixel, Cairo looking
  // its stops up again at every pixel: it takes fewer stops, which for the smooth ramps drawn
  // stays within a fraction of a colour level of the finer sampling.
  double dx = shading->end.x - shading->start.x, dy = shading->end.y - shading->start.y;
  cairo_user_to_device_distance(c->cr, &dx, &dy);
  const int kSamples = dx == 0 || dy == 0 ? 256 : 32;
  for (int i = 0; i < kSamples; ++i) {
    const CGFloat t = CGFloat(i) / (kSamples - 1);
    CGFloat rgba[4];
    quartz::EvaluateShading(shading, t, rgba);
    cairo_pattern_add_color_stop_rgba(pattern, t, rgba[0], rgba[1], rgba[2], rgba[3]);
  }
  // Before the start and past the end: the end colours when extended, nothing otherwise. Cairo
  // extends both ends or neither; one-sided extension is clipped off below.
  const bool extend = shading->extendStart || shading->extendEnd;
  cairo_pattern_set_extend(pattern, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  quartz::Record(c, "shading");
  const quartz::DeviceBox box = quartz::BoxOf(c, quartz::Extent::kClip);
  quartz::BeginPaint(c, box);
  cairo_save(c->cr);
  if (extend && !(shading->extendStart && shading->extendEnd)) {
    // The half-plane on the extended side of the unextended end, far beyond any surface.
    const double dx = shading->end.x - shading->start.x, dy = shading->end.y - shading->start.y;
    const double len = std::hypot(dx, dy);
    if (len > 0) {
      const double ux = dx / len, uy = dy / len, far = 1e6;
      const CGPoint edge = shading->extendStart ? shading->end : shading->start;
      const double sign = shading->extendStart ? -1 : 1;
      cairo_new_path(c->cr);
      cairo_move_to(c->cr, edge.x - uy * far, edge.y + ux * far);
      cairo_line_to(c->cr, edge.x + uy * far, edge.y - ux * far);
      cairo_line_to(c->cr, edge.x + uy * far + sign * ux * far, edge.y - ux * far + sign * uy * far);
      cairo_line_to(c->cr, edge.x - uy * far + sign * ux * far, edge.y + ux * far + sign * uy * far);
      cairo_close_path(c->cr);
      cairo_clip(c->cr);
    }
  }
  PaintAxial(c->cr, pattern, box, c->state.alpha);
  cairo_restore(c->cr);
  quartz::EndPaint(c, box);
  cairo_pattern_destroy(pattern);
}

void CGContextSynchronize(CGContextRef c) {
  if (c) cairo_surface_flush(c->surface);
}

void CGContextFlush(CGContextRef c) { CGContextSynchronize(c); }
