// ZNyquistTitleShader: the title-bar ramp: grey 88 at the start, 162 in the middle, 73 at the end (of 255), opaque. Made by name through
// ZShadingFunction::CreateByName("ZNyquistTitleShader").
#pragma once

#include "ZShadingFunction.h"

namespace tarvo {

class ZNyquistTitleShader : public ZShadingFunction {
 public:
  ~ZNyquistTitleShader() override;
  void Evaluate(const float* in, float* out) override;
};

}  // namespace tarvo
