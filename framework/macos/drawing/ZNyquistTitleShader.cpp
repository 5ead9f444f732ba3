/*
 * Gives each component but the last, alpha, the same grey from Ramp: t = 0.25 yields (44 + 81) /
 * 255.
 */
#include "ZNyquistTitleShader.h"

namespace tarvo {

ZNyquistTitleShader::~ZNyquistTitleShader() = default;

void ZNyquistTitleShader::Evaluate(const float* in, float* out) {
  const uint32_t count = GetComponentCount();
  if (count == 0) return;
  const float grey[3] = {88.0f, 162.0f, 73.0f};
  for (uint32_t i = 0; i + 1 < count; ++i) out[i] = Ramp(in[0], grey[0] / 255.0f, grey[1] / 255.0f, grey[2] / 255.0f);
  out[count - 1] = 1.0f;
}

}  // namespace tarvo
