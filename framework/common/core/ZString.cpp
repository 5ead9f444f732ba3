/*
 * Keeps the text in one owned Core Foundation string and copies on every assignment: Assign drops
 * the old string through Release, then makes a fresh mutable copy. Two ZStrings therefore never
 * share storage, and Append or ToUpper changes one alone. Conversions to bytes go through Mac OS
 * Roman and can fail.
 */
#include "ZString.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tarvo {

ZString::ZString() : text_(nullptr) {}

// The pointer must start null, because Assign releases whatever it finds there.
ZString::ZString(const char* text) : text_(nullptr) { Assign(text); }

ZString::ZString(CFStringRef text) : text_(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text)) {}

ZString::ZString(const std::string& text) : text_(nullptr) { Assign(text.c_str()); }

ZString::ZString(const ZString& other) : text_(nullptr) { Assign(other); }

ZString::~ZString() { Release(); }

void ZString::Release() {
  if (text_) CFRelease(text_);
  // Assign may return straight after this call, so the pointer must not keep naming a released
  // string.
  text_ = nullptr;
}

int ZString::Length() const { return text_ ? int(CFStringGetLength(text_)) : 0; }

int ZString::GetCStringSize() const { return text_ ? Length() + 1 : 0; }

bool ZString::operator==(const char* text) const { return *this == ZString(text); }

bool ZString::operator==(const ZString& other) const {
  // Null equals only null: a null string and an empty one differ, and CFStringCompare never gets a
  // null.
  if (!text_ || !other.text_) return text_ == other.text_;
  return CFStringCompare(text_, other.text_, 0) == kCFCompareEqualTo;
}

ZString& ZString::Append(const ZString& other) {
  // Null on either side changes nothing, so appending "a" to a null string leaves it null.
  if (text_ && other.text_) CFStringAppend(text_, other.text_);
  return *this;
}

ZString& ZString::operator=(const ZString& other) {
  if (this != &other) Assign(other);
  return *this;
}

void ZString::Reserved() {}

bool ZString::GetCString(char* buffer) const {
  if (!text_) return false;
  // The buffer needs GetCStringSize() bytes. A character that Mac OS Roman lacks makes the
  // conversion fail.
  return CFStringGetCString(text_, buffer, Length() + 1, kCFStringEncodingMacRoman);
}

bool ZString::GetPascalString(unsigned char* buffer) const {
  if (!text_) return false;
  // A Pascal string holds at most 255 characters and its length byte.
  return CFStringGetPascalString(text_, buffer, Length() + 1, kCFStringEncodingMacRoman);
}

bool ZString::ToFloat(float* value) const {
  if (!text_ || !value) return false;
  CFLocaleRef locale = CFLocaleCopyCurrent();
  CFNumberFormatterRef formatter = CFNumberFormatterCreate(kCFAllocatorDefault, locale, kCFNumberFormatterDecimalStyle);
  float parsed = 0.0f;
  // The current locale decides the decimal sign, so "1,5" reads as 1.5 where that is a comma. A
  // failed parse leaves the caller's value alone.
  bool ok = CFNumberFormatterGetValueFromString(formatter, text_, nullptr, kCFNumberFloat32Type, &parsed);
  CFRelease(formatter);
  CFRelease(locale);
  if (ok) *value = parsed;
  return ok;
}

ZString& ZString::ToUpper() {
  if (text_) CFStringUppercase(text_, nullptr);
  return *this;
}

void ZString::Assign(const char* text) {
  Release();
  if (!text) return;
  CFStringRef made = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman);
  if (!made) return;
  text_ = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, made);
  CFRelease(made);
}

void ZString::Assign(const ZString& other) {
  // Without this test, Release would destroy the text about to be copied.
  if (this == &other) return;
  Release();
  if (other.text_) text_ = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, other.text_);
}

void ZString::Assign(CFStringRef text) {
  Release();
  if (text) text_ = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text);
}

UniChar* ZString::GetUniChars() const {
  int count = uint16_t(Length());
  auto* buffer = new UniChar[count > 0 ? count : 1];
  if (text_ && count > 0) CFStringGetCharacters(text_, CFRangeMake(0, count), buffer);
  return buffer;
}

std::string ZString::ToStdString() const {
  if (!text_) return std::string();
  std::vector<char> buffer(size_t(Length()) + 1);
  if (!GetCString(buffer.data())) return std::string();
  return std::string(buffer.data());
}

int ZString::Find(const ZString& what, int start) const {
  if (!text_ || !what.text_) return -1;
  if (start < 0) start = 0;
  if (start >= Length()) return -1;
  CFRange found;
  if (!CFStringFindWithOptions(text_, what.text_, CFRangeMake(start, Length() - start), 0, &found))
    return -1;
  // The location counts from the start of the text, not from `start`: finding "abc" in "abcabc"
  // from 1 searches five units and answers 3.
  return int(found.location);
}

char* ZString::DuplicateCString(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  // The caller owns the copy and must release it with free, not delete[].
  auto* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace tarvo
