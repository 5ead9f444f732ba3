#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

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

// Pages of the array's whole pages that are in memory.
template <typename T>
size_t ResidentPages(const ZZeroedArray<T>& array) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(array.begin()) + page - 1) / page * page;
  const uintptr_t last = reinterpret_cast<uintptr_t>(array.end()) / page * page;
  if (last <= first) return 0;
  std::vector<unsigned char> resident((last - first) / page);
  if (mincore(reinterpret_cast<void*>(first), last - first, resident.data()) != 0) return size_t(-1);
  size_t count = 0;
  for (unsigned char r : resident) count += r & 1u;
  return count;
}

// The engine sizes its rings and tables for the longest period and the widest range; a grid or a
// voice that uses a part of one must not cost the rest. Reassigning after the old elements were
// written is the case a C allocator zeroes by writing.
TEST(ZZeroedArray, AnArrayOfManyPagesStaysOutOfMemoryUntilTouched) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  ZZeroedArray<float> array;
  for (int round = 0; round < 2; ++round) {
    array.Assign(64 * page / sizeof(float));
    EXPECT_EQ(ResidentPages(array), 0u) << "round " << round;
    array[array.size() / 2] = 1.0f;
    EXPECT_EQ(ResidentPages(array), 1u) << "round " << round;
    for (float& x : array) x = 2.0f;
  }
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
