#include <string>

#include <gtest/gtest.h>

#include "corefoundation/CoreFoundation.h"

namespace {

// The bytes CFStringGetFileSystemRepresentation gives for `s`, or "<refused>".
std::string FileSystemBytes(CFStringRef s) {
  char buffer[256];
  return CFStringGetFileSystemRepresentation(s, buffer, sizeof buffer) ? std::string(buffer) : "<refused>";
}

// A file name is bytes. A Latin-1 name ("caf\xE9") used to become no string at all, so a preset
// saved under it was saved under no name; now every name comes back with the bytes it had, and a
// UTF-8 name is the same string as its UTF-8 text.
TEST(CFStringFileSystem, EveryNameComesBackWithItsBytes) {
  const struct {
    const char* what;
    std::string bytes;
    bool utf8;
  } rows[] = {
      {"ASCII", "preset.xml", true},
      {"UTF-8", "caf\xC3\xA9-p.xml", true},
      {"UTF-8 beyond the first plane", "\xF0\x9F\x8E\xB5.xml", true},
      {"Latin-1", "caf\xE9-p.xml", false},
      {"a lead byte at the end", "caf\xC3", false},
      {"a continuation byte alone", "\x80x", false},
      {"a lead byte before ASCII", "\xC3(", false},
      {"an encoded surrogate", "\xED\xA0\x80", false},
      {"an overlong slash", "\xC0\xAF", false},
      {"UTF-8 between bytes that are not", "\xFF\xC3\xA9\xFE", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CFStringRef name = CFStringCreateWithFileSystemRepresentation(nullptr, row.bytes.c_str());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(FileSystemBytes(name), row.bytes);
    CFStringRef text = CFStringCreateWithCString(nullptr, row.bytes.c_str(), kCFStringEncodingUTF8);
    EXPECT_EQ(text != nullptr, row.utf8);
    if (text) {
      EXPECT_EQ(CFStringCompare(name, text, 0), kCFCompareEqualTo);
      CFRelease(text);
    }
    CFRelease(name);
  }
}

TEST(CFStringFileSystem, AStringThatStandsForNoBytesOrTooManyIsRefused) {
  const struct {
    const char* what;
    std::u16string text;
  } rows[] = {
      {"a NUL", std::u16string(u"a") + char16_t(0) + u"b"},
      {"a lone high surrogate", std::u16string(1, char16_t(0xD800))},
      {"a lone low surrogate for no byte", std::u16string(1, char16_t(0xDC41))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CFStringRef s = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(row.text.data()),
                                                 CFIndex(row.text.size()));
    EXPECT_EQ(FileSystemBytes(s), "<refused>");
    CFRelease(s);
  }
  CFStringRef name = CFStringCreateWithFileSystemRepresentation(nullptr, "caf\xE9");
  char small[4];
  EXPECT_FALSE(CFStringGetFileSystemRepresentation(name, small, sizeof small));
  char exact[5];
  EXPECT_TRUE(CFStringGetFileSystemRepresentation(name, exact, sizeof exact));
  EXPECT_EQ(std::string(exact), "caf\xE9");
  CFRelease(name);
}

}  // namespace
