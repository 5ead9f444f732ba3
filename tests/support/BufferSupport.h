// Buffers of given samples for the tests of the signal processing classes, and their comparison.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ZBuffer.h"

namespace tarvo {
namespace test {

// A buffer holding `values`.
inline std::unique_ptr<ZBuffer> BufferOf(const std::vector<float>& values) {
  std::unique_ptr<ZBuffer> b(new ZBuffer(uint32_t(values.size()), "b"));
  std::copy(values.begin(), values.end(), b->GetData());
  return b;
}

// Every sample of `actual` within `tolerance` of `expected`'s.
inline void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "sample " << i;
}

}  // namespace test
}  // namespace tarvo
