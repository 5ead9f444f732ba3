#include <cstdlib>
#include <dirent.h>
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "corefoundation/CoreFoundation.h"
#include "corefoundation/PreferenceFiles.h"

using tarvo::test::TempFolder;

namespace {

// Preferences kept in a fresh folder named by the setting.
class Preferences : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("CANTOREL_PREFERENCES_DIR", (folder / "prefs").c_str(), 1);
    corefoundation::ForgetPreferences();
  }
  void TearDown() override {
    corefoundation::ForgetPreferences();
    unsetenv("CANTOREL_PREFERENCES_DIR");
  }

  void Set(const char* key, CFTypeRef value, CFStringRef domain = CFSTR("com.tarvo.test")) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFPreferencesSetValue(k, value, domain, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    CFRelease(k);
  }
  CFTypeRef Copy(const char* key, CFStringRef domain = CFSTR("com.tarvo.test")) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFTypeRef v = CFPreferencesCopyValue(k, domain, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    CFRelease(k);
    return v;
  }
  bool Sync(CFStringRef domain = CFSTR("com.tarvo.test")) {
    return CFPreferencesSynchronize(domain, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
  }

  TempFolder folder;
};

TEST_F(Preferences, ValuesSurviveASynchronisedStoreBeingForgotten) {
  int32_t minusFive = -5;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &minusFive);
  Set("Volume", number);
  CFMutableDictionaryRef window =
      CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(window, CFSTR("y"), CFSTR("20"));
  CFDictionarySetValue(window, CFSTR("x"), CFSTR("10"));
  CFDictionarySetValue(window, CFSTR("odd key=,}"), CFSTR("line\nbreak %"));
  Set("Window", window);
  Set("Flag", kCFBooleanTrue);
  ASSERT_TRUE(Sync());
  EXPECT_EQ(corefoundation::PreferencesPath(CFSTR("com.tarvo.test")), folder / "prefs/com.tarvo.test.prefs");
  EXPECT_TRUE(TempFolder::Exists(folder / "prefs/com.tarvo.test.prefs"));

  corefoundation::ForgetPreferences();
  CFTypeRef volume = Copy("Volume");
  ASSERT_EQ(CFGetTypeID(volume), CFNumberGetTypeID());
  int32_t back = 0;
  EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(volume), kCFNumberSInt32Type, &back));
  EXPECT_EQ(back, -5);
  CFTypeRef stored = Copy("Window");
  ASSERT_EQ(CFGetTypeID(stored), CFDictionaryGetTypeID());
  EXPECT_TRUE(CFEqual(stored, window));
  EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(stored)), 3);
  CFTypeRef flag = Copy("Flag");
  EXPECT_TRUE(CFEqual(flag, kCFBooleanTrue));
  EXPECT_EQ(Copy("Never"), nullptr);
  for (CFTypeRef o : {CFTypeRef(number), CFTypeRef(window), volume, stored, flag}) CFRelease(o);
}

TEST_F(Preferences, AStoredValueIsACopy) {
  CFMutableDictionaryRef d =
      CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  Set("D", d);
  CFDictionarySetValue(d, CFSTR("later"), CFSTR("change"));
  CFTypeRef stored = Copy("D");
  EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(stored)), 0);
  CFRelease(stored);
  CFRelease(d);
}

TEST_F(Preferences, DomainsThatCannotNameAFileStoreNothing) {
  for (CFStringRef domain : {CFSTR("../escape"), CFSTR(".hidden"), CFSTR("a/b"), CFSTR("")}) {
    Set("k", CFSTR("v"), domain);
    EXPECT_EQ(Copy("k", domain), nullptr);
    EXPECT_FALSE(Sync(domain));
    EXPECT_EQ(corefoundation::PreferencesPath(domain), "");
  }
  EXPECT_FALSE(TempFolder::Exists(folder / "escape.prefs"));
}

TEST_F(Preferences, AnUnreadableLineIsSkippedAndTheRestIsRead) {
  Set("good", CFSTR("kept"));
  ASSERT_TRUE(Sync());
  std::string path = folder / "prefs/com.tarvo.test.prefs";
  std::string text = TempFolder::Read(path) + "bad d{unclosed\nalso i:12x\nlater i:7\n";
  folder.Write("prefs/com.tarvo.test.prefs", text);
  corefoundation::ForgetPreferences();
  CFTypeRef good = Copy("good");
  EXPECT_TRUE(CFEqual(good, CFSTR("kept")));
  EXPECT_EQ(Copy("bad"), nullptr);
  EXPECT_EQ(Copy("also"), nullptr);
  CFTypeRef later = Copy("later");
  ASSERT_NE(later, nullptr);
  CFRelease(good);
  CFRelease(later);
}

TEST_F(Preferences, SynchronisingLeavesNoTemporaryFileBehind) {
  Set("k", CFSTR("v"));
  ASSERT_TRUE(Sync());
  ASSERT_TRUE(Sync());
  int entries = 0;
  if (DIR* dir = opendir((folder / "prefs").c_str())) {
    while (dirent* e = readdir(dir)) entries += e->d_name[0] != '.';
    closedir(dir);
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
