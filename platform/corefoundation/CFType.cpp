/*
 * Gives each object a type number and compares objects by value. CFGetTypeID finds the number from
 * the object's dynamic class, and CFEqual uses it to choose a comparison; arrays and dictionaries
 * call CFEqual again for their contents, so nested collections are compared in depth.
 */
#include "corefoundation/CFType.h"

#include "corefoundation/CFArray.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFNumber.h"
#include "corefoundation/CFURL.h"
#include "corefoundation/CFURLParts.h"

namespace {
enum : CFTypeID {
  kUnknownTypeID = 0,
  kStringTypeID = 7,
  kURLTypeID = 29,
  kNumberTypeID = 22,
  kBooleanTypeID = 21,
  kArrayTypeID = 19,
  kDictionaryTypeID = 18,
};

const __CFObject* Object(CFTypeRef ref) { return static_cast<const __CFObject*>(ref); }

// Integer 3 equals real 3.0. Two integers are compared without conversion, because a double cannot
// hold every whole number above 2^53.
bool NumbersEqual(CFNumberRef a, CFNumberRef b) {
  if (a->isFloat || b->isFloat) {
    double x = a->isFloat ? a->real : double(a->integer);
    double y = b->isFloat ? b->real : double(b->integer);
    return x == y;
  }
  return a->integer == b->integer;
}

// Order counts: [1, 2] and [2, 1] differ.
bool ArraysEqual(CFArrayRef a, CFArrayRef b) {
  if (a->values.size() != b->values.size()) return false;
  for (size_t i = 0; i < a->values.size(); ++i)
    if (!CFEqual(a->values[i], b->values[i])) return false;
  return true;
}

bool DictionariesEqual(CFDictionaryRef a, CFDictionaryRef b) {
  // With equal sizes, finding each key of `a` in `b` is enough; without this check, extra keys in
  // `b` would go unnoticed.
  if (a->entries.size() != b->entries.size()) return false;
  for (const auto& entry : a->entries) {
    if (!CFDictionaryContainsKey(b, entry.first)) return false;
    if (!CFEqual(entry.second, CFDictionaryGetValue(b, entry.first))) return false;
  }
  return true;
}
}  // namespace

CFTypeID CFStringGetTypeID() { return kStringTypeID; }
CFTypeID CFURLGetTypeID() { return kURLTypeID; }
CFTypeID CFNumberGetTypeID() { return kNumberTypeID; }
CFTypeID CFBooleanGetTypeID() { return kBooleanTypeID; }
CFTypeID CFArrayGetTypeID() { return kArrayTypeID; }
CFTypeID CFDictionaryGetTypeID() { return kDictionaryTypeID; }

// Null and classes not tested here, such as run loops and their timers, give kUnknownTypeID.
CFTypeID CFGetTypeID(CFTypeRef ref) {
  const __CFObject* o = Object(ref);
  if (!o) return kUnknownTypeID;
  if (dynamic_cast<const __CFString*>(o)) return kStringTypeID;
  if (dynamic_cast<const __CFURL*>(o)) return kURLTypeID;
  if (dynamic_cast<const __CFNumber*>(o)) return kNumberTypeID;
  if (dynamic_cast<const __CFBoolean*>(o)) return kBooleanTypeID;
  if (dynamic_cast<const __CFArray*>(o)) return kArrayTypeID;
  if (dynamic_cast<const __CFDictionary*>(o)) return kDictionaryTypeID;
  return kUnknownTypeID;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
  // Identity is settled first, so two nulls are equal and an object of unknown type equals itself
  // but nothing else.
  if (a == b) return true;
  if (!a || !b) return false;
  CFTypeID type = CFGetTypeID(a);
  if (type == kUnknownTypeID || type != CFGetTypeID(b)) return false;
  switch (type) {
    case kStringTypeID:
      return static_cast<CFStringRef>(a)->text == static_cast<CFStringRef>(b)->text;
    case kURLTypeID:
      // URLs are equal when their strings match exactly; with no options set, a difference in case
      // makes them unequal.
      return CFStringCompare(CFURLGetString(static_cast<CFURLRef>(a)), CFURLGetString(static_cast<CFURLRef>(b)),
                             0) == kCFCompareEqualTo;
    case kNumberTypeID:
      return NumbersEqual(static_cast<CFNumberRef>(a), static_cast<CFNumberRef>(b));
    case kBooleanTypeID:
      return static_cast<CFBooleanRef>(a)->value == static_cast<CFBooleanRef>(b)->value;
    case kArrayTypeID:
      return ArraysEqual(static_cast<CFArrayRef>(a), static_cast<CFArrayRef>(b));
    case kDictionaryTypeID:
      return DictionariesEqual(static_cast<CFDictionaryRef>(a), static_cast<CFDictionaryRef>(b));
    default:
      return false;
  }
}
