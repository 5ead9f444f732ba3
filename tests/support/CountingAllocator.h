// The global allocation functions of the test programs that use this file, replaced so that tests
// can count the allocations a stretch of code makes on its thread, or make them fail.
#pragma once

#include <cstddef>
#include <functional>

namespace tarvo {
namespace test {

// Counts the allocations and the frees made on this thread while it lives.
class AudioThreadScope {
 public:
  AudioThreadScope();
  ~AudioThreadScope();
  AudioThreadScope(const AudioThreadScope&) = delete;
  AudioThreadScope& operator=(const AudioThreadScope&) = delete;
  int Allocations() const;
  int Frees() const;  // deletes of a block, null pointers not counted
};

// While it lives, the allocations on this thread for which `fails` (given the size in bytes and
// the alignment) answers true fail: the nothrow forms answer null, the others throw
// std::bad_alloc.
class AllocationFailureScope {
 public:
  explicit AllocationFailureScope(std::function<bool(size_t bytes, size_t alignment)> fails);
  ~AllocationFailureScope();
  AllocationFailureScope(const AllocationFailureScope&) = delete;
  AllocationFailureScope& operator=(const AllocationFailureScope&) = delete;

 private:
  std::function<bool(size_t, size_t)> fails;
};

}  // namespace test
}  // namespace tarvo
