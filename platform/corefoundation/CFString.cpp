/*
 * Converts text between encoded bytes and the UTF-16 code units that a string object holds, and
 * supplies the string calls built on that. Incoming bytes pass through Decode or DecodeFileSystem
 * into a temporary u16string, which Make moves into a new object; outgoing text passes through
 * Encode or EncodeFileSystem into a temporary std::string, which is copied to the caller's buffer
 * only if it fits. Lengths and indexes count UTF-16 units, so a character above U+FFFF counts as
 * two. The table of constant strings is guarded by its own lock, while the text of a mutable
 * string has no lock here.
 */
#include "corefoundation/CFString.h"

#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <map>
#include <mutex>

#include "corefoundation/MacRoman.h"

namespace {

// The unpaired surrogate that stands for a byte of a file name that is not UTF-8, less the byte.
const uint32_t kEscapedByte = 0xDC00;

// Decodes the UTF-8 sequence at the start of `s` into `c`; its length in bytes, or 0 for a malformed
// one (overlong forms, bad or missing continuation bytes, surrogates).
size_t DecodeOneUTF8(const uint8_t* s, size_t n, uint32_t& c) {
  // Reads s[0] unchecked, so n must be at least 1. The lead byte gives the number of continuation
  // bytes, and each of those adds six bits: E2 82 AC starts as 0x02, becomes 0x82, then 0x20AC.
  c = s[0];
  int extra = 0;
  if (c < 0x80) {
    extra = 0;
  } else if ((c & 0xE0) == 0xC0) {
    c &= 0x1F;
    extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    c &= 0x0F;
    extra = 2;
  } else if ((c & 0xF8) == 0xF0) {
    c &= 0x07;
    extra = 3;
  } else {
    return 0;
  }
  // The lead byte counts towards n, so a three-byte sequence (extra 2) with only two bytes left
  // stops here, before the loop could read past the end.
  if (size_t(extra) >= n) return 0;
  for (int k = 1; k <= extra; ++k) {
    uint8_t b = s[k];
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // The smallest value allowed for each length rejects overlong forms: C0 80 decodes to 0, which
  // is below 0x80. Without this one character could have several spellings.
  if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return size_t(extra) + 1;
}

// Splits a code point above U+FFFF into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
// top bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
void AppendUTF16(uint32_t c, std::u16string& out) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(char16_t(0xD800 + (c >> 10)));
    out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(char16_t(c));
  }
}

// Decodes UTF-8; false for malformed input.
bool DecodeUTF8(const uint8_t* s, size_t n, std::u16string& out) {
  for (size_t i = 0; i < n;) {
    uint32_t c;
    size_t length = DecodeOneUTF8(s + i, n - i, c);
    if (!length) return false;
    AppendUTF16(c, out);
    i += length;
  }
  return true;
}

// A file name is bytes: what is UTF-8 gives its characters, and each other byte B gives the
// unpaired surrogate U+DC00 + B, which EncodeFileSystem turns back into B.
void DecodeFileSystem(const uint8_t* s, size_t n, std::u16string& out) {
  for (size_t i = 0; i < n;) {
    uint32_t c;
    // Malformed input consumes one byte, not the whole failed sequence, so decoding picks up again
    // at the very next byte. Bytes below 0x80 always decode, so escapes only run from U+DC80 to
    // U+DCFF.
    size_t length = DecodeOneUTF8(s + i, n - i, c);
    if (length) {
      AppendUTF16(c, out);
      i += length;
    } else {
      out.push_back(char16_t(kEscapedByte + s[i]));
      ++i;
    }
  }
}

// Writes the shortest UTF-8 form of c, which is the only form DecodeOneUTF8 accepts. It does not
// look for surrogates; callers must join or reject them first.
void AppendUTF8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

// Appends to `out` and may already have added characters when it returns false, so callers must
// discard `out` on failure. MacRoman input never fails here; ASCII fails at the first byte from
// 0x80 up, and an encoding not listed fails even for empty input.
bool Decode(const uint8_t* bytes, size_t n, CFStringEncoding encoding, std::u16string& out) {
  switch (encoding) {
    case kCFStringEncodingMacRoman:
      for (size_t i = 0; i < n; ++i) out.push_back(__CFMacRomanToUnicode(bytes[i]));
      return true;
    case kCFStringEncodingASCII:
      for (size_t i = 0; i < n; ++i) {
        if (bytes[i] >= 0x80) return false;
        out.push_back(bytes[i]);
      }
      return true;
    case kCFStringEncodingUTF8:
      return DecodeUTF8(bytes, n, out);
    default:
      return false;
  }
}

