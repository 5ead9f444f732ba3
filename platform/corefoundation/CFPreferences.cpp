/*
 * Keeps preferences as one text file per application domain, cached in memory as a map from key to
 * encoded value. Setting encodes an object into the cache, copying decodes a fresh object from it,
 * and only synchronizing writes the file. A domain's file is read the first time the domain is
 * used and not again until ForgetPreferences drops the cache. One lock guards the cache, and it is
 * held during file reads and writes too.
 */
#include "corefoundation/CFPreferences.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "corefoundation/CFArray.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFNumber.h"
#include "corefoundation/PreferenceFiles.h"
#include "posix/FileReplacement.h"
#include "posix/PathWalk.h"

const CFStringRef kCFPreferencesCurrentUser = CFSTR("kCFPreferencesCurrentUser");
const CFStringRef kCFPreferencesAnyUser = CFSTR("kCFPreferencesAnyUser");
const CFStringRef kCFPreferencesCurrentHost = CFSTR("kCFPreferencesCurrentHost");
const CFStringRef kCFPreferencesAnyHost = CFSTR("kCFPreferencesAnyHost");

namespace {

// ---- the text form of a value ----
//
// A store file holds one entry per line: the escaped key, a space, and the value:
//   i:<decimal>   integer          r:<%.17g>   floating number      b:0 / b:1   boolean
//   s:<escaped>   string           a[v,v,...]  array                d{k=v,...}  dictionary
// Escaped text keeps letters, digits and "-._~" and writes every other byte as %XX (UTF-8).
// Lines beginning with "#" are comments; a line that does not read is skipped.

std::string Escape(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// Accepts lower case as well, though Escape writes upper case. Returns -1 for a character that is
// not a hex digit.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool EncodeValue(CFTypeRef value, std::string& out);

bool EncodeString(CFTypeRef value, std::string& out) {
  if (CFGetTypeID(value) != CFStringGetTypeID()) return false;
  out += Escape(__CFStringToUTF8(static_cast<CFStringRef>(value)));
  return true;
}

// Appends to out and calls itself for nested values. False means a type with no text form was met,
// or a dictionary key that is not a string; out may then hold a partial value, which the caller
// must discard.
bool EncodeValue(CFTypeRef value, std::string& out) {
  CFTypeID type = CFGetTypeID(value);
  if (type == CFStringGetTypeID()) {
    out += "s:";
    return EncodeString(value, out);
  }
  if (type == CFNumberGetTypeID()) {
    auto n = static_cast<CFNumberRef>(value);
    // Seventeen significant digits are enough to read back the same double. The longest result, a
    // sign, 17 digits, a point and an exponent such as e-308 after the prefix, fits the buffer.
    char buf[40];
    if (n->isFloat)
      std::snprintf(buf, sizeof buf, "r:%.17g", n->real);
    else
      std::snprintf(buf, sizeof buf, "i:%lld", static_cast<long long>(n->integer));
    out += buf;
    return true;
  }
  if (type == CFBooleanGetTypeID()) {
    out += CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "b:1" : "b:0";
    return true;
  }
  if (type == CFArrayGetTypeID()) {
    auto a = static_cast<CFArrayRef>(value);
    out += "a[";
    for (size_t i = 0; i < a->values.size(); ++i) {
      if (i) out += ",";
      if (!EncodeValue(a->values[i], out)) return false;
    }
    out += "]";
    return true;
  }
  if (type == CFDictionaryGetTypeID()) {
    // Entries are written in the order of their keys, so a store's file does not depend on the
    // order in which its dictionaries were filled.
    auto d = static_cast<CFDictionaryRef>(value);
    std::map<std::string, CFTypeRef> sorted;
    for (const auto& entry : d->entries) {
      if (CFGetTypeID(entry.first) != CFStringGetTypeID()) return false;
      sorted[__CFStringToUTF8(static_cast<CFStringRef>(entry.first))] = entry.second;
    }
    out += "d{";
    bool first = true;
    for (const auto& entry : sorted) {
      if (!first) out += ",";
      first = false;
      out += Escape(entry.first) + "=";
      if (!EncodeValue(entry.second, out)) return false;
    }
    out += "}";
    return true;
  }
  return false;
}

// A recursive descent parser for the text EncodeValue writes. Each step moves pos past what it has
// read, and a failure returns null without moving back, so a reader that has failed is of no
// further use. Value stops at the end of one value; a caller that wants the whole text used must
// check AtEnd.
class Reader {
 public:
  explicit Reader(const std::string& text) : text(text), pos(0) {}

  // A new value, or null when the text does not read.
  CFTypeRef Value(int depth = 0) {
    // The depth limit bounds the recursion on deeply nested text. Every value has a two-character
    // prefix, so fewer than two remaining characters cannot be a value; "s:" alone is the empty
    // string.
    if (depth > 64 || pos + 1 >= text.size()) return nullptr;
    char kind = text[pos];
    char next = text[pos + 1];
    pos += 2;
    if (kind == 's' && next == ':') {
      std::string s;
      if (!Unescape(s)) return nullptr;
      return CFStringCreateWithBytes(nullptr, reinterpret_cast<const uint8_t*>(s.data()), CFIndex(s.size()),
                                     kCFStringEncodingUTF8, false);
    }
    if (kind == 'i' && next == ':') {
      std::string digits = Run("-0123456789");
      if (digits.empty()) return nullptr;
      // strtoll reports overflow only through errno, which must be cleared first. A run such as
      // "1-2" is caught by *end, since conversion stops at the second sign.
      errno = 0;
      char* end = nullptr;
      long long v = std::strtoll(digits.c_str(), &end, 10);
      if (errno || *end) return nullptr;
      int64_t x = v;
      return CFNumberCreate(nullptr, kCFNumberSInt64Type, &x);
    }
    if (kind == 'r' && next == ':') {
      // The letters let through the forms printf gives for infinity and NaN, such as "inf" and
      // "nan". The run ends at a comma or closing bracket, so numbers inside containers stop in
      // the right place.
      std::string digits = Run("+-.0123456789eEinfatyINFATY");
      char* end = nullptr;
      double v = std::strtod(digits.c_str(), &end);
      if (digits.empty() || *end) return nullptr;
      return CFNumberCreate(nullptr, kCFNumberFloat64Type, &v);
    }
    if (kind == 'b' && next == ':') {
      if (pos >= text.size() || (text[pos] != '0' && text[pos] != '1')) return nullptr;
      // The two booleans are shared objects; retaining one gives the caller a reference to
      // release, as with the other kinds.
      return CFRetain(text[pos++] == '1' ? kCFBooleanTrue : kCFBooleanFalse);
    }
    if (kind == 'a' && next == '[') return Array(depth);
    if (kind == 'd' && next == '{') return Dictionary(depth);
    return nullptr;
  }

  bool AtEnd() const { return pos == text.size(); }

 private:
  // Entered with "a[" already consumed. "a[]" gives an empty array, while "a[i:1,]" is refused
  // because a value must follow each comma. On failure the partly filled array is released with
  // its contents.
  CFTypeRef Array(int depth) {
    CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (Peek(']')) return a;
    for (;;) {
      CFTypeRef v = Value(depth + 1);
      if (!v) break;
      CFArrayAppendValue(a, v);
      // The array holds its own reference after the append, so the one returned by Value is given
      // up.
      CFRelease(v);
      if (Peek(']')) return a;
      if (!Peek(',')) break;
    }
    CFRelease(a);
    return nullptr;
  }

  CFTypeRef Dictionary(int depth) {
    CFMutableDictionaryRef d =
        CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (Peek('}')) return d;
    for (;;) {
      std::string key;
      if (!Unescape(key) || !Peek('=')) break;
      CFTypeRef v = Value(depth + 1);
      if (!v) break;
      CFStringRef k = CFStringCreateWithBytes(nullptr, reinterpret_cast<const uint8_t*>(key.data()),
                                              CFIndex(key.size()), kCFStringEncodingUTF8, false);
      // The dictionary copies the key and retains the value, so both local references are released
      // here. A key that occurs twice keeps its last value.
      if (k) CFDictionarySetValue(d, k, v);
      if (k) CFRelease(k);
      CFRelease(v);
      if (!k) break;
      if (Peek('}')) return d;
      if (!Peek(',')) break;
    }
    CFRelease(d);
    return nullptr;
  }

  // Consumes the character only when it matches; otherwise pos stays put, so another character can
  // be tried.
  bool Peek(char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }

  std::string Run(const char* allowed) {
    size_t start = pos;
    while (pos < text.size() && std::strchr(allowed, text[pos])) ++pos;
    return text.substr(start, pos - start);
  }

  // Stops without error at the first character that Escape would not have written, leaving it for
  // the caller to judge; an empty result is therefore valid. Only a broken % sequence, such as
  // "%4" at the end or "%G1", fails.
  bool Unescape(std::string& out) {
    while (pos < text.size()) {
      unsigned char c = static_cast<unsigned char>(text[pos]);
      if (c == '%') {
        if (pos + 2 >= text.size()) return false;
        int hi = Hex(text[pos + 1]), lo = Hex(text[pos + 2]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(char(hi * 16 + lo));
        pos += 3;
      } else if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
        out.push_back(char(c));
        ++pos;
      } else {
        break;
      }
    }
    return true;
  }

  // A reference, not a copy: the string must outlive the reader and stay unchanged while it is in
  // use.
  const std::string& text;
  size_t pos;
};

// ---- the stores ----

typedef std::map<std::string, std::string> Store;  // key -> encoded value

// Guards Stores() and every Store in it. Functions whose names end in Locked expect the caller to
// hold it already; taking it again inside them would deadlock, as the mutex is not recursive.
std::mutex gLock;

// Allocated once and never deleted, so the map remains usable by code that runs while the process
// is exiting.
std::map<std::string, Store>& Stores() {
  static auto* stores = new std::map<std::string, Store>;
  return *stores;
}

// The domain becomes a file name, so a slash, a leading dot and an empty name are refused:
// "org.example.app" passes, "../x" does not.
bool ValidDomain(const std::string& domain) {
  if (domain.empty() || domain.size() > 200 || domain[0] == '.') return false;
  for (unsigned char c : domain)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

// The dedicated variable is used exactly as given. Otherwise the base is XDG_CONFIG_HOME if
// absolute, then .config under HOME, or under /tmp when HOME is unset or empty. The environment is
// read on each call, so a change affects later loads and saves but not stores already cached.
std::string Folder() {
  const char* setting = std::getenv("CANTOREL_PREFERENCES_DIR");
  if (setting && *setting) return setting;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : "/tmp") + "/.config";
  }
  return base + "/tarvo/Preferences";
}

std::string PathOf(const std::string& domain) { return Folder() + "/" + domain + ".prefs"; }

// The text of an ordinary file at the end of the walk of `path` (posix/PathWalk.h): links met on
// the way held to the rule a save holds them to, and nothing but an ordinary file read (a FIFO
// is not waited on); empty when there is none.
std::string TextAt(const std::string& path) {
  const posix::PathEnd end = posix::WalkPath(path);
  const posix::Descriptor file(end.kind == posix::PathKind::kFile ? posix::OpenEnd(end, O_RDONLY) : -1);
  std::string text;
  char block[4096];
  // A read interrupted by a signal is retried; end of file or another error ends the loop.
  for (ssize_t got; file && ((got = read(file.Get(), block, sizeof block)) > 0 || (got < 0 && errno == EINTR));)
    if (got > 0) text.append(block, size_t(got));
  return text;
}

// The line "a%20b i:5" yields the key "a b" with the value text "i:5". Values are parsed only to
// check them and are stored still encoded. When a key is repeated, the later line wins.
void LoadLocked(const std::string& domain, Store& store) {
  std::istringstream in(TextAt(PathOf(domain)));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string encodedKey = line.substr(0, space);
    std::string value = line.substr(space + 1);
    Reader valueReader(value);
    CFTypeRef v = valueReader.Value();
    if (!v) continue;
    bool whole = valueReader.AtEnd();
    CFRelease(v);
    // Keys are escaped as string values are.
    std::string probe = "s:" + encodedKey;
    Reader probeReader(probe);
    CFTypeRef k = probeReader.Value();
    if (!k) continue;
    std::string key = __CFStringToUTF8(static_cast<CFStringRef>(k));
    bool keyWhole = probeReader.AtEnd();
    CFRelease(k);
    // Both parts must be used up to the last character: "i:5x" reads as 5 but leaves "x", so its
    // line is dropped.
    if (whole && keyWhole) store[key] = value;
  }
}

