// Core Foundation stand-in: strings. The text is stored as UTF-16 code units, as Core Foundation
// counts them; conversions to and from bytes go through the named encoding.
#pragma once

#include <string>

#include "corefoundation/CFBase.h"

typedef uint32_t CFStringEncoding;
enum : CFStringEncoding {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUTF8 = 0x08000100,
};

enum : CFOptionFlags {
  kCFCompareCaseInsensitive = 1,
  kCFCompareBackwards = 4,
};

struct __CFString : __CFObject {
  std::u16string text;
};
typedef const __CFString* CFStringRef;
typedef __CFString* CFMutableStringRef;
typedef const struct __CFLocale* CFLocaleRef;

// A constant string that lives as long as the process, as CFSTR("...") gives on the Mac.
CFStringRef __CFStringMakeConstantString(const char* text);
#define CFSTR(text) __CFStringMakeConstantString(text)

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text, CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const uint8_t* bytes, CFIndex count,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex count);
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef text);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef text);

CFIndex CFStringGetLength(CFStringRef text);
UniChar CFStringGetCharacterAtIndex(CFStringRef text, CFIndex index);
void CFStringGetCharacters(CFStringRef text, CFRange range, UniChar* buffer);

// Writes a NUL-terminated string of the encoding. False when the buffer is too small or a
// character has no form in the encoding; nothing is written then.
Boolean CFStringGetCString(CFStringRef text, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// Writes a length byte and the characters. False for more than 255 characters, a buffer that is
// too small or a character without a form in the encoding; nothing is written then.
Boolean CFStringGetPascalString(CFStringRef text, unsigned char* buffer, CFIndex bufferSize,
                                CFStringEncoding encoding);

// A file name's bytes as a string, and back. A name is any bytes but NUL: what is UTF-8 gives its
// characters, and a byte B that is not gives the unpaired surrogate U+DC00 + B, so that every name
// comes back with the bytes it had (a Latin-1 "caf\xE9" as well as a UTF-8 one). Getting the
// bytes is false for a NUL, another unpaired surrogate or a buffer that is too small; nothing is
// written then.
CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef alloc, const char* buffer);
Boolean CFStringGetFileSystemRepresentation(CFStringRef text, char* buffer, CFIndex maxBufLen);

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options);
Boolean CFStringFindWithOptions(CFStringRef text, CFStringRef what, CFRange range,
                                CFOptionFlags options, CFRange* result);

void CFStringAppend(CFMutableStringRef text, CFStringRef appended);
void CFStringAppendCString(CFMutableStringRef text, const char* cString, CFStringEncoding encoding);
void CFStringUppercase(CFMutableStringRef text, CFLocaleRef locale);

// UTF-8 form of a string (unpaired surrogates become U+FFFD); used by the other stand-ins.
std::string __CFStringToUTF8(CFStringRef text);
// A text given as bytes, as a script types it or a literal spells it: the characters of the whole
// text where it is UTF-8, otherwise one Mac OS Roman character per byte, the encoding of the
// framework's C strings, so that the string's Mac OS Roman form is those bytes again (a Latin-1
// "caf\xE9" keeps its bytes). Never null; the caller releases it. Used by the other stand-ins.
CFStringRef __CFStringCreateWithText(const std::string& bytes);
// The file name's bytes of a string, as CFStringGetFileSystemRepresentation gives them, of any
// length; false (and `bytes` empty) where that fails. Used by the other stand-ins.
bool __CFStringToFileSystem(CFStringRef text, std::string& bytes);
