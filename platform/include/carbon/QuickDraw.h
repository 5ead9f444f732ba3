// Carbon stand-in: QuickDraw ports as far as Quartz drawing on them needs them.
//
// A port is an offscreen picture of its bounds' size (premultiplied 32-bit pixels), made by
// carbon::CreatePort (carbon/OffscreenPorts.h); the window stand-ins give each window one, and
// tests and hosts read its pixels or write it as a PNG. Quartz reaches it between
// QDBeginCGContext and QDEndCGContext: the context's user space starts as Quartz space over the
// port, y up from the bottom edge of its bounds.
//
// Each port knows where its top-left lies in global coordinates (a window's port: its content's
// top-left), so GlobalToLocal and LocalToGlobal convert through the current port. There is one
// current port, as in QuickDraw.
//
// Local coordinates: a port's bounds start at (0, 0) until SetOrigin moves them; the pixel at the
// port's top-left then has the local coordinates of the bounds' top-left. Quartz contexts begun on
// the port, the pen and the conversions all work in local coordinates, so a host that sets its
// port's origin to (-x, -y) has whatever is drawn at (0, 0) land x pixels right and y down.
//
// The pen: each port has its own location, size (1 x 1 for a new port), mode and foreground
// colour (black); LineTo strokes the pen's size below and right of the line, as QuickDraw's pen
// hangs.
//
// Regions are exact unions of rectangles (kept as HIShapes); the arrow is the only cursor. The
// cursors set are recorded for tests (carbon/CursorRecorder.h).
//
// Thread rule: the thread that runs the main event loop.
#pragma once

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
// The current port's bounds keep their size and take (h, v) as their top-left. A Quartz context
// already begun on the port keeps the origin it started with.
void SetOrigin(int16_t h, int16_t v);

struct PenState {
  Point pnLoc;   // local coordinates
  Point pnSize;  // v: height, h: width
  int16_t pnMode;
};
enum : int16_t { patCopy = 8 };
// The current port's pen; nothing without a current port.
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
void PenSize(int16_t width, int16_t height);
void PenNormal();  // size 1 x 1, mode patCopy
void MoveTo(int16_t h, int16_t v);
// Strokes from the pen's location to (h, v) in the foreground colour, and moves the pen there.
void LineTo(int16_t h, int16_t v);
void GetForeColor(RGBColor* color);
void RGBForeColor(const RGBColor* color);

typedef struct OpaqueRgnHandle* RgnHandle;

void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
// Makes `port` current and answers whether the current port changed; the old one is kept in
// `oldPort` when it is not null.
bool QDSwapPort(CGrafPtr port, CGrafPtr* oldPort);
// Through the current port's global origin; without a current port the point stays.
void GlobalToLocal(Point* point);
void LocalToGlobal(Point* point);

RgnHandle NewRgn();
void DisposeRgn(RgnHandle region);
void RectRgn(RgnHandle region, const Rect* rect);
void SetEmptyRgn(RgnHandle region);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle result);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle result);
void OffsetRgn(RgnHandle region, int16_t dh, int16_t dv);
bool EmptyRgn(RgnHandle region);
// The null rectangle for an empty region.
Rect* GetRegionBounds(RgnHandle region, Rect* bounds);

struct Cursor {
  uint16_t data[16];
  uint16_t mask[16];
  Point hotSpot;
};
Cursor* GetQDGlobalsArrow(Cursor* arrow);
void SetCursor(const Cursor* cursor);

// The Appearance Manager's cursors, by number: arrow 0, copy arrow 1, not allowed 18, ...
typedef uint32_t ThemeCursor;
enum : ThemeCursor { kThemeArrowCursor = 0, kThemeCopyArrowCursor = 1, kThemeNotAllowedCursor = 18 };
OSStatus SetThemeCursor(ThemeCursor cursor);