// The domain's store, read from its file on first use; null for an invalid domain.
Store* StoreLocked(CFStringRef applicationID) {
  if (!applicationID) return nullptr;
  std::string domain = __CFStringToUTF8(applicationID);
  if (!ValidDomain(domain)) return nullptr;
  auto it = Stores().find(domain);
  // The pointer stays valid as other domains are added, because a std::map does not move its
  // elements, but ForgetPreferences invalidates it. Use it only while the lock is held.
  if (it != Stores().end()) return &it->second;
  // The entry is made before loading, so a domain without a file is cached as an empty store and
  // not looked up on disk again.
  Store& store = Stores()[domain];
  LoadLocked(domain, store);
  return &store;
}

}  // namespace

// A null value removes the key. The user and host arguments are ignored, so all combinations share
// one store per application. The change stays in memory until CFPreferencesSynchronize.
void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID, CFStringRef,
                           CFStringRef) {
  if (!key) return;
  std::string encoded;
  // Encoding happens before the lock is taken, and a value that cannot be encoded leaves the
  // earlier setting in place.
  if (value && !EncodeValue(value, encoded)) return;
  std::lock_guard<std::mutex> guard(gLock);
  Store* store = StoreLocked(applicationID);
  if (!store) return;
  if (value)
    (*store)[__CFStringToUTF8(key)] = encoded;
  else
    store->erase(__CFStringToUTF8(key));
}

