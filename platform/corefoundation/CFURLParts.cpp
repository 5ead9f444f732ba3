/*
 * Turns URLs into text and text into URLs, and derives names and new URLs from stored paths.
 * TextOf supplies the text for both CFURLGetString and CFURLCopyScheme: the original text where
 * the URL was made from a string, otherwise its path percent-escaped. CFURLCreateWithString goes
 * the other way and must validate before it unescapes, because Unescape does not check the hex
 * digits itself.
 */
#include "corefoundation/CFURLParts.h"

#include <cctype>
#include <cstring>
#include <mutex>

namespace {

// Guards the string each URL makes at the first CFURLGetString, which any thread may call.
std::mutex& StringLock() {
  // Never deleted, so the mutex stays usable by code that runs during static destruction.
  static auto* lock = new std::mutex;
  return *lock;
}

bool Unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

std::string EscapePath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    // Slashes stay because they separate components, but a colon is escaped: the relative path
    // "a:b" becomes "a%3Ab", in which SchemeLength finds no scheme.
    if (Unreserved(c) || c == '/') {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string TextOf(CFURLRef url) {
  if (auto* s = dynamic_cast<const __CFStringURL*>(url)) return s->text;
  std::string text = EscapePath(url->path);
  if (url->isDirectory && (text.empty() || text.back() != '/')) text += "/";
  return !url->path.empty() && url->path[0] == '/' ? "file://" + text : text;
}

bool ValidURLCharacter(unsigned char c) {
  if (Unreserved(c)) return true;
  // strchr also matches the string's own terminator, so a null byte has to be refused separately.
  return std::strchr(":/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

// The scheme's length, or 0 when the text has none.
size_t SchemeLength(const std::string& text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
  for (size_t i = 1; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ':') return i;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ValidURL(const std::string& text) {
  if (text.empty()) return false;
  int hashes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!ValidURLCharacter(c)) return false;
    if (c == '#' && ++hashes > 1) return false;
    if (c == '%' && (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)) return false;
  }
  return true;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      // Each escape is decoded once: "%2541" gives "%41", as the scan moves on past the digits it
      // has used.
      out.push_back(char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string StripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

CFURLRef MakePathURL(const std::string& path, bool isDirectory) {
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(path.data()),
                                                 CFIndex(path.size()), isDirectory);
}

CFStringRef MakeString(const std::string& utf8) {
  return CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8);
}

}  // namespace

CFStringRef CFURLGetString(CFURLRef url) {
  if (!url) return nullptr;
  std::lock_guard<std::mutex> guard(StringLock());
  // Made once and kept until the URL is destroyed. The caller gets the URL's own reference, not a
  // new one, so it must retain the string to keep it longer.
  if (!url->string) url->string = MakeString(TextOf(url));
  return url->string;
}

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef text, CFURLRef) {
  if (!text) return nullptr;
  std::string utf8 = __CFStringToUTF8(text);
  if (!ValidURL(utf8)) return nullptr;
  auto* url = new __CFStringURL;
  url->text = utf8;
  // For other schemes only the text is kept; with no path set, the extension, deleting and
  // appending functions below answer null.
  if (utf8.compare(0, 7, "file://") == 0) {
    size_t slash = utf8.find('/', 7);
    std::string path = slash == std::string::npos ? std::string() : utf8.substr(slash);
    // The query and fragment are cut off before unescaping, so an escaped "%3F" or "%23" stays in
    // the path as a real "?" or "#".
    path = path.substr(0, path.find_first_of("?#"));
    url->path = Unescape(path);
    url->isDirectory = !url->path.empty() && url->path.back() == '/';
  }
  return url;
}

CFStringRef CFURLCopyScheme(CFURLRef url) {
  if (!url) return nullptr;
  std::string text = TextOf(url);
  size_t n = SchemeLength(text);
  return n ? MakeString(text.substr(0, n)) : nullptr;
}

CFStringRef CFURLCopyPathExtension(CFURLRef url) {
  if (!url || url->path.empty()) return nullptr;
  std::string p = StripTrailingSlashes(url->path);
  std::string last = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
  size_t dot = last.rfind('.');
  // A leading dot marks no extension, so ".profile" gives null while "a.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0) return nullptr;
  return MakeString(last.substr(dot + 1));
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
  if (!url || url->path.empty()) return nullptr;
  std::string p = StripTrailingSlashes(url->path);
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return MakePathURL(".", true);
  // With the slash at index 0 the parent is the root: "/a" gives "/", whereas "/a/b/" gives "/a".
  return MakePathURL(slash == 0 ? std::string("/") : p.substr(0, slash), true);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef component,
                                               Boolean isDirectory) {
  if (!url || url->path.empty() || !component) return nullptr;
  std::string name;
  // The name must be one real component, so that the result lies directly inside the folder; an
  // embedded null would cut the path short wherever it is read as a C string.
  if (!__CFStringToFileSystem(component, name) || name.empty() || name == "." || name == ".." ||
      name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
    return nullptr;
  std::string folder = url->path;
  if (folder.back() != '/') folder += "/";
  return MakePathURL(folder + name, isDirectory);
}
