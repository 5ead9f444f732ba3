// Core Foundation stand-in: dictionaries of key and value references, kept in insertion order.
#pragma once

#include <utility>
#include <vector>

#include "corefoundation/CFString.h"
#include "corefoundation/CFType.h"

struct CFDictionaryKeyCallBacks {
  CFIndex version;
  const void* (*retain)(CFAllocatorRef allocator, const void* value);
  void (*release)(CFAllocatorRef allocator, const void* value);
  CFStringRef (*copyDescription)(const void* value);
  Boolean (*equal)(const void* a, const void* b);
  CFOptionFlags (*hash)(const void* value);
};

struct CFDictionaryValueCallBacks {
  CFIndex version;
  const void* (*retain)(CFAllocatorRef allocator, const void* value);
  void (*release)(CFAllocatorRef allocator, const void* value);
  CFStringRef (*copyDescription)(const void* value);
  Boolean (*equal)(const void* a, const void* b);
};

// Keys retained and compared with CFEqual.
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
// Keys copied (they must be strings) and compared with CFEqual.
extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
// Values retained and compared with CFEqual.
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

struct __CFDictionary : __CFObject {
  std::vector<std::pair<const void*, const void*>> entries;
  CFDictionaryKeyCallBacks keyCallBacks{};      // all null: keys by identity, not retained
  CFDictionaryValueCallBacks valueCallBacks{};  // all null: values not retained
  ~__CFDictionary() override;
};
typedef const __CFDictionary* CFDictionaryRef;
typedef __CFDictionary* CFMutableDictionaryRef;

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef alloc, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
// Adds the entry, or replaces the value of an equal key.
void CFDictionarySetValue(CFMutableDictionaryRef dict, const void* key, const void* value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dict, const void* key);
// Null when no key equals `key`.
const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key);
Boolean CFDictionaryContainsKey(CFDictionaryRef dict, const void* key);
CFIndex CFDictionaryGetCount(CFDictionaryRef dict);
// Fills both arrays (either may be null) with CFDictionaryGetCount entries, in insertion order.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys, const void** values);
CFTypeID CFDictionaryGetTypeID();
