/*
 * Checks how paths and text become URLs and are read back, and when a number's conversion counts
 * as exact. The tests run tables of cases through the same calls, with PathURL and Text bridging
 * between std::string and the framework's objects. What a Create or Copy call returns is released
 * by the test, while the string from CFURLGetString still belongs to its URL. Some checks read the
 * URL's `path` field directly and so depend on this implementation's own type.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "corefoundation/CoreFoundation.h"

namespace {

// The length is passed along, so the bytes need no terminator. The caller releases the URL.
CFURLRef PathURL(const std::string& path, bool directory = false) {
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(path.data()),
                                                 CFIndex(path.size()), directory);
}

// Does not release `s`. Null gets a text of its own so that a missing string differs from an empty
// one, which the extension table relies on.
std::string Text(CFStringRef s) { return s ? __CFStringToUTF8(s) : std::string("<null>"); }

TEST(CFURLParts, PathExtensionIsTheTextAfterTheLastDotOfTheLastComponent) {
  struct Case {
    const char* path;
    const char* extension;
  };
  // A dot that starts the name, or stands in an earlier component, gives no extension. A dot at
  // the very end gives an empty one, and a slash at the end is passed over.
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
  // The path is not normalised: "/tmp/./a" and "/tmp/a" name one file but give different URL
  // strings.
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
  // A percent sign needs two hex digits after it, so "%zz" and "%4" fail, and only one "#" may
  // appear. Characters outside ASCII must come already escaped; a relative reference is accepted,
  // an empty text is not.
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
  // None of these names a single entry inside the folder: the empty name and "." stay at the
  // folder itself, ".." leaves it, and the others hold a slash.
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

// A name appended to a folder, and the name and path read back, used to go through UTF-8 alone:
// a Latin-1 name made no URL, and a path holding one read back as no string. Now each keeps the
// name's bytes.
TEST(CFURLParts, ANameThatIsNotUTF8KeepsItsBytesThereAndBack) {
  CFURLRef folder = PathURL("/tmp/dir", true);
  // The same name in Latin-1 and in UTF-8. In the first, 0xE9 followed by "-" is not valid UTF-8.
  for (const std::string name : {"caf\xE9-p.xml", "caf\xC3\xA9-p.xml"}) {
    SCOPED_TRACE(name);
    CFStringRef component = CFStringCreateWithFileSystemRepresentation(nullptr, name.c_str());
    CFURLRef file = CFURLCreateCopyAppendingPathComponent(nullptr, folder, component, false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->path, "/tmp/dir/" + name);
    CFStringRef last = CFURLCopyLastPathComponent(file);
    CFStringRef path = CFURLCopyFileSystemPath(file, kCFURLPOSIXPathStyle);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(CFStringCompare(last, component, 0), kCFCompareEqualTo);
    // Closes the circle: the path read out as a string must lead back to the same bytes.
    CFURLRef again = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->path, file->path);
    for (CFTypeRef made : {CFTypeRef(component), CFTypeRef(file), CFTypeRef(last), CFTypeRef(path), CFTypeRef(again)})
      CFRelease(made);
  }
  CFRelease(folder);
}

TEST(CFNumber, ConversionsAnswerWhetherTheyAreExact) {
  struct Case {
    double value;
    bool isFloat;
    bool exactInt32;
    // Compared only for exact rows and floating-point ones; for the integer 2147483648, one past
    // the int32 range, just the "not exact" answer is checked. 2.5 is cut to 2 and reported as not
    // exact.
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

// Mended: an integer near 2^63 asked as a double, and a double of 2^63 or more asked as a 64-bit
// integer, used to be converted out of range (undefined behaviour). The first is now answered as
// not exact, the second saturates.
TEST(CFNumber, SixtyFourBitEdgesSaturateAndAnswerNotExact) {
  const int64_t most = std::numeric_limits<int64_t>::max();
  const int64_t least = std::numeric_limits<int64_t>::min();
  // A double holds 53 significant bits, and just below 2^63 its neighbours are 1024 apart. 2^63-1
  // rounds up to 2^63, and so does most - 511, which is 2^63-512, a tie that goes to the even
  // neighbour. -2^63 is a power of two and exact.
  const struct {
    int64_t integer;
    bool exact;
  } toDouble[] = {{most, false}, {most - 511, false}, {least, true}, {int64_t(1) << 53, true}, {-3, true}};
  for (const auto& row : toDouble) {
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &row.integer);
    double out = 0.0;
    EXPECT_EQ(bool(CFNumberGetValue(n, kCFNumberFloat64Type, &out)), row.exact) << row.integer;
    // The rounded value is delivered even when the answer is "not exact".
    EXPECT_EQ(out, double(row.integer));
    CFRelease(n);
  }
  // 2^63 is one more than an int64_t can hold, so it saturates, while -2^63 is exactly the least
  // value. Infinities saturate by sign and NaN gives 0.
  const struct {
    double real;
    bool exact;
    int64_t integer;
  } toInteger[] = {
      {9223372036854775808.0, false, most},      {1e300, false, most},
      {-9223372036854775808.0, true, least},     {-1e300, false, least},
      {std::numeric_limits<double>::infinity(), false, most},
      {-std::numeric_limits<double>::infinity(), false, least},
      {std::nan(""), false, 0},                  {9007199254740992.0, true, int64_t(1) << 53},
  };
  for (const auto& row : toInteger) {
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberFloat64Type, &row.real);
    // Starts at 1 so that an output left unwritten cannot pass for the 0 expected of NaN.
    int64_t out = 1;
    EXPECT_EQ(bool(CFNumberGetValue(n, kCFNumberSInt64Type, &out)), row.exact) << row.real;
    EXPECT_EQ(out, row.integer) << row.real;
    int32_t narrow = 1;
    CFNumberGetValue(n, kCFNumberSInt32Type, &narrow);
    // Each value here other than NaN lies outside the int32 range, even 2^53, so the sign of the
    // 64-bit answer alone decides which limit is expected.
    EXPECT_EQ(narrow, row.integer > 0   ? std::numeric_limits<int32_t>::max()
                      : row.integer < 0 ? std::numeric_limits<int32_t>::min()
                                        : 0)
        << row.real;
    CFRelease(n);
  }
}

}  // namespace
