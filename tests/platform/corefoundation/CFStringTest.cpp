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

// The C string of a string in Mac OS Roman, as the framework's strings give it, or "<refused>".
std::string MacRomanBytes(CFStringRef s) {
  char buffer[512];
  return CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingMacRoman) ? std::string(buffer) : "<refused>";
}

// A text a script types is bytes: UTF-8 gives its characters, and any other text one Mac OS Roman
// character a byte, so that the framework's C string of it is the bytes typed. A Latin-1 text used
// to give no string at all, and a dialog that took it kept what it had offered instead.
TEST(CFStringText, ATypedTextThatIsNotUTF8KeepsItsBytesInItsMacRomanForm) {
  std::string everyHighByte;
  for (int b = 0x80; b <= 0xFF; ++b) everyHighByte += char(b);
  const struct {
    const char* what;
    std::string bytes;
    const char* characters;  // UTF-8 of the string made; null: not looked at
    std::string macRoman;    // its Mac OS Roman C string
  } rows[] = {
      {"ASCII", "Mine", "Mine", "Mine"},
      {"empty", "", "", ""},
      {"UTF-8", "caf\xC3\xA9 one", "caf\xC3\xA9 one", "caf\x8E one"},
      {"Latin-1", "caf\xE9 one", "caf\xC3\x88 one", "caf\xE9 one"},
      {"UTF-8 and a byte that is not", "caf\xC3\xA9\xE9",
       "caf\xE2\x88\x9A\xC2\xA9\xC3\x88", "caf\xC3\xA9\xE9"},
      {"every byte from 0x80", everyHighByte, nullptr, everyHighByte},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CFStringRef text = __CFStringCreateWithText(row.bytes);
    ASSERT_NE(text, nullptr);
    if (row.characters) {
      EXPECT_EQ(__CFStringToUTF8(text), row.characters);
    }
    EXPECT_EQ(MacRomanBytes(text), row.macRoman);
    CFRelease(text);
  }
}

}  // namespace
