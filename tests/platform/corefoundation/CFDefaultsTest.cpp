// What the Core Foundation stand-ins answer before anything was set: the clock's reference date,
// the user's locale and where preferences are kept, each from the environment a process starts
// with.
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "corefoundation/Clock.h"
#include "corefoundation/CoreFoundation.h"
#include "corefoundation/PreferenceFiles.h"

namespace {

// Sets (or unsets, for a null value) environment variables for its life and puts back what was.
class Environment {
 public:
  explicit Environment(const std::map<std::string, const char*>& values) {
    for (const auto& v : values) {
      const char* old = std::getenv(v.first.c_str());
      saved[v.first] = old ? std::string(old) : std::string("\x01unset");
      if (v.second)
        setenv(v.first.c_str(), v.second, 1);
      else
        unsetenv(v.first.c_str());
    }
  }
  ~Environment() {
    for (const auto& v : saved) {
      if (v.second == "\x01unset")
        unsetenv(v.first.c_str());
      else
        setenv(v.first.c_str(), v.second.c_str(), 1);
    }
  }

 private:
  std::map<std::string, std::string> saved;
};

// Absolute time counts seconds from 1 January 2001 (GMT), not from the Unix epoch of 1970, on the
// real clock unless a test stopped it; a stopped clock reads what it was set to.
TEST(CFAbsoluteTime, CountsSecondsSince2001OnTheRealClock) {
  corefoundation::Clock::UseRealTime();
  const double unixToAbsolute = 978307200.0;  // seconds from 1970 to 2001
  EXPECT_FALSE(corefoundation::Clock::IsVirtual());
  EXPECT_NEAR(CFAbsoluteTimeGetCurrent(), double(std::time(nullptr)) - unixToAbsolute, 2.0);
  corefoundation::Clock::UseVirtualTime(5.0);
  EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 5.0);
  corefoundation::Clock::UseRealTime();
  EXPECT_GT(CFAbsoluteTimeGetCurrent(), 7.0e8);  // after 2023
}

// The user's locale comes from LC_ALL, then LC_NUMERIC, then LANG, an empty one skipped; with none
// of them it is "C", whose decimal separator is the point.
TEST(CFLocale, TheCurrentLocaleComesFromTheFirstSetVariableAndIsCWithoutAny) {
  struct Row {
    const char *all, *numeric, *lang;
    const char* identifier;
  } rows[] = {
      {nullptr, nullptr, nullptr, "C"},
      {"", "", "", "C"},
      {nullptr, nullptr, "fr_FR.UTF-8", "fr_FR.UTF-8"},
      {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"},
      {"en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8"},
      {"", "de_DE.UTF-8", nullptr, "de_DE.UTF-8"},
  };
  for (const Row& row : rows) {
    Environment env({{"LC_ALL", row.all}, {"LC_NUMERIC", row.numeric}, {"LANG", row.lang}});
    CFLocaleRef locale = CFLocaleCopyCurrent();
    EXPECT_EQ(locale->identifier, row.identifier);
    CFRelease(locale);
  }
  Environment none({{"LC_ALL", nullptr}, {"LC_NUMERIC", nullptr}, {"LANG", nullptr}});
  CFLocaleRef locale = CFLocaleCopyCurrent();
  CFNumberFormatterRef decimal = CFNumberFormatterCreate(nullptr, locale, kCFNumberFormatterDecimalStyle);
  double value = 0;
  EXPECT_TRUE(CFNumberFormatterGetValueFromString(decimal, CFSTR("1.5"), nullptr, kCFNumberFloat64Type, &value));
  EXPECT_EQ(value, 1.5);
  EXPECT_FALSE(CFNumberFormatterGetValueFromString(decimal, CFSTR("1,5"), nullptr, kCFNumberFloat64Type, &value));
  CFRelease(decimal);
  CFRelease(locale);
}

// Preferences live in the folder the setting names, else under the XDG configuration folder when
// that is an absolute path, else under ~/.config, else under /tmp/.config.
TEST(CFPreferences, TheFolderComesFromTheSettingThenTheConfigurationFolderThenHome) {
  struct Row {
    const char *setting, *config, *home;
    std::string folder;
  } rows[] = {
      {"/srv/prefs", "/cfg", "/home/u", "/srv/prefs"},
      {nullptr, "/cfg", "/home/u", "/cfg/tarvo/Preferences"},
      {"", "/cfg", "/home/u", "/cfg/tarvo/Preferences"},
      {nullptr, "relative/cfg", "/home/u", "/home/u/.config/tarvo/Preferences"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/tarvo/Preferences"},
      {nullptr, nullptr, "", "/tmp/.config/tarvo/Preferences"},
      {nullptr, nullptr, nullptr, "/tmp/.config/tarvo/Preferences"},
  };
  for (const Row& row : rows) {
    Environment env({{"CANTOREL_PREFERENCES_DIR", row.setting}, {"XDG_CONFIG_HOME", row.config}, {"HOME", row.home}});
    EXPECT_EQ(corefoundation::PreferencesFolder(), row.folder)
        << (row.setting ? row.setting : "-") << " " << (row.config ? row.config : "-") << " "
        << (row.home ? row.home : "-");
    EXPECT_EQ(corefoundation::PreferencesPath(CFSTR("com.tarvo.test")), row.folder + "/com.tarvo.test.prefs");
  }
}

}  // namespace
