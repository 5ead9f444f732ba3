// Core Foundation stand-in: the pieces of URLs beyond file-system paths (corefoundation/CFURL.h).
//
// A file URL is a POSIX path; its string is "file://" and the path with every byte outside the
// unreserved characters and "/" written as %XX (a relative path gives just the escaped path). A
// URL made from a string keeps that string and has no path unless it is a "file://" URL.
#pragma once

#include <string>

#include "corefoundation/CFURL.h"

// A URL made by CFURLCreateWithString: the text as given.
struct __CFStringURL : __CFURL {
  std::string text;  // UTF-8
};

// The URL's string, owned by the URL (not retained for the caller).
CFStringRef CFURLGetString(CFURLRef url);
// Null when the text is no URL: a character outside those URLs may hold (space, quotes, angle
// brackets, braces, "|", "\", "^", "`", control and non-ASCII characters), a "%" not followed by
// two hexadecimal digits, or more than one "#". A text without a scheme is a relative URL. The
// base is not used.
CFURLRef CFURLCreateWithString(CFAllocatorRef alloc, CFStringRef text, CFURLRef baseURL);
// The scheme before the first ":" (letters, digits, "+", "-", "." after a letter), or null.
CFStringRef CFURLCopyScheme(CFURLRef url);
// The text after the last "." of the last path component, without the dot; empty when the
// component ends in "."; null when it has no dot or only a leading one.
CFStringRef CFURLCopyPathExtension(CFURLRef url);
// The folder that holds the URL's object, as a directory URL ("/" for "/"; "." for a bare name).
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef alloc, CFURLRef url);
// The URL of `component` inside the URL's folder, the component's bytes being its file system
// representation (CFStringGetFileSystemRepresentation). A component that is empty, "." or "..",
// or holds "/" or a NUL, is refused (null): an appended name never leaves the folder.
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef alloc, CFURLRef url, CFStringRef component,
                                               Boolean isDirectory);
