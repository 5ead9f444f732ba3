#include <string>

#include <gtest/gtest.h>

#include "corefoundation/CoreFoundation.h"

namespace {

CFURLRef PathURL(const std::string& path, bool directory = false) {
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(path.data()),
                                                 CFIndex(path.size()), directory);
}

std::string Text(CFStringRef s) { return s ? __CFStringToUTF8(s) : std::string("<null>"); }

TEST(CFURLParts, PathExtensionIsTheTextAfterTheLastDotOfTheLastComponent) {
  struct Case {
    const char* path;
    const char* extension;
  };
  const Case cases[] = {{"/a/b.xml", "xml"},         {"/a/b.c.xml", "xml"}, {"/a/noext", "<null>"},
                        {"/a.d/noext", "<null>"},    {"/a/.hidden", "<null>"}, {"/a/ZTempFileab12cd.", ""},
                        {"/a/x.XML", "XML"},         {"/a/dir.bundle/", "bundle"}};
  for (const Case& c : cases) {
    CFURLRef url = PathURL(c.path);
    CFStringRef ext = CFURLCopyPathExtension(url);
    EXPECT_EQ(Text(ext), c.extension) << c.path;
    if (ext) CFRelease(ext);
    CFRelease(url);
  }
}

TEST(CFURLParts, FileURLStringsEscapeThePathAndKeepItsSpelling) {
  CFURLRef plain = PathURL("/tmp/a b/c%.xml");
  EXPECT_EQ(Text(CFURLGetString(plain)), "file:///tmp/a%20b/c%25.xml");
  CFURLRef dotted = PathURL("/tmp/./a");
  CFURLRef direct = PathURL("/tmp/a");
  EXPECT_NE(CFStringCompare(CFURLGetString(dotted), CFURLGetString(direct), 0), kCFCompareEqualTo);
  CFURLRef folder = PathURL("/tmp", true);
  EXPECT_EQ(Text(CFURLGetString(folder)), "file:///tmp/");
  for (CFURLRef u : {plain, dotted, direct, folder}) CFRelease(u);
}

TEST(CFURLParts, OnlyWellFormedTextBecomesAURL) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {{"https://example.org/a?b=c#d", true},
                        {"mailto:someone@example.org", true},
                        {"relative/path", true},
                        {"no url", false},
                        {"", false},
                        {"http://a/%zz", false},
                        {"http://a/%4", false},
                        {"http://a/b#c#d", false},
                        {"http://a/<script>", false},
                        {"http://a/\"q\"", false},
                        {"http://a/caf\xC3\xA9", false},
                        {"http://a/\x01", false}};
  for (const Case& c : cases) {
    CFStringRef s = CFStringCreateWithCString(nullptr, c.text, kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithString(nullptr, s, nullptr);
    EXPECT_EQ(url != nullptr, c.valid) << c.text;
    if (url) {
      EXPECT_EQ(Text(CFURLGetString(url)), c.text);
      CFRelease(url);
    }
    CFRelease(s);
  }
}

TEST(CFURLParts, AppendingANameNeverLeavesTheFolder) {
  CFURLRef folder = PathURL("/tmp/dir", true);
  for (const char* bad : {"", ".", "..", "a/b", "../x"}) {
    CFStringRef s = CFStringCreateWithCString(nullptr, bad, kCFStringEncodingUTF8);
    EXPECT_EQ(CFURLCreateCopyAppendingPathComponent(nullptr, folder, s, false), nullptr) << bad;
    CFRelease(s);
  }
  CFURLRef file = CFURLCreateCopyAppendingPathComponent(nullptr, folder, CFSTR("take.one.xml"), false);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->path, "/tmp/dir/take.one.xml");
  CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, file);
  EXPECT_EQ(parent->path, "/tmp/dir");
  for (CFURLRef u : {folder, file, parent}) CFRelease(u);
}

TEST(CFNumber, ConversionsAnswerWhetherTheyAreExact) {
  struct Case {
    double value;
    bool isFloat;
    bool exactInt32;
    int32_t asInt32;
  };
  const Case cases[] = {{-5, false, true, -5},          {2147483647.0, false, true, 2147483647},
                        {2147483648.0, false, false, 0}, {2.5, true, false, 2},
                        {-7.0, true, true, -7}};
  for (const Case& c : cases) {
    CFNumberRef n;
    if (c.isFloat) {
      n = CFNumberCreate(nullptr, kCFNumberFloat64Type, &c.value);
    } else {
      int64_t v = int64_t(c.value);
      n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &v);
    }
    int32_t out = 0;
    EXPECT_EQ(bool(CFNumberGetValue(n, kCFNumberSInt32Type, &out)), c.exactInt32) << c.value;
    if (c.exactInt32 || c.isFloat) {
      EXPECT_EQ(out, c.asInt32) << c.value;
    }
    CFRelease(n);
  }
}

}  // namespace
