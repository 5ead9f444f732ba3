// Core Foundation stand-in: ordered collections of object references.
#pragma once

#include <vector>

#include "corefoundation/CFString.h"
#include "corefoundation/CFType.h"

struct CFArrayCallBacks {
  CFIndex version;
  const void* (*retain)(CFAllocatorRef allocator, const void* value);
  void (*release)(CFAllocatorRef allocator, const void* value);
  CFStringRef (*copyDescription)(const void* value);
  Boolean (*equal)(const void* a, const void* b);
};

// Values are retained while in the array and compared with CFEqual.
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

struct __CFArray : __CFObject {
  std::vector<const void*> values;
  CFArrayCallBacks callBacks{};  // all null: values are neither retained nor released
  ~__CFArray() override;
};
typedef const __CFArray* CFArrayRef;
typedef __CFArray* CFMutableArrayRef;

CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void** values, CFIndex count, const CFArrayCallBacks* callBacks);
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef alloc, CFIndex capacity, const CFArrayCallBacks* callBacks);
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
CFIndex CFArrayGetCount(CFArrayRef array);
// Null for an index out of range.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
CFTypeID CFArrayGetTypeID();