// Decodes a new object on each call, which the caller must release; changing it does not touch the
// store. Numbers come back as 64-bit integers or doubles, whatever width they were set with.
CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef, CFStringRef) {
  if (!key) return nullptr;
  std::lock_guard<std::mutex> guard(gLock);
  Store* store = StoreLocked(applicationID);
  if (!store) return nullptr;
  auto it = store->find(__CFStringToUTF8(key));
  if (it == store->end()) return nullptr;
  Reader reader(it->second);
  return reader.Value();
}

Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef, CFStringRef) {
  std::lock_guard<std::mutex> guard(gLock);
  Store* store = StoreLocked(applicationID);
  if (!store) return false;
  std::string domain = __CFStringToUTF8(applicationID);
  // The file is rebuilt from the store alone, in key order, so comments and lines that were
  // skipped on loading are not carried over.
  std::string text = "# preferences of " + domain + "\n";
  for (const auto& entry : *store) text += Escape(entry.first) + " " + entry.second + "\n";
  // The folder must exist before the file is written; mode 0700 asks for access by the owner only.
  if (!posix::MakeFolders(Folder(), 0700)) return false;
  return posix::ReplaceWhole(posix::WalkPath(PathOf(domain)), text);
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID) {
  CFPreferencesSetValue(key, value, applicationID, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
}

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) {
  return CFPreferencesCopyValue(key, applicationID, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID) {
  return CFPreferencesSynchronize(applicationID, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
}

namespace corefoundation {

std::string PreferencesFolder() { return Folder(); }

// Gives an empty string for a null or invalid domain. No lock is needed because the path comes
// from the environment and the name, not from the cache.
std::string PreferencesPath(CFStringRef applicationID) {
  if (!applicationID) return std::string();
  std::string domain = __CFStringToUTF8(applicationID);
  return ValidDomain(domain) ? PathOf(domain) : std::string();
}

// Discards changes that were not synchronized; the next use of a domain reads its file again.
void ForgetPreferences() {
  std::lock_guard<std::mutex> guard(gLock);
  Stores().clear();
}

}  // namespace corefoundation
