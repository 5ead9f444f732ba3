// Core Foundation stand-in: type identities and equality across the stand-in's object types.
#pragma once

#include "corefoundation/CFBase.h"

typedef unsigned long CFTypeID;
typedef CFTypeRef CFPropertyListRef;

// The type of any stand-in object; 0 for null or a type this table does not know.
CFTypeID CFGetTypeID(CFTypeRef object);
// Equal contents: strings by their UTF-16 units, numbers by value, booleans, URLs by their string,
// arrays element by element and dictionaries entry by entry. Objects of different types differ.
Boolean CFEqual(CFTypeRef a, CFTypeRef b);

CFTypeID CFStringGetTypeID();
CFTypeID CFURLGetTypeID();
