// Arithmetic that the engine's reading takes in more than one place: a sum of products in lanes,
// and the peak between three samples of a curve.
//
// Thread rule: pure functions of their arguments; any thread.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tarvo {

// sum x[i] y[i] over `count` samples. The products are summed in kSumLanes interleaved lanes,
// combined at the end: the lanes keep the steps independent of each other, so they pipeline and
// vectorise. The sum then differs from the one-at-a-time sum by float rounding only.
constexpr int kSumLanes = 8;
inline float DotProduct(const float* x, const float* y, int32_t count) {
  float sums[kSumLanes] = {};
  int32_t i = 0;
  for (; i + kSumLanes <= count; i += kSumLanes)
    for (int j = 0; j < kSumLanes; ++j) sums[j] += x[i + j] * y[i + j];
  for (; i < count; ++i) sums[0] += x[i] * y[i];
  float sum = 0.0f;
  for (int j = 0; j < kSumLanes; ++j) sum += sums[j];
  return sum;
}

// The vertex of the parabola through three values a step apart, the middle one `here`: its offset
// from the middle in steps, held to -limit to limit (0 where the three bend no peak), and its height.
struct ParabolaVertex {
  float offset;
  float height;
};
inline ParabolaVertex VertexThrough(float below, float here, float above, float limit) {
  const float curve = below - 2.0f * here + above;
  if (!(curve < 0.0f)) return ParabolaVertex{0.0f, here};
  const float offset = std::clamp(0.5f * (below - above) / curve, -limit, limit);
  return ParabolaVertex{offset, here - 0.125f * (below - above) * (below - above) / curve};
}

}  // namespace tarvo
