// ZLockedList<T>: a list whose insertions and removals take a named ZSemaphore, while reads by
// index and counts do not. An owner whose list may change while another thread reads it orders
// those accesses itself. T is a plain pointer or a boost::shared_ptr to a framework object, or a
// std::unique_ptr when the list owns its elements: such a list hands out plain pointers, takes
// its elements by move and deletes what it removes.
//
// Thread rule: insertions and removals from any thread; reads by the owner's arrangement.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <utility>

#include "ZDebug.h"
#include "ZSemaphore.h"

namespace tarvo {

namespace detail {
// The order of AddSorted: elements compare as unsigned addresses.
template <typename U>
uintptr_t SortKey(U* p) { return reinterpret_cast<uintptr_t>(p); }
template <typename U>
uintptr_t SortKey(const boost::shared_ptr<U>& p) { return reinterpret_cast<uintptr_t>(p.get()); }
template <typename U>
uintptr_t SortKey(const std::unique_ptr<U>& p) { return reinterpret_cast<uintptr_t>(p.get()); }

// What a read by index answers: the element itself, or the plain pointer an owning element holds.
template <typename T>
struct ListRead {
  using Type = T;
  static T From(const T& element) { return element; }
};
template <typename U>
struct ListRead<std::unique_ptr<U>> {
  using Type = U*;
  static U* From(const std::unique_ptr<U>& element) { return element.get(); }
};
}  // namespace detail

template <typename T>
class ZLockedList {
 public:
  using Read = typename detail::ListRead<T>::Type;

  explicit ZLockedList(const char* lockName) : lock(new ZSemaphore(lockName, 1)) {}
  // A copy has its own lock named "list"; neither list's lock is taken.
  ZLockedList(const ZLockedList& other) : lock(new ZSemaphore("list", 1)), elements(other.elements) {}
  ZLockedList& operator=(const ZLockedList&) = delete;
  ~ZLockedList() = default;

  int Count() const { return static_cast<int>(elements.size()); }

  // The element at the index; 0 <= index < Count() is the caller's obligation. Out of range it
  // answers an empty element.
  Read GetAt(int index) const {
    ZAssert(index >= 0 && index < Count());
    if (index < 0 || index >= Count()) return Read();
    return detail::ListRead<T>::From(*std::next(elements.begin(), index));
  }

  bool GetAt(Read& element, int index) const {
    ZAssert(index >= 0);
    element = GetAt(index);
    return true;
  }

  // index = Count() appends; an index past the end appends too.
  void InsertAt(int index, const T& value) {
    ZSemaphoreLocker guard(*lock);
    auto it = elements.begin();
    for (int i = 0; i < index && it != elements.end(); ++i) ++it;
    elements.insert(it, value);
  }

  void RemoveAt(int index) {
    ZSemaphoreLocker guard(*lock);
    if (index < 0 || index >= Count()) return;
    elements.erase(std::next(elements.begin(), index));
  }

  void PushBack(const T& value) {
    ZSemaphoreLocker guard(*lock);
    elements.push_back(value);
  }
  void PushBack(T&& value) {
    ZSemaphoreLocker guard(*lock);
    elements.push_back(std::move(value));
  }

  void Remove(const T& value) {
    ZSemaphoreLocker guard(*lock);
    elements.remove(value);
  }

  void Clear() {
    ZSemaphoreLocker guard(*lock);
    elements.clear();
  }

  // Keeps the list in ascending order of address. False only when an equal element is present
  // and `unique` is set (nothing is added); otherwise the value goes before any equal one.
  bool AddSorted(const T& value, bool unique) {
    const uintptr_t key = detail::SortKey(value);
    int i = 0;
    for (auto it = elements.begin(); it != elements.end(); ++it, ++i) {
      const uintptr_t here = detail::SortKey(*it);
      if (key < here) break;
      if (key == here) {
        if (unique) return false;
        break;
      }
    }
    InsertAt(i, value);
    return true;
  }

  const std::string& GetLockName() const { return lock->GetName(); }
  // For an owner that walks or changes the list in several steps under one hold of the lock; the
  // list's own insertions and removals take it too, so they must not run inside such a walk.
  ZSemaphore& GetLock() const { return *lock; }

 private:
  std::unique_ptr<ZSemaphore> lock;
  std::list<T> elements;
};

}  // namespace tarvo
