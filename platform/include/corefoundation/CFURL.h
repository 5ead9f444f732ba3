// Core Foundation stand-in: file URLs, which are POSIX paths here.
#pragma once

#include <string>

#include "corefoundation/CFString.h"

typedef CFIndex CFURLPathStyle;
enum : CFURLPathStyle { kCFURLPOSIXPathStyle = 0 };

struct __CFURL : __CFObject {
  __CFURL() = default;
  __CFURL(const __CFURL&) = delete;
  __CFURL& operator=(const __CFURL&) = delete;
  ~__CFURL() override;
  std::string path;  // POSIX path: bytes, UTF-8 or not
  bool isDirectory = false;
  // The string CFURLGetString answers (corefoundation/CFURLParts.h): made at its first call,
  // released with the URL.
  mutable CFStringRef string = nullptr;
};
typedef const __CFURL* CFURLRef;

// A path or a name as a string is the file system's representation of its bytes
// (CFStringCreateWithFileSystemRepresentation), so a name that is not UTF-8 keeps its bytes; a
// string that stands for no bytes makes no URL (null).
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef path, CFURLPathStyle style,
                                       Boolean isDirectory);
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef alloc, const uint8_t* buffer,
                                                 CFIndex length, Boolean isDirectory);
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, uint8_t* buffer,
                                         CFIndex maxLength);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
