// ZLinearGradientShader: a ramp from a start to an end colour, each component on its own quadratic
// a t² + b t + s that starts at the start colour (t = 0), ends at the end colour (t = 1) and
// passes through their average at its midpoint m: the colour midpoint for red, green and blue,
// the alpha midpoint for alpha. A midpoint of 0.5 gives a straight ramp; so does a midpoint of
// exactly 0 or 1, where no quadratic of that form exists.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZColor.h"
#include "ZShadingFunction.h"

namespace tarvo {

class ZLinearGradientShader : public ZShadingFunction {
 public:
  ZLinearGradientShader(const ZColor& start, const ZColor& end, float colourMidpoint, float alphaMidpoint);
  ~ZLinearGradientShader() override;

  static boost::shared_ptr<ZLinearGradientShader> Create(const ZColor& start, const ZColor& end, float colourMidpoint,
                                                         float alphaMidpoint);

  void Evaluate(const float* in, float* out) override;

 private:
  ZColor mStart;
  // Kept as given; Evaluate reads the start and the coefficients, which hold the end's part.
  [[maybe_unused]] ZColor mEnd;
  float mQuadratic[4];  // a per component: red, green, blue, alpha
  float mLinear[4];     // b per component
};

}  // namespace tarvo
