// Core Foundation stand-in, inside the platform library: Mac OS Roman, the boundary encoding of
// the framework, as the string, file and menu stand-ins convert it. Not for the framework.
#pragma once

#include <cstdint>

#include "corefoundation/CFBase.h"

// Every byte maps to one character, and only those 256 characters map back.
UniChar __CFMacRomanToUnicode(uint8_t byte);
bool __CFUnicodeToMacRoman(UniChar ch, uint8_t* byte);
