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
  // What the path named when it was walked (posix/PathWalk.h), by a descriptor the URL owns and
  // closes (O_PATH); -1 for a URL that holds none. A URL that holds one (a bundle's resource,
  // corefoundation/CFBundle.h) is opened through it alone (corefoundation::OpeningPath), whatever
  // has the path by then; its path only describes it.
  int held = -1;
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

namespace corefoundation {

// Not a Mac interface: the path by which the stand-ins open what a file URL names. For a URL that
// holds a descriptor, the system's link to it (/proc/self/fd/N), which the system resolves through
// the descriptor alone, walking no name, good while the URL lives (empty where the system shows
// no such links: it is then not opened at all). Any other URL's path.
std::string OpeningPath(CFURLRef url);

}  // namespace corefoundation
