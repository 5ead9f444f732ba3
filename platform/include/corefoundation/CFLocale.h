// Core Foundation stand-in: the user's locale and a decimal number formatter over it.
#pragma once

#include <string>

#include "corefoundation/CFString.h"

struct __CFLocale : __CFObject {
  std::string identifier;  // POSIX locale name, "C" when the user set none
};

typedef CFIndex CFNumberFormatterStyle;
enum : CFNumberFormatterStyle { kCFNumberFormatterDecimalStyle = 1 };

typedef CFIndex CFNumberType;
enum : CFNumberType {
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberFloat32Type = 5,
  kCFNumberFloat64Type = 6,
};

struct __CFNumberFormatter : __CFObject {
  std::string locale;
  CFNumberFormatterStyle style = kCFNumberFormatterDecimalStyle;
};
typedef __CFNumberFormatter* CFNumberFormatterRef;

// The user's current locale, read from LC_ALL, LC_NUMERIC or LANG at each call.
CFLocaleRef CFLocaleCopyCurrent();
CFNumberFormatterRef CFNumberFormatterCreate(CFAllocatorRef alloc, CFLocaleRef locale,
                                             CFNumberFormatterStyle style);
// Parses the whole string (or the range) as a decimal number in the formatter's locale: an
// optional sign, digits with the locale's decimal separator and an optional exponent.
Boolean CFNumberFormatterGetValueFromString(CFNumberFormatterRef formatter, CFStringRef text,
                                            CFRange* range, CFNumberType type, void* value);
