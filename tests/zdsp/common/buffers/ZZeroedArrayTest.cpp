#include <cstddef>
#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "ZZeroedArray.h"

using tarvo::ZZeroedArray;

namespace {

template <typename T>
bool AllZero(const ZZeroedArray<T>& array) {
  for (const T& element : array)
    if (element != T(0)) return false;
  return true;
}

TEST(ZZeroedArray, AssignGivesZeroedElementsInPlaceOfTheOldOnes) {
  ZZeroedArray<int32_t> array;
  EXPECT_TRUE(array.empty());
  EXPECT_EQ(array.data(), nullptr);
  // Sizes as the engine's tables take them, small and well past the allocator's mmap threshold;
  // each after the elements before it were written.
  for (size_t n : {size_t(1), size_t(7), size_t(4096), size_t(300000), size_t(5)}) {
    array.Assign(n);
    ASSERT_EQ(array.size(), n);
    ASSERT_EQ(array.end() - array.begin(), std::ptrdiff_t(n));
    EXPECT_TRUE(AllZero(array)) << n;
    for (size_t i = 0; i < n; ++i) array[i] = int32_t(i) + 1;
    EXPECT_EQ(array.data()[n - 1], int32_t(n));
  }
  array.Assign(0);
  EXPECT_TRUE(array.empty());
  EXPECT_EQ(array.begin(), array.end());
}

TEST(ZZeroedArray, MovingHandsTheElementsOver) {
  ZZeroedArray<float> from;
  from.Assign(3);
  from[1] = 2.5f;
  const float* elements = from.data();
  ZZeroedArray<float> to(std::move(from));
  EXPECT_EQ(to.data(), elements);
  EXPECT_EQ(to.size(), 3u);
  EXPECT_EQ(to[1], 2.5f);
  EXPECT_TRUE(from.empty());
  from = std::move(to);
  EXPECT_EQ(from.data(), elements);
  EXPECT_EQ(from.size(), 3u);
  EXPECT_TRUE(to.empty());
}

}  // namespace