// Encodes the whole text; false when a character has no form in the encoding.
bool Encode(const std::u16string& text, CFStringEncoding encoding, std::string& out) {
  switch (encoding) {
    case kCFStringEncodingMacRoman:
      for (char16_t ch : text) {
        uint8_t b;
        if (!__CFUnicodeToMacRoman(ch, &b)) return false;
        out.push_back(char(b));
      }
      return true;
    case kCFStringEncodingASCII:
      for (char16_t ch : text) {
        if (ch >= 0x80) return false;
        out.push_back(char(ch));
      }
      return true;
    case kCFStringEncodingUTF8:
      for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
          // Joins a high and a low surrogate, undoing AppendUTF16: D83D DE00 gives 0x10000 + (0x3D
          // << 10) + 0x200 = U+1F600. The extra ++i skips the low half, which would otherwise be
          // met alone and rejected.
          c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
          ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
          return false;
        }
        AppendUTF8(c, out);
      }
      return true;
    default:
      return false;
  }
}

// The bytes of a file name: UTF-8, with each escaped byte (DecodeFileSystem) as itself. False for
// a NUL or an unpaired surrogate that stands for no byte.
bool EncodeFileSystem(const std::u16string& text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // Real pairs must be tried before escaped bytes, because the low half of a pair can also lie
    // in U+DC80 to U+DCFF.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF) {
      out.push_back(char(c - kEscapedByte));
      continue;
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0) {
      // A NUL would end the file name early for whoever reads it as a C string, so such text is
      // refused rather than cut short.
      return false;
    }
    AppendUTF8(c, out);
  }
  return true;
}

CFMutableStringRef Make(std::u16string text) {
  auto* s = new __CFString;
  s->text = std::move(text);
  return s;
}

}  // namespace

// Cannot fail, unlike Encode: an unpaired surrogate becomes U+FFFD and null gives an empty string.
// Different texts can therefore give the same bytes, so escaped file names must go through
// __CFStringToFileSystem instead.
std::string __CFStringToUTF8(CFStringRef text) {
  std::string out;
  if (!text) return out;
  const std::u16string& t = text->text;
  for (size_t i = 0; i < t.size(); ++i) {
    uint32_t c = t[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUTF8(c, out);
  }
  return out;
}

// Tries UTF-8 first and falls back to MacRoman for the whole text, never a mixture. The order
// matters: MacRoman accepts every byte, so trying it first would leave UTF-8 unused.
CFStringRef __CFStringCreateWithText(const std::string& bytes) {
  std::u16string out;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!DecodeUTF8(data, bytes.size(), out)) {
    // Drops the characters decoded before the malformed byte; otherwise they would appear twice.
    out.clear();
    Decode(data, bytes.size(), kCFStringEncodingMacRoman, out);
  }
  return Make(std::move(out));
}

// Equal texts give the same object for the life of the process. The table keeps the reference from
// creation and adds none for the caller, who must not release it. The lock is held across lookup
// and insertion so that two threads cannot create the same constant twice.
CFStringRef __CFStringMakeConstantString(const char* text) {
  static std::mutex lock;
  static std::map<std::string, CFStringRef>* constants = new std::map<std::string, CFStringRef>;
  std::lock_guard<std::mutex> guard(lock);
  auto it = constants->find(text);
  if (it != constants->end()) return it->second;
  CFStringRef s = __CFStringCreateWithText(text);
  constants->emplace(text, s);
  return s;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
  if (!text) return nullptr;
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const uint8_t*>(text),
                                 CFIndex(std::strlen(text)), encoding, false);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const uint8_t* bytes, CFIndex count,
                                    CFStringEncoding encoding, Boolean) {
  std::u16string out;
  // A negative count is refused before the cast to size_t, which would turn it into a huge length.
  // Null bytes are accepted with a count of 0.
  if (count < 0 || (count > 0 && !bytes) || !Decode(bytes, size_t(count), encoding, out))
    return nullptr;
  return Make(std::move(out));
}

// Copies the units as they are; unpaired surrogates are kept and only make a later strict encoding
// fail.
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex count) {
  if (count < 0 || (count > 0 && !chars)) return nullptr;
  return Make(std::u16string(reinterpret_cast<const char16_t*>(chars), size_t(count)));
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) { return Make(std::u16string()); }

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef text) {
  return text ? Make(text->text) : nullptr;
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef text) {
  return text ? Make(text->text) : nullptr;
}

CFIndex CFStringGetLength(CFStringRef text) { return text ? CFIndex(text->text.size()) : 0; }

// Returns one UTF-16 unit, possibly half of a surrogate pair. An index out of range gives 0, the
// same as a stored U+0000.
UniChar CFStringGetCharacterAtIndex(CFStringRef text, CFIndex index) {
  if (!text || index < 0 || size_t(index) >= text->text.size()) return 0;
  return text->text[size_t(index)];
}

void CFStringGetCharacters(CFStringRef text, CFRange range, UniChar* buffer) {
  if (!text || !buffer || range.location < 0 || range.length <= 0) return;
  size_t start = size_t(range.location);
  if (start >= text->text.size()) return;
  // Clips the range to the text: location 3 and length 10 in a text of 5 units copy 2. The rest of
  // the buffer stays untouched and the caller is not told the count.
  size_t n = std::min(size_t(range.length), text->text.size() - start);
  std::memcpy(buffer, text->text.data() + start, n * sizeof(UniChar));
}

