// ZZeroedArray: a fixed number of zeroed elements of a trivial type, from the C allocator's
// calloc. A large array comes as fresh pages that the system zeroes when each is first touched,
// so the parts of a table that are never written or read cost no memory and no time; a
// std::vector of the same size writes every element at once. Element access is spelled as
// std::vector's, so a vector of a trivial type can become one without touching its readers.
//
// Ownership: the array owns its elements; moving hands them over, copying is not allowed.
// Thread rule: no lock; one thread at a time. Assign allocates (set-up only); element access
// allocates nothing and may run on the audio thread. The first touch of a page on the audio
// thread is the system's page fault, not an allocation: a user that must not take it writes the
// array at set-up.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tarvo {

template <typename T>
class ZZeroedArray {
  static_assert(std::is_trivial<T>::value, "the elements are zeroed memory, never constructed");

 public:
  ZZeroedArray() = default;
  ZZeroedArray(ZZeroedArray&& other) noexcept : elements(std::move(other.elements)), count(other.count) {
    other.count = 0;
  }
  ZZeroedArray& operator=(ZZeroedArray&& other) noexcept {
    elements = std::move(other.elements);
    count = other.count;
    other.count = 0;
    return *this;
  }

  // n zeroed elements in place of the old ones (none for 0). Raises std::bad_alloc when they
  // cannot be allocated; the old ones stay then.
  void Assign(size_t n) {
    T* fresh = nullptr;
    if (n > 0) {
      fresh = static_cast<T*>(std::calloc(n, sizeof(T)));
      if (!fresh) throw std::bad_alloc();
    }
    elements.reset(fresh);
    count = n;
  }

  T* data() { return elements.get(); }
  const T* data() const { return elements.get(); }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  T& operator[](size_t i) { return elements[i]; }
  const T& operator[](size_t i) const { return elements[i]; }
  T* begin() { return elements.get(); }
  T* end() { return elements.get() + count; }
  const T* begin() const { return elements.get(); }
  const T* end() const { return elements.get() + count; }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T[], Free> elements;
  size_t count = 0;
};

}  // namespace tarvo
