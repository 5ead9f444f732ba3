/*
 * Builds one axial shading with y negated as in ZPath, so both share a space; the colour space is
 * released at once because the shading keeps its own reference.
 */
#include "ZShader.h"

namespace tarvo {

ZShader::ZShader(const ZPoint& start, const ZPoint& end, const boost::shared_ptr<ZShadingFunction>& function)
    : mShading(nullptr) {
  if (!function) return;
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  mShading = CGShadingCreateAxial(rgb, CGPointMake(float(start.x), -float(start.y)),
                                  CGPointMake(float(end.x), -float(end.y)), function->GetCGFunction(), false, false);
  CGColorSpaceRelease(rgb);
}

ZShader::~ZShader() { CGShadingRelease(mShading); }

}  // namespace tarvo
