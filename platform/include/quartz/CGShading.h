// Quartz stand-in: functions and axial shadings.
//
// A function maps an input in its domain to colour components; an axial shading paints along the
// line from its start to its end point the function's colours for inputs 0 to 1 (red, green,
// blue and alpha in the device RGB space), unchanged across the line. Where extension is off the
// shading paints nothing before the start or past the end.
//
// Drawing samples the function at 256 evenly spaced inputs from 0 to 1 and blends between them.
// The evaluate callback is entered from the stand-in with plain pointers: it must not throw.
//
// Reference counted like the Core Foundation objects. Thread rule: one thread at a time.
#pragma once

#include <cstddef>

#include "corefoundation/CFBase.h"
#include "quartz/CGGeometry.h"
#include "quartz/CGImage.h"

typedef struct CGFunction* CGFunctionRef;
typedef struct CGShading* CGShadingRef;

typedef void (*CGFunctionEvaluateCallback)(void* info, const CGFloat* in, CGFloat* out);
typedef void (*CGFunctionReleaseInfoCallback)(void* info);
struct CGFunctionCallbacks {
  unsigned int version;  // 0
  CGFunctionEvaluateCallback evaluate;
  CGFunctionReleaseInfoCallback releaseInfo;  // may be null
};

// One input (the domain may be null for [0, 1]); `rangeDimension` outputs, each clamped to its
// range pair when the range is given. Null without an evaluate callback.
CGFunctionRef CGFunctionCreate(void* info, size_t domainDimension, const CGFloat* domain, size_t rangeDimension,
                               const CGFloat* range, const CGFunctionCallbacks* callbacks);
CGFunctionRef CGFunctionRetain(CGFunctionRef function);
void CGFunctionRelease(CGFunctionRef function);

CGShadingRef CGShadingCreateAxial(CGColorSpaceRef space, CGPoint start, CGPoint end, CGFunctionRef function,
                                  bool extendStart, bool extendEnd);
CGShadingRef CGShadingRetain(CGShadingRef shading);
void CGShadingRelease(CGShadingRef shading);

struct CGFunction : __CFObject {
  ~CGFunction() override {
    if (callbacks.releaseInfo) callbacks.releaseInfo(info);
  }
  void* info = nullptr;
  size_t outputs = 0;
  CGFloat domain[2] = {0, 1};
  CGFloat range[2 * 8] = {};
  bool hasRange = false;
  CGFunctionCallbacks callbacks{};
};

struct CGShading : __CFObject {
  ~CGShading() override {
    CGFunctionRelease(function);
    CGColorSpaceRelease(space);
  }
  CGColorSpaceRef space = nullptr;
  CGPoint start{0, 0}, end{0, 0};
  CGFunctionRef function = nullptr;
  bool extendStart = false, extendEnd = false;
};
