/*
 * Connects C++ colour functions to Quartz. The constructor hands `this` to a CGFunction as its
 * info pointer; Quartz then calls the static EvaluateCallback, which forwards to the virtual
 * Evaluate of the subclass.
 */
#include "ZShadingFunction.h"

#include "PluginLogs.h"
#include "ZException.h"
#include "ZNyquistBkgdShader.h"
#include "ZNyquistTitleShader.h"

namespace tarvo {

ZShadingFunction::ZShadingFunction() : mFunction(nullptr), mComponents(0) {
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  // The colour space counts red, green and blue but not alpha, hence the extra one. kRange below
  // needs one pair of limits for each component.
  mComponents = uint32_t(CGColorSpaceGetNumberOfComponents(rgb) + 1);
  CGColorSpaceRelease(rgb);
  static const CGFloat kDomain[2] = {0, 1};
  static const CGFloat kRange[8] = {0, 1, 0, 1, 0, 1, 0, 1};
  static const CGFunctionCallbacks kCallbacks = {0, &ZShadingFunction::EvaluateCallback, nullptr};
  mFunction = CGFunctionCreate(this, 1, kDomain, mComponents, kRange, &kCallbacks);
}

ZShadingFunction::~ZShadingFunction() { CGFunctionRelease(mFunction); }

boost::shared_ptr<ZShadingFunction> ZShadingFunction::CreateByName(const ZString& name) {
  if (name == "ZNyquistBkgdShader") return boost::shared_ptr<ZShadingFunction>(new ZNyquistBkgdShader);
  if (name == "ZNyquistTitleShader") return boost::shared_ptr<ZShadingFunction>(new ZNyquistTitleShader);
  ZTHROW(-1, "Unimplemented Shader Function");
}

void ZShadingFunction::Evaluate(const float*, float*) {}

float ZShadingFunction::Ramp(float t, float end0, float mid, float end1) {
  if (t < 0.5f) return end0 * 2.0f * (0.5f - t) + mid * 2.0f * t;
  // For mid 162, end1 73 and t = 0.75 this gives 81 + 36.5 = 117.5, halfway between them.
  return mid * 2.0f * (1.0f - t) + end1 * 2.0f * (t - 0.5f);
}

void ZShadingFunction::EvaluateCallback(void* info, const CGFloat* in, CGFloat* out) {
  auto* self = static_cast<ZShadingFunction*>(info);
  if (!self) return;
  // An exception must not unwind through the Quartz frames that called this. The handler
  // overwrites all components, so a half-written colour does not survive.
  try {
    self->Evaluate(in, out);
  } catch (...) {
    // A failing function paints nothing rather than taking the drawing down with it.
    for (uint32_t i = 0; i < self->mComponents; ++i) out[i] = 0.0f;
    TARVO_LOG(PluginErrorLog(), "A shading function failed; its colour is drawn transparent");
  }
}

}  // namespace tarvo
