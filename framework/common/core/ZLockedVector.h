// ZLockedVector<T>: a growable array whose changes (append, insert, replace, remove, clear, sort)
// take its own named ZSemaphore, while counts and reads by index do not. Appending may move the
// storage, so an owner whose vector may change while another thread reads it orders those
// accesses itself. T is a number or a boost::shared_ptr to a framework object; a copy shares the
// objects, not duplicates them.
//
// Thread rule: changes from any thread; counts and reads by the owner's arrangement.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ZDebug.h"
#include "ZSemaphore.h"

namespace tarvo {

template <typename T>
class ZLockedVector {
 public:
  explicit ZLockedVector(const char* lockName = "") : lock(new ZSemaphore(lockName ? lockName : "", 1)) {}
  // A copy has its own lock named "vector" and the other's elements, read without its lock.
  ZLockedVector(const ZLockedVector& other) : lock(new ZSemaphore("vector", 1)), elements(other.elements) {}
  ZLockedVector& operator=(const ZLockedVector&) = delete;
  ~ZLockedVector() = default;

  int Count() const { return static_cast<int>(elements.size()); }

  // The element at the index; 0 <= index < Count() is the caller's obligation. Out of range it
  // answers an empty element (0, or a null pointer).
  T GetAt(int index) const {
    ZAssert(index >= 0 && index < Count());
    if (index < 0 || index >= Count()) return T();
    return elements[size_t(index)];
  }

  void PushBack(const T& value) {
    ZSemaphoreLocker guard(*lock);
    elements.push_back(value);
  }

  // Inserts before the element at the index; index = Count() appends. Out of range: nothing.
  void InsertAt(int index, const T& value) {
    ZAssert(index >= 0 && index <= Count());
    ZSemaphoreLocker guard(*lock);
    if (index < 0 || index > Count()) return;
    elements.insert(elements.begin() + index, value);
  }

  // Out of range: nothing.
  void SetAt(int index, const T& value) {
    ZAssert(index >= 0 && index < Count());
    ZSemaphoreLocker guard(*lock);
    if (index < 0 || index >= Count()) return;
    elements[size_t(index)] = value;
  }

  // Out of range: nothing.
  void RemoveAt(int index) {
    ZAssert(index >= 0 && index < Count());
    ZSemaphoreLocker guard(*lock);
    if (index < 0 || index >= Count()) return;
    elements.erase(elements.begin() + index);
  }

  void Clear() {
    ZSemaphoreLocker guard(*lock);
    elements.clear();
  }

  // Ascending order by `less`; elements that compare equal keep no particular order.
  template <typename Less>
  void Sort(Less less) {
    ZSemaphoreLocker guard(*lock);
    std::sort(elements.begin(), elements.end(), less);
  }

  const std::string& GetLockName() const { return lock->GetName(); }

 private:
  std::unique_ptr<ZSemaphore> lock;
  std::vector<T> elements;
};

}  // namespace tarvo
