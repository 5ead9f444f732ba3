#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "corefoundation/CoreFoundation.h"

namespace {

// A bundle directory in a fresh temporary folder.
class BundleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cfbundleXXXXXX";
    root = mkdtemp(pattern);
    bundle = root + "/Test.bundle";
    mkdir(bundle.c_str(), 0755);
    mkdir((bundle + "/Contents").c_str(), 0755);
    mkdir((bundle + "/Contents/Resources").c_str(), 0755);
    std::ofstream(bundle + "/Contents/Info.ini") << "CFBundleIdentifier=com.tarvo.test." << root.substr(13)
                                                 << "\nCFBundleVersion=1.2\n";
    std::ofstream(bundle + "/Contents/Resources/app.xml") << "<app />";
    std::ofstream(root + "/secret.xml") << "outside";
  }
  void TearDown() override { std::system(("rm -rf " + root).c_str()); }

  CFBundleRef Open() {
    CFStringRef path = CFStringCreateWithCString(nullptr, bundle.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    CFBundleRef b = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFRelease(path);
    return b;
  }

  std::string root, bundle;
};

TEST_F(BundleFixture, IsFoundByIdentifierAndAnswersItsVersion) {
  CFBundleRef b = Open();
  ASSERT_NE(b, nullptr);
  CFStringRef id = CFBundleGetIdentifier(b);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), b);
  auto version = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(b, CFSTR("CFBundleVersion")));
  EXPECT_EQ(__CFStringToUTF8(version), "1.2");
  CFRelease(b);
}

TEST_F(BundleFixture, ResourcesAreFoundByNameAndNeverOutsideTheBundle) {
  CFBundleRef b = Open();
  ASSERT_NE(b, nullptr);
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {{"app.xml", true}, {"missing.xml", false}, {"../../../secret.xml", false},
                        {"..", false},     {"a/app.xml", false}};
  for (const Case& c : cases) {
    CFURLRef url = CFBundleCopyResourceURL(b, CFSTR(c.name), nullptr, nullptr);
    EXPECT_EQ(url != nullptr, c.found) << c.name;
    if (url) {
      EXPECT_EQ(url->path, bundle + "/Contents/Resources/" + c.name);
      CFRelease(url);
    }
  }
  CFRelease(b);
}

TEST(CFBundle, AMissingDirectoryIsNoBundle) {
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, CFSTR("/nonexistent/X.bundle"), kCFURLPOSIXPathStyle, true);
  EXPECT_EQ(CFBundleCreate(nullptr, url), nullptr);
  CFRelease(url);
}

}  // namespace
