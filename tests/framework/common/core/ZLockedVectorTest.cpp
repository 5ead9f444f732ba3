/*
 * Checks the locked vector for edits by index, tolerance of bad indexes, copying and appends from
 * several threads. Shared pointers serve where an empty result or a shared object has to be
 * visible, plain integers where order and completeness count. The thread test holds its writers at
 * a semaphore so that they append at the same time.
 */
#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ZLockedVector.h"
#include "ZSemaphore.h"

using tarvo::ZLockedVector;
using tarvo::ZSemaphore;

namespace {

// Calls Count and GetAt separately, so the result is a consistent picture only while no other
// thread changes the vector.
std::vector<int> Elements(const ZLockedVector<int>& v) {
  std::vector<int> out;
  for (int i = 0; i < v.Count(); ++i) out.push_back(v.GetAt(i));
  return out;
}

TEST(ZLockedVector, ChangesByIndexKeepTheOrder) {
  ZLockedVector<int> v("numbers");
  v.PushBack(1);
  v.PushBack(3);
  v.InsertAt(1, 2);
  // Index 3 equals the count at this point, so the insert appends.
  v.InsertAt(3, 4);
  EXPECT_EQ(Elements(v), (std::vector<int>{1, 2, 3, 4}));
  v.SetAt(0, 10);
  // The vector holds 10, 2, 3, 4 here, so index 2 takes out the 3.
  v.RemoveAt(2);
  EXPECT_EQ(Elements(v), (std::vector<int>{10, 2, 4}));
  v.Sort([](int a, int b) { return a < b; });
  EXPECT_EQ(Elements(v), (std::vector<int>{2, 4, 10}));
  v.Clear();
  EXPECT_EQ(v.Count(), 0);
  EXPECT_EQ(v.GetLockName(), "numbers");
}

TEST(ZLockedVector, IndexesOutOfRangeChangeNothingAndReadEmpty) {
  ZLockedVector<boost::shared_ptr<int>> v;
  v.PushBack(boost::shared_ptr<int>(new int(7)));
  // An insert past the end is dropped, not moved to the end; the count must still be 1 below.
  v.InsertAt(5, boost::shared_ptr<int>(new int(8)));
  v.InsertAt(-1, boost::shared_ptr<int>(new int(8)));
  v.SetAt(1, boost::shared_ptr<int>(new int(9)));
  v.RemoveAt(-1);
  v.RemoveAt(1);
  ASSERT_EQ(v.Count(), 1);
  EXPECT_EQ(*v.GetAt(0), 7);
  EXPECT_FALSE(v.GetAt(1));
  EXPECT_FALSE(v.GetAt(-1));
  EXPECT_EQ(v.GetLockName(), "");
}

TEST(ZLockedVector, ACopyHasItsOwnLockAndSharesTheObjects) {
  ZLockedVector<boost::shared_ptr<int>> v("original");
  v.PushBack(boost::shared_ptr<int>(new int(1)));
  ZLockedVector<boost::shared_ptr<int>> copy(v);
  // The copy does not take over the name "original"; its own lock is called "vector".
  EXPECT_EQ(copy.GetLockName(), "vector");
  copy.PushBack(boost::shared_ptr<int>(new int(2)));
  EXPECT_EQ(v.Count(), 1);
  *copy.GetAt(0) = 5;
  EXPECT_EQ(*v.GetAt(0), 5);
}

TEST(ZLockedVector, AppendsFromManyThreadsAreAllKept) {
  const int kThreads = 4, kEach = 2000;
  ZLockedVector<int> v("shared");
  ZSemaphore gate("gate", 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      gate.Wait();
      // The ranges do not overlap: thread 1 writes 2000 to 3999, for instance. After sorting,
      // element i must equal i, which shows up a lost value as well as a doubled one.
      for (int i = 0; i < kEach; ++i) v.PushBack(t * kEach + i);
    });
  for (int t = 0; t < kThreads; ++t) gate.Signal();
  for (std::thread& t : threads) t.join();
  ASSERT_EQ(v.Count(), kThreads * kEach);
  std::vector<int> all = Elements(v);
  std::sort(all.begin(), all.end());
  for (int i = 0; i < kThreads * kEach; ++i) ASSERT_EQ(all[size_t(i)], i);
}

}  // namespace
