/*
 * Checks ZString as a wrapper around a CFString that converts to and from Mac Roman bytes. A null
 * string, which has no CFString, is kept apart from an empty one through construction, copying and
 * assignment. Conversions out either succeed whole or return false and leave the caller's buffer
 * alone. The ToFloat tests change LC_ALL for the whole process, so they run in a fixture that
 * saves the variable before each test and restores it afterwards.
 */
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include <gtest/gtest.h>

#include "ZString.h"

using tarvo::ZString;

namespace {

TEST(ZString, NullAndEmptyAreDistinct) {
  struct Case {
    const char* name;
    ZString value;
    bool null;
    int length;
    // Counts the terminator, so empty text needs 1 byte and "abc" needs 4, while a null string
    // needs 0.
    int cStringSize;
  };
  const Case cases[] = {
      {"default", ZString(), true, 0, 0},
      {"null pointer", ZString(static_cast<const char*>(nullptr)), true, 0, 0},
      {"copy of null", ZString(ZString()), true, 0, 0},
      {"empty text", ZString(""), false, 0, 1},
      {"copy of empty", ZString(ZString("")), false, 0, 1},
      {"text", ZString("abc"), false, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.GetCFString() == nullptr, c.null);
    EXPECT_EQ(c.value.Length(), c.length);
    EXPECT_EQ(c.value.GetCStringSize(), c.cStringSize);
  }
}

TEST(ZString, NullStringWritesNothingAndConvertsToEmpty) {
  ZString null;
  // Filled with a marker so that a write by the failing call would show.
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(null.GetCString(buffer));
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(null.ToStdString(), "");

  ZString empty("");
  EXPECT_TRUE(empty.GetCString(buffer));
  EXPECT_EQ(buffer[0], '\0');
}

TEST(ZString, AssigningNullGivesNullNotEmpty) {
  ZString s("text");
  s = ZString();
  EXPECT_EQ(s.GetCFString(), nullptr);
  s.Assign(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.GetCFString(), nullptr);
}

TEST(ZString, EveryMacRomanByteRoundTrips) {
  // Starts at 1 because a zero byte would end the text and give an empty string.
  for (int b = 1; b < 256; ++b) {
    const char text[2] = {static_cast<char>(b), '\0'};
    ZString s(text);
    ASSERT_NE(s.GetCFString(), nullptr) << "byte " << b;
    ASSERT_EQ(s.Length(), 1) << "byte " << b;
    // The second byte starts as 1, so finding 0 there proves that the terminator was written.
    char out[2] = {0, 1};
    ASSERT_TRUE(s.GetCString(out)) << "byte " << b;
    // Where char is signed, bytes from 128 up would compare as negative numbers without the cast.
    EXPECT_EQ(static_cast<unsigned char>(out[0]), b);
    EXPECT_EQ(out[1], '\0');
  }
}

TEST(ZString, MacRomanMapsToTheExpectedCharacters) {
  struct Row {
    unsigned char byte;
    UniChar unicode;
  };
  const Row rows[] = {{0x41, 0x0041}, {0x80, 0x00C4}, {0xA5, 0x2022}, {0xCA, 0x00A0},
                      {0xDB, 0x20AC}, {0xF0, 0xF8FF}, {0xFF, 0x02C7}};
  for (const Row& r : rows) {
    const char text[2] = {static_cast<char>(r.byte), '\0'};
    ZString s(text);
    UniChar* chars = s.GetUniChars();
    EXPECT_EQ(chars[0], r.unicode) << "byte " << int(r.byte);
    // GetUniChars hands over a new array that the caller must delete.
    delete[] chars;
  }
}

TEST(ZString, UnmappableCharacterFailsWholeAndWritesNothing) {
  const UniChar text[] = {'a', 0x6F22, 'b'};  // a CJK ideograph between two letters
  CFStringRef cf = CFStringCreateWithCharacters(nullptr, text, 3);
  ZString s(cf);
  // The test gives up its own reference while s is still needed, so s must hold the text by
  // itself.
  CFRelease(cf);
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(s.GetCString(buffer));
  // The leading 'a' could be converted, yet not even that is written.
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(s.ToStdString(), "");
  // The first byte is the length in a Pascal string; it keeps its 7 when the conversion fails.
  unsigned char pascal[8] = {7};
  EXPECT_FALSE(s.GetPascalString(pascal));
  EXPECT_EQ(pascal[0], 7);
}

TEST(ZString, PascalStringsHoldAtMost255Characters) {
  const std::string longest(255, 'a');
  unsigned char buffer[300] = {0};
  EXPECT_TRUE(ZString(longest).GetPascalString(buffer));
  EXPECT_EQ(buffer[0], 255);
  // Characters start at index 1, after the length byte, so the 255th stands at index 255.
  EXPECT_EQ(buffer[255], 'a');
  // A length of 256 does not fit in the length byte, and the text is refused rather than cut.
  EXPECT_FALSE(ZString(std::string(256, 'a')).GetPascalString(buffer));
}

TEST(ZString, FindRespectsItsBounds) {
  const ZString s("abcabc");
  struct Case {
    const char* what;
    int start;
    int expected;
  };
  // A negative start counts as 0. From 1 the next "abc" is at 3; from 4 only "bc" is left, so the
  // answer is -1, as it is for a start at the very end.
  const Case cases[] = {
      {"abc", -5, 0}, {"abc", 0, 0}, {"abc", 1, 3}, {"abc", 4, -1},
      {"c", 5, 5},    {"c", 6, -1},  {"x", 0, -1},  {"abcabcd", 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Find(ZString(c.what), c.start), c.expected) << c.what << "@" << c.start;
}

TEST(ZString, ComparisonIsLiteralAndCaseSensitive) {
  EXPECT_TRUE(ZString("abc") == "abc");
  EXPECT_FALSE(ZString("abc") == "ABC");
  EXPECT_TRUE(ZString("abc") == ZString("abc"));
}

TEST(ZString, AppendAndToUpperWorkInPlace) {
  ZString s("ab");
  // These are Mac Roman bytes: upper-casing must turn 0x8A into 0x80, not just change the ASCII
  // letters.
  s.Append(ZString("c\x8a"));  // c and a-umlaut
  s.ToUpper();
  EXPECT_EQ(s.ToStdString(), std::string("ABC\x80"));  // A-umlaut
}

TEST(ZString, StdStringStopsAtTheFirstNul) {
  EXPECT_EQ(ZString(std::string("abc")).ToStdString(), "abc");
}

TEST(ZString, DuplicateCStringCopiesOrAnswersNull) {
  char* copy = ZString::DuplicateCString("hello");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "hello");
  // The copy is released with free, unlike the array from GetUniChars.
  std::free(copy);
  EXPECT_EQ(ZString::DuplicateCString(nullptr), nullptr);
}

// ToFloat parses by the user's locale, which the tests set through the environment.
class ZStringLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("LC_ALL");
    // Copied because a later setenv may invalidate the pointer from getenv. hadValue keeps an
    // unset variable apart from one set to empty text.
    saved = old ? old : "";
    hadValue = old != nullptr;
  }
  void TearDown() override {
    if (hadValue)
      setenv("LC_ALL", saved.c_str(), 1);
    else
      unsetenv("LC_ALL");
  }
  static bool Installed(const char* name) {
    // newlocale only builds a locale object and answers zero for an unknown name; the process's
    // current locale stays as it was.
    locale_t loc = newlocale(LC_NUMERIC_MASK, name, (locale_t)0);
    if (loc) freelocale(loc);
    return loc != (locale_t)0;
  }
  std::string saved;
  bool hadValue = false;
};

