// ZNyquistBkgdShader: the background ramp: grey 40 at both ends, 73 in the middle (of 255), opaque. Made by name through
// ZShadingFunction::CreateByName("ZNyquistBkgdShader").
#pragma once

#include "ZShadingFunction.h"

namespace tarvo {

class ZNyquistBkgdShader : public ZShadingFunction {
 public:
  ~ZNyquistBkgdShader() override;
  void Evaluate(const float* in, float* out) override;
};

}  // namespace tarvo
