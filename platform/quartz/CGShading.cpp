/*
 * Holds a colour callback and the axis of a gradient, and turns a position along that axis into a
 * colour. A shading retains its function, and EvaluateShading maps the position into the
 * function's domain, runs the callback, clamps the results and spreads them over red, green, blue
 * and alpha.
 */
#include "quartz/CGShading.h"

#include <algorithm>

#include "quartz/ShadingEvaluation.h"

CGFunctionRef CGFunctionCreate(void* info, size_t domainDimension, const CGFloat* domain, size_t rangeDimension,
                               const CGFloat* range, const CGFunctionCallbacks* callbacks) {
  // One input and at most 8 outputs: EvaluateShading passes a single value and an output buffer of
  // 8.
  if (!callbacks || !callbacks->evaluate || domainDimension != 1 || rangeDimension == 0 || rangeDimension > 8)
    return nullptr;
  auto* function = new CGFunction;
  function->info = info;
  function->outputs = rangeDimension;
  if (domain) function->domain[0] = domain[0], function->domain[1] = domain[1];
  if (range) {
    // The range holds a low and a high bound for each output.
    std::copy(range, range + 2 * rangeDimension, function->range);
    function->hasRange = true;
  }
  function->callbacks = *callbacks;
  return function;
}

CGFunctionRef CGFunctionRetain(CGFunctionRef function) {
  return static_cast<CGFunctionRef>(const_cast<void*>(CFRetain(function)));
}

void CGFunctionRelease(CGFunctionRef function) { CFRelease(function); }

CGShadingRef CGShadingCreateAxial(CGColorSpaceRef space, CGPoint start, CGPoint end, CGFunctionRef function,
                                  bool extendStart, bool extendEnd) {
  // EvaluateShading dereferences the function unchecked, relying on this refusal.
  if (!function) return nullptr;
  auto* shading = new CGShading;
  shading->space = space ? CGColorSpaceRetain(space) : CGColorSpaceCreateDeviceRGB();
  shading->start = start;
  shading->end = end;
  shading->function = CGFunctionRetain(function);
  shading->extendStart = extendStart;
  shading->extendEnd = extendEnd;
  return shading;
}

CGShadingRef CGShadingRetain(CGShadingRef shading) {
  return static_cast<CGShadingRef>(const_cast<void*>(CFRetain(shading)));
}

void CGShadingRelease(CGShadingRef shading) { CFRelease(shading); }

namespace quartz {

void EvaluateShading(CGShadingRef shading, CGFloat t, CGFloat rgba[4]) {
  rgba[0] = rgba[1] = rgba[2] = 0;
  rgba[3] = 1;
  if (!shading) return;
  const CGFunction& f = *shading->function;
  CGFloat out[8] = {};
  // With a domain of 2 to 6, t = 0.25 gives 3.
  const CGFloat in = f.domain[0] + t * (f.domain[1] - f.domain[0]);
  f.callbacks.evaluate(f.info, &in, out);
  if (f.hasRange)
    for (size_t i = 0; i < f.outputs; ++i) out[i] = std::min(std::max(out[i], f.range[2 * i]), f.range[2 * i + 1]);
  // Colour components of the space first, then alpha when the function gives one.
  const size_t colours = CGColorSpaceGetNumberOfComponents(shading->space);
  if (colours == 1) {
    // A single grey component fills all three channels.
    rgba[0] = rgba[1] = rgba[2] = out[0];
  } else {
    for (size_t i = 0; i < 3 && i < f.outputs; ++i) rgba[i] = out[i];
  }
  // With three colour components, a fourth output is alpha; without it alpha stays 1.
  if (f.outputs > colours) rgba[3] = out[colours];
}

}  // namespace quartz
