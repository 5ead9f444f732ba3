/*
 * Solves the quadratic of each component once in the constructor, so that Evaluate only adds up a
 * t² + b t + s for each position.
 */
#include "ZLinearGradientShader.h"

namespace tarvo {

ZLinearGradientShader::ZLinearGradientShader(const ZColor& start, const ZColor& end, float colourMidpoint,
                                             float alphaMidpoint)
    : mStart(start), mEnd(end), mQuadratic(), mLinear() {
  const uint8_t s[4] = {start.red, start.green, start.blue, start.alpha};
  const uint8_t e[4] = {end.red, end.green, end.blue, end.alpha};
  for (int i = 0; i < 4; ++i) {
    const float m = i < 3 ? colourMidpoint : alphaMidpoint;
    const float span = float(e[i]) / 255.0f - float(s[i]) / 255.0f;
    // The end gives a + b = span and the midpoint gives a m² + b m = span / 2, hence b = span (0.5
    // - m²) / (m - m²). For span 1 and m = 0.25, b = 0.4375 / 0.1875 = 2.333 and a = -1.333; at t
    // = 0.25 that yields -0.083 + 0.583 = 0.5.
    const float divisor = m - m * m;
    // At m = 0 or 1 the divisor vanishes; the straight ramp is the limit the caller can expect.
    mLinear[i] = divisor == 0.0f ? span : span * (0.5f - m * m) / divisor;
    mQuadratic[i] = span - mLinear[i];
  }
}

ZLinearGradientShader::~ZLinearGradientShader() = default;

boost::shared_ptr<ZLinearGradientShader> ZLinearGradientShader::Create(const ZColor& start, const ZColor& end,
                                                                       float colourMidpoint, float alphaMidpoint) {
  return boost::shared_ptr<ZLinearGradientShader>(new ZLinearGradientShader(start, end, colourMidpoint, alphaMidpoint));
}

void ZLinearGradientShader::Evaluate(const float* in, float* out) {
  const float t = in[0];
  const uint8_t s[4] = {mStart.red, mStart.green, mStart.blue, mStart.alpha};
  // The coefficient arrays have four entries, so the count is capped there.
  const uint32_t count = GetComponentCount() < 4 ? GetComponentCount() : 4;
  for (uint32_t i = 0; i < count; ++i) out[i] = mQuadratic[i] * t * t + mLinear[i] * t + float(s[i]) / 255.0f;
}

}  // namespace tarvo
