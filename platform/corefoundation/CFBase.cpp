/*
 * Counts references atomically in the __CFObject base, and deletes the object when the last one is
 * released.
 */
#include "corefoundation/CFBase.h"

CFTypeRef CFRetain(CFTypeRef object) {
  if (object) {
    auto* base = static_cast<__CFObject*>(const_cast<void*>(object));
    base->refCount.fetch_add(1, std::memory_order_relaxed);
  }
  return object;
}

void CFRelease(CFTypeRef object) {
  if (!object) return;
  auto* base = static_cast<__CFObject*>(const_cast<void*>(object));
  // fetch_sub answers the count before the subtraction, so 1 means this was the last reference.
  if (base->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete base;
}