Boolean CFStringGetCString(CFStringRef text, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  if (!text || !buffer || bufferSize <= 0) return false;
  std::string bytes;
  if (!Encode(text->text, encoding, bytes)) return false;
  // The terminator needs a byte too, so "abc" needs a buffer of 4. Text that does not fit is
  // refused whole, with the buffer unchanged.
  if (CFIndex(bytes.size()) + 1 > bufferSize) return false;
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return true;
}

Boolean CFStringGetPascalString(CFStringRef text, unsigned char* buffer, CFIndex bufferSize,
                                CFStringEncoding encoding) {
  if (!text || !buffer || bufferSize <= 0) return false;
  std::string bytes;
  if (!Encode(text->text, encoding, bytes)) return false;
  // The length must fit in the single leading byte, hence the limit of 255. "abc" is stored as 3,
  // 'a', 'b', 'c', with no terminator.
  if (bytes.size() > 255 || CFIndex(bytes.size()) + 1 > bufferSize) return false;
  buffer[0] = static_cast<unsigned char>(bytes.size());
  std::memcpy(buffer + 1, bytes.data(), bytes.size());
  return true;
}

CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef, const char* buffer) {
  if (!buffer) return nullptr;
  std::u16string out;
  DecodeFileSystem(reinterpret_cast<const uint8_t*>(buffer), std::strlen(buffer), out);
  return Make(std::move(out));
}

Boolean CFStringGetFileSystemRepresentation(CFStringRef text, char* buffer, CFIndex maxBufLen) {
  if (!text || !buffer || maxBufLen <= 0) return false;
  std::string bytes;
  if (!EncodeFileSystem(text->text, bytes) || CFIndex(bytes.size()) + 1 > maxBufLen) return false;
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return true;
}

// Empty text succeeds with empty bytes, while null or unencodable text returns false, so the
// result tells the two apart. The second clear removes what was encoded before the failure.
bool __CFStringToFileSystem(CFStringRef text, std::string& bytes) {
  bytes.clear();
  if (text && EncodeFileSystem(text->text, bytes)) return true;
  bytes.clear();
  return false;
}

// Orders by UTF-16 unit, not by language rules, and treats null as empty text. Case folding works
// on copies, one unit at a time, and follows the C locale in force.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options) {
  std::u16string x = a ? a->text : std::u16string();
  std::u16string y = b ? b->text : std::u16string();
  if (options & kCFCompareCaseInsensitive) {
    for (auto& c : x) c = char16_t(std::towlower(c));
    for (auto& c : y) c = char16_t(std::towlower(c));
  }
  int r = x.compare(y);
  return r < 0 ? kCFCompareLessThan : r > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

Boolean CFStringFindWithOptions(CFStringRef text, CFStringRef what, CFRange range,
                                CFOptionFlags options, CFRange* result) {
  if (!text || !what || what->text.empty() || range.location < 0 || range.length < 0) return false;
  size_t start = size_t(range.location);
  size_t end = std::min(text->text.size(), start + size_t(range.length));
  if (start > end || end - start < what->text.size()) return false;
  // Searching a slice keeps the whole match inside the range, and `start` is added back to the
  // position found. Looking for "bc" in "abcabc" from 2 for 4 units searches "cabc", finds 2 and
  // reports location 4.
  std::u16string slice = text->text.substr(start, end - start);
  size_t pos = (options & kCFCompareBackwards) ? slice.rfind(what->text) : slice.find(what->text);
  if (pos == std::u16string::npos) return false;
  if (result) *result = CFRangeMake(CFIndex(start + pos), CFIndex(what->text.size()));
  return true;
}

void CFStringAppend(CFMutableStringRef text, CFStringRef appended) {
  if (text && appended) text->text += appended->text;
}

void CFStringAppendCString(CFMutableStringRef text, const char* cString, CFStringEncoding encoding) {
  if (!text || !cString) return;
  std::u16string out;
  // Decoding into a temporary leaves the text unchanged when the bytes are malformed.
  if (Decode(reinterpret_cast<const uint8_t*>(cString), std::strlen(cString), encoding, out))
    text->text += out;
}

void CFStringUppercase(CFMutableStringRef text, CFLocaleRef) {
  if (!text) return;
  // Upper-casing without a locale: the Unicode default mapping of each character.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
  std::u16string out;
  out.reserve(text->text.size());
  for (char16_t ch : text->text) {
    if (ch == 0x00DF) {  // sharp s has no single upper-case character
      // The text can grow: "straße" has 6 units and becomes "STRASSE" with 7. This is why the
      // result is built apart from the source.
      out += u"SS";
    } else if (ch >= 0xD800 && ch <= 0xDFFF) {
      // Half a pair has no case of its own, so characters above U+FFFF pass through unchanged.
      out.push_back(ch);
    } else if (utf8) {
      out.push_back(char16_t(towupper_l(wint_t(ch), utf8)));
    } else {
      // Without the UTF-8 locale only ASCII letters change.
      out.push_back(ch < 0x80 ? char16_t(std::toupper(ch)) : ch);
    }
  }
  text->text = std::move(out);
}
