// ZShadingFunction: turns a position t from 0 to 1 into a colour (red, green, blue, alpha, each 0
// to 1) for a ZShader. It owns a Quartz function whose evaluation calls the virtual Evaluate; the
// Quartz function refers back to this object, so the caller keeps it alive while any shader made
// from it is drawn.
//
// Subclasses: the two fixed grey ramps ZNyquistBkgdShader and ZNyquistTitleShader (made by name)
// and the quadratic ZLinearGradientShader. Used on the drawing thread.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZString.h"
#include "quartz/CGShading.h"

namespace tarvo {

class ZShadingFunction {
 public:
  ZShadingFunction();
  virtual ~ZShadingFunction();
  ZShadingFunction(const ZShadingFunction&) = delete;
  ZShadingFunction& operator=(const ZShadingFunction&) = delete;

  // "ZNyquistBkgdShader" or "ZNyquistTitleShader", compared case-sensitively; any other name
  // raises ZException -1.
  static boost::shared_ptr<ZShadingFunction> CreateByName(const ZString& name);

  // Writes GetComponentCount() outputs for the one input; nothing in the base class.
  virtual void Evaluate(const float* in, float* out);

  CGFunctionRef GetCGFunction() const { return mFunction; }
  uint32_t GetComponentCount() const { return mComponents; }

 protected:
  // The three-point grey ramp of the fixed functions: end0 at t = 0, mid at 0.5, end1 at 1,
  // straight between them; a t that is not a number takes the upper half.
  static float Ramp(float t, float end0, float mid, float end1);

 private:
  // Entered from the drawing stand-in: never lets an exception through.
  static void EvaluateCallback(void* info, const CGFloat* in, CGFloat* out);

  CGFunctionRef mFunction;
  uint32_t mComponents;  // device RGB and alpha: 4
};

}  // namespace tarvo
