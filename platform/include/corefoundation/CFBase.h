// Core Foundation stand-in: the base types and reference counting that the framework uses.
// Objects are reference counted; Create/Copy functions hand out one reference that the caller
// releases with CFRelease.
#pragma once

#include <atomic>
#include <cstdint>

typedef unsigned char Boolean;
typedef long CFIndex;
typedef uint16_t UniChar;
typedef uint32_t CFOptionFlags;
typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;

#define kCFAllocatorDefault ((CFAllocatorRef)0)

struct CFRange {
  CFIndex location;
  CFIndex length;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

enum CFComparisonResult : CFIndex {
  kCFCompareLessThan = -1,
  kCFCompareEqualTo = 0,
  kCFCompareGreaterThan = 1
};

// Every stand-in object derives from this record; the reference count starts at one.
struct __CFObject {
  __CFObject() : refCount(1) {}
  virtual ~__CFObject() = default;
  std::atomic<int> refCount;
};

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
