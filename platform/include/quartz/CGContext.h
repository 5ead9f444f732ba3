// Quartz stand-in: drawing contexts on Cairo image surfaces.
//
// Quartz space has y growing upwards from the bottom-left corner of the surface; the context's
// transform (CTM) maps user space onto it. Paths are built in user space and fixed by the CTM of
// the moment a point is added, as in Quartz. The graphics state (CTM, clip, colours, line width,
// caps, anti-aliasing, global alpha) is saved and restored as a stack.
//
// A new context starts in Quartz's initial graphics state: the identity CTM (y up), no clip, line
// width 1, butt caps, miter joins with a miter limit of 10, opaque black fill and stroke colours,
// global alpha 1, anti-aliasing on.
//
// Pixels. With anti-aliasing on, a pixel takes the share of it a shape covers. With it off
// (aliased), a pixel is painted when its centre lies inside the shape; a centre on a right or a
// lower edge of the shape as seen on the surface (rows counted from the top) counts as inside, one
// on a left or an upper edge as outside. So a one-unit line along an integer coordinate covers the
// pixel that starts there: a horizontal line at the framework's view coordinate y (negated into
// Quartz and flipped back onto the surface) paints row y, a vertical one at x column x, and a
// two-unit line the pixels on both sides. Aliased fills and clips follow the same rule.
//
// Bitmap contexts draw into the caller's buffer, 8 bits per component and 32 bits per pixel, rows
// from the top of the picture: alpha information 1 (premultiplied red, green, blue, alpha bytes)
// or 6 (an unused byte, then red, green, blue; written as 255). Other layouts are refused, as
// Quartz refuses them (3, non-premultiplied alpha, among them). Drawing works on a Cairo copy of
// the pixels it touches: each painting call reads the affected rectangle from the buffer and
// writes it back, so the buffer is always current and may be written directly between calls.
//
// Every call on a null context does nothing (getters answer zeros). Tests record the painting
// calls a context receives (quartz/PaintRecorder.h) and write its surface as a PNG file
// (quartz/ContextPNG.h).
//
// Reference counted like the Core Foundation objects. Thread rule: one context is used by one
// thread at a time.
#pragma once

#include <cstddef>

#include "corefoundation/CFBase.h"
#include "quartz/CGGeometry.h"
#include "quartz/CGImage.h"
#include "quartz/CGPath.h"

typedef struct CGContext* CGContextRef;
typedef struct CGShading* CGShadingRef;

enum CGLineCap { kCGLineCapButt = 0, kCGLineCapRound = 1, kCGLineCapSquare = 2 };

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
void* CGBitmapContextGetData(CGContextRef c);
size_t CGBitmapContextGetWidth(CGContextRef c);
size_t CGBitmapContextGetHeight(CGContextRef c);
size_t CGBitmapContextGetBytesPerRow(CGContextRef c);
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef c);
// An image of what the bitmap context's buffer holds now (pixels written straight into the buffer
// included), drawn with interpolation; null for a context that is not a bitmap context. The image
// shares the context's pixels until the context paints again, which first gives the image a copy
// of them: later drawing never changes the image. It has no data provider.
CGImageRef CGBitmapContextCreateImage(CGContextRef c);

CGContextRef CGContextRetain(CGContextRef c);
void CGContextRelease(CGContextRef c);

void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);  // nothing when no state is saved

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef c, CGFloat angle);
void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(CGContextRef c);

void CGContextBeginPath(CGContextRef c);
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise);
void CGContextAddRect(CGContextRef c, CGRect rect);
void CGContextAddPath(CGContextRef c, CGPathRef path);
void CGContextClosePath(CGContextRef c);

// Painting consumes the current path.
void CGContextStrokePath(CGContextRef c);
void CGContextFillPath(CGContextRef c);    // non-zero winding
void CGContextEOFillPath(CGContextRef c);  // even-odd
// The rectangle calls leave the current path as it is.
void CGContextFillRect(CGContextRef c, CGRect rect);
void CGContextStrokeRect(CGContextRef c, CGRect rect);
void CGContextClipToRect(CGContextRef c, CGRect rect);
void CGContextClip(CGContextRef c);    // non-zero winding; consumes the path
void CGContextEOClip(CGContextRef c);  // even-odd; consumes the path

void CGContextSetLineWidth(CGContextRef c, CGFloat width);
void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias);
void CGContextSetAlpha(CGContextRef c, CGFloat alpha);  // global alpha, 0 to 1
void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetFillColorSpace(CGContextRef c, CGColorSpaceRef space);    // device RGB only; no effect
void CGContextSetStrokeColorSpace(CGContextRef c, CGColorSpaceRef space);  // device RGB only; no effect

// The picture fills the rectangle upright: its top row along the rectangle's upper edge.
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);
void CGContextDrawShading(CGContextRef c, CGShadingRef shading);
void CGContextSynchronize(CGContextRef c);
void CGContextFlush(CGContextRef c);
