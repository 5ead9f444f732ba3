/*
 * Keeps arrays as vectors of pointers, with callbacks copied in at creation that decide whether
 * elements are retained. Appending retains, the destructor releases, and a lookup hands out the
 * stored pointer without adding a reference.
 */
#include "corefoundation/CFArray.h"

namespace {
const void* RetainValue(CFAllocatorRef, const void* value) { return CFRetain(value); }
void ReleaseValue(CFAllocatorRef, const void* value) { CFRelease(value); }
}  // namespace

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, RetainValue, ReleaseValue, nullptr, CFEqual};

__CFArray::~__CFArray() {
  if (callBacks.release)
    for (const void* v : values) callBacks.release(nullptr, v);
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks* callBacks) {
  auto* a = new __CFArray;
  if (callBacks) a->callBacks = *callBacks;
  // Capacity only reserves room; the array may grow past it.
  if (capacity > 0) a->values.reserve(size_t(capacity));
  return a;
}

CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void** values, CFIndex count, const CFArrayCallBacks* callBacks) {
  CFMutableArrayRef a = CFArrayCreateMutable(alloc, count, callBacks);
  // Null values give an empty array whatever the count.
  for (CFIndex i = 0; values && i < count; ++i) CFArrayAppendValue(a, values[i]);
  return a;
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
  if (!array) return;
  // Stores what the retain callback returns, which need not be the pointer passed in.
  array->values.push_back(array->callBacks.retain ? array->callBacks.retain(nullptr, value) : value);
}

CFIndex CFArrayGetCount(CFArrayRef array) { return array ? CFIndex(array->values.size()) : 0; }

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  if (!array || index < 0 || size_t(index) >= array->values.size()) return nullptr;
  return array->values[size_t(index)];
}