TEST_F(ZStringLocale, ToFloatInTheCLocale) {
  setenv("LC_ALL", "C", 1);
  struct Case {
    const char* text;
    bool ok;
    float value;
  };
  const Case cases[] = {{"2.5", true, 2.5f}, {"-0.25", true, -0.25f}, {"1e3", true, 1000.0f},
                        {"12", true, 12.0f}, {"1,5", false, 0},      {"abc", false, 0},
                        {"", false, 0},      {"2.5x", false, 0}};
  for (const Case& c : cases) {
    // A value that no case expects, so a failed parse that still stored something would show. The
    // whole text must parse: "2.5x" is refused although it begins with a number.
    float value = -99.0f;
    EXPECT_EQ(ZString(c.text).ToFloat(&value), c.ok) << c.text;
    if (c.ok) EXPECT_FLOAT_EQ(value, c.value) << c.text;
    else EXPECT_EQ(value, -99.0f) << c.text;
  }
}

TEST_F(ZStringLocale, ToFloatWithADecimalComma) {
  // Skips before LC_ALL is touched, since the comma cannot be tested without this locale.
  if (!Installed("de_DE.UTF-8")) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  float value = 0.0f;
  EXPECT_TRUE(ZString("1,5").ToFloat(&value));
  EXPECT_FLOAT_EQ(value, 1.5f);
  // The dot is no decimal sign here, so the text does not parse whole and is refused.
  EXPECT_FALSE(ZString("1.5").ToFloat(&value));
}

}  // namespace
