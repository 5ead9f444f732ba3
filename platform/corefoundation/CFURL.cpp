/*
 * Keeps a file URL as file-system bytes with a directory flag, and converts between that and
 * strings or caller buffers. The create functions fill a new object, and the readers work from its
 * stored path. A URL may also hold an open descriptor, which then decides the path used for
 * opening and is closed with the URL.
 */
#include "corefoundation/CFURL.h"

#include <cstring>
#include <unistd.h>

#include "posix/PathWalk.h"

__CFURL::~__CFURL() {
  if (string) CFRelease(string);
  if (held >= 0) close(held);
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle, Boolean isDirectory) {
  std::string bytes;
  if (!__CFStringToFileSystem(path, bytes)) return nullptr;
  auto* url = new __CFURL;
  url->path = bytes;
  url->isDirectory = isDirectory;
  return url;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const uint8_t* buffer, CFIndex length,
                                                 Boolean isDirectory) {
  if (!buffer || length < 0) return nullptr;
  auto* url = new __CFURL;
  url->path.assign(reinterpret_cast<const char*>(buffer), size_t(length));
  url->isDirectory = isDirectory;
  return url;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, uint8_t* buffer, CFIndex maxLength) {
  // The extra byte is for the terminating null: "/tmp" needs a maxLength of at least 5, and a
  // smaller buffer is left untouched.
  if (!url || !buffer || CFIndex(url->path.size()) + 1 > maxLength) return false;
  std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
  return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle) {
  return url ? CFStringCreateWithFileSystemRepresentation(nullptr, url->path.c_str()) : nullptr;
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
  if (!url) return nullptr;
  std::string p = url->path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  return CFStringCreateWithFileSystemRepresentation(nullptr, last.c_str());
}

std::string corefoundation::OpeningPath(CFURLRef url) {
  if (!url) return std::string();
  // A negative held means there is no descriptor to go through.
  return url->held < 0 ? url->path : posix::DescriptorPath(url->held);
}
