// Core Foundation stand-in: numbers and booleans, the scalar values of property lists.
#pragma once

#include "corefoundation/CFLocale.h"
#include "corefoundation/CFType.h"

enum : CFNumberType {
  kCFNumberSInt8Type = 1,
  kCFNumberSInt16Type = 2,
  kCFNumberCharType = 7,
  kCFNumberShortType = 8,
  kCFNumberIntType = 9,
  kCFNumberLongType = 10,
  kCFNumberLongLongType = 11,
  kCFNumberFloatType = 12,
  kCFNumberDoubleType = 13,
  kCFNumberCFIndexType = 14,
};

// An integer number keeps 64 bits; a floating one keeps a double.
struct __CFNumber : __CFObject {
  CFNumberType type = kCFNumberSInt64Type;
  bool isFloat = false;
  int64_t integer = 0;
  double real = 0;
};
typedef const __CFNumber* CFNumberRef;

struct __CFBoolean : __CFObject {
  bool value = false;
};
typedef const __CFBoolean* CFBooleanRef;

// The two booleans; they live as long as the process.
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;

// Null for an unknown type or a null value pointer.
CFNumberRef CFNumberCreate(CFAllocatorRef alloc, CFNumberType type, const void* valuePtr);
CFNumberType CFNumberGetType(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Converts into the type asked; false when the value does not convert exactly (the nearest value
// that the type holds is written then).
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);
Boolean CFBooleanGetValue(CFBooleanRef boolean);

CFTypeID CFNumberGetTypeID();
CFTypeID CFBooleanGetTypeID();
