/*
 * Stores preferences through the CFPreferences calls and checks both what comes back and what ends
 * up on disk. The fixture points the preferences setting at a fresh temporary folder, so a test
 * can read, plant or link the store's file itself. A value set is held in memory until a
 * synchronise writes it out. Tests that check reading from disk therefore synchronise or plant a
 * file, forget the memory, and only then copy values back. The later tests look at what the write
 * does to the folder, links, attributes and second names.
 */
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <linux/posix_acl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FileAttributes.h"
#include "TempFolder.h"
#include "corefoundation/CoreFoundation.h"
#include "corefoundation/PreferenceFiles.h"

using namespace tarvo::test;

namespace {

// Preferences kept in a fresh folder named by the setting.
class Preferences : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only names the folder, without making it: tests that synchronise straight away rely on the
    // store to create it.
    setenv("CANTOREL_PREFERENCES_DIR", (folder / "prefs").c_str(), 1);
    corefoundation::ForgetPreferences();
  }
  void TearDown() override {
    // The tests share one domain name, so values left in memory would otherwise show up in the
    // next test.
    corefoundation::ForgetPreferences();
    unsetenv("CANTOREL_PREFERENCES_DIR");
  }

  void Set(const char* key, CFTypeRef value, CFStringRef domain = CFSTR("com.tarvo.test")) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFPreferencesSetValue(k, value, domain, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    CFRelease(k);
  }
  // The caller owns the value returned and releases it; a key that isn't stored gives null.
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
  // The file holds one entry per line with a space after the key, so a space, "=", "," or "}" in a
  // key, or a line break in a value, must be written so that it can't be taken for structure.
  CFDictionarySetValue(window, CFSTR("odd key=,}"), CFSTR("line\nbreak %"));
  Set("Window", window);
  Set("Flag", kCFBooleanTrue);
  ASSERT_TRUE(Sync());
  EXPECT_EQ(corefoundation::PreferencesPath(CFSTR("com.tarvo.test")), folder / "prefs/com.tarvo.test.prefs");
  EXPECT_TRUE(TempFolder::Exists(folder / "prefs/com.tarvo.test.prefs"));

  // Without this the copies below could be answered from memory and would prove nothing about the
  // file.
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
  // The dictionary was empty when set, so a count of 0 below shows that this later entry didn't
  // reach the store.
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
  // From the prefs folder, "../escape" would have landed here, one level up.
  EXPECT_FALSE(TempFolder::Exists(folder / "escape.prefs"));
}

TEST_F(Preferences, AnUnreadableLineIsSkippedAndTheRestIsRead) {
  Set("good", CFSTR("kept"));
  ASSERT_TRUE(Sync());
  std::string path = folder / "prefs/com.tarvo.test.prefs";
  // An unclosed dictionary and a number with a letter after its digits are dropped one by one;
  // "later" comes after both, so finding it shows that reading goes on past a bad line.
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
  // A second synchronise, with nothing changed since the first, must also succeed and add no file.
  ASSERT_TRUE(Sync());
  int entries = 0;
  // Skipping names that start with a dot leaves out "." and "..". If the folder can't be opened,
  // the count stays 0 and the check fails.
  if (DIR* dir = opendir((folder / "prefs").c_str())) {
    while (dirent* e = readdir(dir)) entries += e->d_name[0] != '.';
    closedir(dir);
  }
  EXPECT_EQ(entries, 1);
}

// The store's file used to be written through a save of the stand-in's own: a link to it became a
// file of its own, and the file's mode (600, private) became the process's default, its ACL and
// attributes dropped. Now it goes through the system's file replacement, as every file the tree
// writes: the link stays and its target is written, with its mode, ACL and attributes.
TEST_F(Preferences, TheStoresFileIsReplacedAsEveryFileIsThroughALinkWithItsModeAndAttributes) {
  std::filesystem::create_directories(folder / "prefs");
  std::filesystem::create_directories(folder / "elsewhere");
  const std::string real = folder.Write("elsewhere/test.prefs", "# earlier\n");
  ASSERT_EQ(symlink(real.c_str(), (folder / "prefs/com.tarvo.test.prefs").c_str()), 0);
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  // Where the ACL takes, the group bits of the mode show its mask, so 0600 reads back as 0640.
  // That is why the mode to compare with is read after this step.
  const bool acl = SetAcl(real, {{ACL_USER_OBJ, 6, 0}, {ACL_USER, 4, 1234}, {ACL_GROUP_OBJ, 0, 0}, {ACL_MASK, 4, 0},
                                 {ACL_OTHER, 0, 0}});
  ASSERT_EQ(setxattr(real.c_str(), "user.origin", "kept", 4, 0), 0);
  const std::map<std::string, std::string> attributes = AttributesOf(real);
  struct stat before;
  ASSERT_EQ(stat(real.c_str(), &before), 0);
  Set("k", CFSTR("v"));
  ASSERT_TRUE(Sync());
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "prefs/com.tarvo.test.prefs"));
  EXPECT_NE(TempFolder::Read(real).find("k s:v"), std::string::npos) << TempFolder::Read(real);
  struct stat after;
  ASSERT_EQ(stat(real.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(AttributesOf(real), attributes);
  EXPECT_EQ(attributes.count("system.posix_acl_access"), acl ? 1u : 0u);
  // The replacement must leave nothing beside the link's target either.
  EXPECT_EQ(TempFolder::Entries(folder / "elsewhere"), std::set<std::string>{"test.prefs"});
}

// A store's file with a second name (a hard link) used to make every synchronisation fail without a
// word: the replacement refused such files. Now the store's name gets the new file, and the other
// name keeps what it held.
TEST_F(Preferences, AStoresFileWithAnotherNameIsSavedUnderItsOwnName) {
  std::filesystem::create_directories(folder / "prefs");
  const std::string store = folder.Write("prefs/com.tarvo.test.prefs", "# earlier\n");
  ASSERT_EQ(link(store.c_str(), (folder / "second name").c_str()), 0);
  Set("k", CFSTR("v"));
  ASSERT_TRUE(Sync());
  EXPECT_NE(TempFolder::Read(store).find("k s:v"), std::string::npos) << TempFolder::Read(store);
  // Both names start out on one inode, so writing in place would have changed this text too.
  EXPECT_EQ(TempFolder::Read(folder / "second name"), "# earlier\n");
}

}  // namespace
