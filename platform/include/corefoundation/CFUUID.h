// Core Foundation stand-in: random (version 4) UUIDs and their upper-case text form.
#pragma once

#include "corefoundation/CFString.h"

struct __CFUUID : __CFObject {
  uint8_t bytes[16];
};
typedef const __CFUUID* CFUUIDRef;

CFUUIDRef CFUUIDCreate(CFAllocatorRef alloc);
// 36 characters: 8-4-4-4-12 upper-case hexadecimal digits.
CFStringRef CFUUIDCreateString(CFAllocatorRef alloc, CFUUIDRef uuid);
