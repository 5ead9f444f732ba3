// ZZeroedArray: a fixed number of zeroed elements of a trivial type. An array of 16 KiB or more
// is mapped straight from the system as fresh pages, which the system zeroes when each is first
// touched, so the parts of a table that are never written or read cost no memory and no time (the
// C allocator's calloc writes zeros over memory it has handed out before, every page of it); a
// smaller one comes from calloc. A std::vector of the same size writes every element at once.
// Element access is spelled as std::vector's, so a vector of a trivial type can become one
// without touching its readers.
//
// Ownership: the array owns its elements; moving hands them over, copying is not allowed.
// Thread rule: no lock; one thread at a time. Assign allocates (set-up only); element access
// allocates nothing and may run on the audio thread. The first touch of a page on the audio
// thread is the system's page fault, not an allocation: a user that must not take it writes the
// array at set-up.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace tarvo {

template <typename T>
class ZZeroedArray {
  static_assert(std::is_trivial<T>::value, "the elements are zeroed memory, never constructed");

 public:
  ZZeroedArray() = default;
  ~ZZeroedArray() { Release(); }
  ZZeroedArray(ZZeroedArray&& other) noexcept
      : elements(std::exchange(other.elements, nullptr)),
        count(std::exchange(other.count, 0)),
        mappedBytes(std::exchange(other.mappedBytes, 0)) {}
  ZZeroedArray& operator=(ZZeroedArray&& other) noexcept {
    if (this != &other) {
      Release();
      elements = std::exchange(other.elements, nullptr);
      count = std::exchange(other.count, 0);
      mappedBytes = std::exchange(other.mappedBytes, 0);
    }
    return *this;
  }

  // n zeroed elements in place of the old ones (none for 0). Raises std::bad_alloc when they
  // cannot be allocated; the old ones stay then.
  void Assign(size_t n) {
    T* fresh = nullptr;
    size_t mapped = 0;
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    if (n * sizeof(T) >= kMappedBytes) {
      void* pages = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (pages == MAP_FAILED) throw std::bad_alloc();
      fresh = static_cast<T*>(pages);
      mapped = n * sizeof(T);
    } else if (n > 0) {
      fresh = static_cast<T*>(std::calloc(n, sizeof(T)));
      if (!fresh) throw std::bad_alloc();
    }
    Release();
    elements = fresh;
    count = n;
    mappedBytes = mapped;
  }

  T* data() { return elements; }
  const T* data() const { return elements; }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  T& operator[](size_t i) { return elements[i]; }
  const T& operator[](size_t i) const { return elements[i]; }
  T* begin() { return elements; }
  T* end() { return elements + count; }
  const T* begin() const { return elements; }
  const T* end() const { return elements + count; }

 private:
  static constexpr size_t kMappedBytes = 16384;

  void Release() {
    if (mappedBytes > 0)
      ::munmap(elements, mappedBytes);
    else
      std::free(elements);
    elements = nullptr;
    count = 0;
    mappedBytes = 0;
  }

  T* elements = nullptr;
  size_t count = 0;
  size_t mappedBytes = 0;  // the mapping's length; 0 when the elements came from calloc
};

}  // namespace tarvo
